/*
 * Turns the program's arguments into a command: run() looks the name up in one table, and
 * runCommand() carries it out between checks on the database file. The same table feeds --help and
 * the usage messages, so a command is described in one place. Results travel as exit statuses: 0
 * for success, 2 for wrong usage or a missing database file, and an empty optional when the
 * interface should start. While a command runs, the permission to create a database file is
 * narrowed to the few commands that need it, then put back.
 */
#include "cli/CommandLine.h"

#include "cli/AdminRecovery.h"
#include "cli/CopyCommand.h"
#include "cli/DataCommands.h"
#include "cli/DesktopStart.h"
#include "cli/DrugCommands.h"
#include "cli/EInvoiceCommand.h"
#include "cli/ImportCommand.h"
#include "cli/RecallCommand.h"
#include "cli/ReminderCommand.h"
#include "cli/StsCommands.h"
#include "cli/TrailCommand.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace CommandLine {

namespace {

// Declared ahead because the table points to these two functions and they in turn read the table.
int showVersion(const QStringList &arguments);
int showHelp(const QStringList &arguments);

// Every command of the program, in the order --help lists them.
const std::vector<Command> &commands()
{
    // Built once, on the first call, and shared by every later one. The position of an entry
    // matters: showVersion() takes its own by index, so --version must stay second.
    static const std::vector<Command> all = {
        {QStringLiteral("--help"), QString(), QStringLiteral("mostra questo aiuto ed esce"),
         showHelp},
        {QStringLiteral("--version"), QString(),
         QStringLiteral("mostra la versione del programma ed esce"), showVersion},
        {QStringLiteral("--cartella-utente"), QString(),
         QStringLiteral("apre il programma con il database e le stampe nella cartella ~/Zampalog, "
                        "creata al primo avvio (così lo avvia il menu del desktop)"),
         startInUserFolder},
        {QStringLiteral("--import-mdb"), QStringLiteral("FILE.mdb [DATABASE] [--replace]"),
         QStringLiteral("importa l'archivio Access del programma precedente in un nuovo database "
                        "(predefinito prova97_2.sqlite)"),
         importMdb},
        {QStringLiteral("--fattura-elettronica"), QStringLiteral("NUMERO/ANNO [CARTELLA]"),
         QStringLiteral("scrive la fattura elettronica della fattura NUMERO dell'anno ANNO "
                        "(in CARTELLA, o in fatture-elettroniche accanto al database) e ne "
                        "stampa il percorso; firma e invio si fanno fuori dal programma"),
         electronicInvoice},
        {QStringLiteral("--sts"), QStringLiteral("ANNO [CARTELLA]"),
         QStringLiteral("scrive i file per il Sistema Tessera Sanitaria con le fatture dell'ANNO "
                        "pagate da privati (in CARTELLA, o in sts/ANNO accanto al database) e ne "
                        "stampa i percorsi; le fatture non inviabili sono elencate con il motivo"),
         stsFiles},
        {QStringLiteral("--nota-di-credito"), QStringLiteral("NUMERO/ANNO [CARTELLA]"),
         QStringLiteral("scrive la nota di credito elettronica (TD04) della nota NUMERO dell'anno "
                        "ANNO, per un cliente con Partita IVA (in CARTELLA, o in "
                        "fatture-elettroniche accanto al database) e ne stampa il percorso"),
         creditNoteFile},
        {QStringLiteral("--sts-invia"), QStringLiteral("ANNO"),
         QStringLiteral("prepara e invia al Sistema Tessera Sanitaria i file dell'ANNO con le "
                        "credenziali di \"Dati fiscali dello studio\" e ne stampa i protocolli"),
         stsSend},
        {QStringLiteral("--sts-esito"), QStringLiteral("ANNO"),
         QStringLiteral("chiede al Sistema Tessera Sanitaria l'esito degli invii dell'ANNO, ne "
                        "conserva le ricevute PDF e stampa lo stato di ogni fattura"),
         stsOutcome},
        {QStringLiteral("--backup"), QStringLiteral("[CARTELLA]"),
         QStringLiteral("fa subito una copia di sicurezza verificata del database (nella "
                        "cartella indicata, altrimenti in quella delle copie) e ne stampa il "
                        "percorso"),
         DataCommands::backup},
        {QStringLiteral("--restore"), QStringLiteral("FILE"),
         QStringLiteral("controlla il FILE, conserva una copia del database attuale e mette il "
                        "FILE al suo posto"),
         DataCommands::restore},
        {QStringLiteral("--export"), QStringLiteral("CARTELLA"),
         QStringLiteral("scrive ogni tabella del database come file CSV nella CARTELLA"),
         DataCommands::exportCsv},
        {QStringLiteral("--copy-database"), QStringLiteral("DA A"),
         QStringLiteral("copia ogni riga da un database a uno nuovo e vuoto (un file SQLite o un "
                        "server postgresql://utente@server:porta/database), con i codici e i "
                        "contatori; tutto o niente, righe contate alla fine"),
         copyDatabase},
        {QStringLiteral("--richiami-email"), QString(),
         QStringLiteral("invia per e-mail gli avvisi dei richiami di oggi, uno per cliente, con il "
                        "server di posta delle impostazioni; stampa gli invii riusciti e quelli "
                        "non riusciti (uscita 1 se uno non è riuscito); mai due volte lo stesso "
                        "giorno (per un'attività pianificata giornaliera)"),
         recallEmails},
        {QStringLiteral("--importa-farmaci"), QStringLiteral("FILE.csv"),
         QStringLiteral("importa nel catalogo dei farmaci l'elenco dei medicinali veterinari del "
                        "Ministero della Salute (file CSV separato da punto e virgola) e stampa "
                        "quante righe sono state lette, aggiunte, cambiate, ritirate e rifiutate"),
         importDrugs},
        {QStringLiteral("--ripristina-amministratore"), QStringLiteral("UTENTE"),
         QStringLiteral("per chi ha perso la password di amministratore: rende UTENTE un "
                        "Amministratore attivo (creandolo se manca) con una password provvisoria, "
                        "che stampa e che va cambiata al primo accesso; solo per "
                        "l'amministratore del computer o il proprietario del database"),
         recoverAdministrator},
        {QStringLiteral("--appuntamenti-promemoria"), QString(),
         QStringLiteral("invia per e-mail i promemoria degli appuntamenti di domani, uno per "
                        "appuntamento, con il server di posta dei richiami; mai due volte per lo "
                        "stesso appuntamento, nessuno a chi non li vuole (per un'attività "
                        "pianificata giornaliera)"),
         appointmentReminders},
        {QStringLiteral("--verifica-registro"), QString(),
         QStringLiteral("controlla che il registro delle attività (chi ha fatto cosa) sia integro: "
                        "nessun evento tolto o cambiato; altrimenti indica il primo evento da cui "
                        "la catena si interrompe"),
         verifyTrail},
    };
    return all;
}

int showVersion(const QStringList &arguments)
{
    // Index 1 is the entry of --version in the table; an entry put before it would make this
    // message describe another command.
    if (!arguments.isEmpty())
        return usageError(commands()[1]);
    print(QStringLiteral("Zampalog %1").arg(QCoreApplication::applicationVersion()));
    return 0;
}

// Arguments after --help are ignored, unlike those after --version, which are an error.
int showHelp(const QStringList &)
{
    print(QStringLiteral("Uso: zampalog [COMANDO [ARGOMENTI]]"));
    print(QString());
    print(QStringLiteral("Senza comando si apre il programma. I comandi:"));
    for (const Command &command : commands()) {
        // A command without arguments would end in a space, which trimmed() takes off.
        const QString head = (command.option + QLatin1Char(' ') + command.arguments).trimmed();
        // Both texts go in with a single arg() call, so a "%2" inside the first would not be taken
        // for a place to fill.
        print(QStringLiteral("  %1\n      %2").arg(head, command.description));
    }
    return 0;
}

// The commands that may run where there is no database yet: the ones that read no data of the
// clinic, the import and the restore, which put a database there on purpose, and the copy,
// which names its source itself. Every other command works on the clinic's data, a command
// added later included.
bool worksWithoutDatabase(const QString &option)
{
    // The match is exact. An option missing from this list is refused when the database file is
    // not there, so forgetting to add one errs on the side of refusing.
    static const QStringList options = {QStringLiteral("--help"),
                                        QStringLiteral("--version"),
                                        QStringLiteral("--cartella-utente"),
                                        QStringLiteral("--import-mdb"),
                                        QStringLiteral("--restore"),
                                        QStringLiteral("--copy-database")};
    return options.contains(option);
}

// The commands that may make the database file: the desktop entry's start, which goes on to
// the interface, and the two that put a database in place on purpose.
bool mayCreateDatabase(const QString &option)
{
    // --copy-database is in the list above but not here: it may run without the clinic's file, yet
    // with the creation of a database file switched off.
    return option == QLatin1String("--cartella-utente") ||
           option == QLatin1String("--import-mdb") || option == QLatin1String("--restore");
}

// Before a command works on the clinic's file: refused (status 2) where there is none, the file
// and its journals made the owner's own, as the program's start makes them. On a server a
// missing database is the opening's own failure.
std::optional<int> checkDatabaseFile()
{
    // An empty result means "go on"; a value is the status to end with.
    if (Engine::isServer())
        return std::nullopt;
    const QString path = DatabaseFile::path();
    if (!QFileInfo::exists(path)) {
        printError(QStringLiteral("ERRORE: ") + DatabaseFile::missingText(path));
        return 2;
    }
    // Comes after the check for existence, so there is a file to work on.
    DatabaseFile::tightenFiles(path);
    return std::nullopt;
}

// Wraps each command in the same steps: the check of the file, the creation permission, the run,
// and the count of database failures. A command started by calling its function directly would
// skip them all.
int runCommand(const Command &command, const QStringList &arguments)
{
    if (!worksWithoutDatabase(command.option)) {
        if (const std::optional<int> refused = checkDatabaseFile())
            return *refused;
    }
    const bool allowed = DatabaseFile::creationAllowed();
    // The permission can only shrink here: for --backup it becomes false, and where it was already
    // false it stays so even for --import-mdb.
    DatabaseFile::setCreationAllowed(allowed && mayCreateDatabase(command.option));
    // The counter is compared before and after, so failures from before this command are not held
    // against it.
    const int failuresBefore = Failures::handedOver();
    const int status = command.run(arguments);
    // Put back before returning, because after --cartella-utente the program goes on to the
    // interface, which must find the permission as it was.
    DatabaseFile::setCreationAllowed(allowed);
    // A database failure printed on the way ("ERRORE: ...") is no success for a scheduled job,
    // even when the command found nothing to do in what it could read.
    if (status == 0 && Failures::handedOver() != failuresBefore)
        return 1;
    // Only a 0 is turned into 1. If the count goes from 0 to 1 and the command returns 0, the
    // program ends with 1; a status of 2, or StartInterface, passes unchanged.
    return status;
}

} // namespace

// An empty result tells the caller to open the interface; a number is the status to end the
// program with.
std::optional<int> run(const QStringList &arguments)
{
    // The first argument is the program's own name, so fewer than two means no command was given.
    if (arguments.size() < 2)
        return std::nullopt;
    // Only the argument right after the program's name is looked at: "zampalog -style fusion
    // --backup" opens the interface and makes no backup.
    const QString &name = arguments.at(1);
    // Qt's own options (-platform, -style...) start the interface as usual.
    if (!name.startsWith(QLatin1String("--")))
        return std::nullopt;
    for (const Command &command : commands()) {
        if (command.option == name) {
            // mid(2) drops the program's name and the option: "zampalog --sts 2024 out" hands the
            // command "2024" and "out".
            const int status = runCommand(command, arguments.mid(2));
            // StartInterface is a signal between functions and not an exit status, so it is turned
            // into the empty result here.
            return status == StartInterface ? std::nullopt : std::optional<int>(status);
        }
    }
    // A mistyped command ends with an error instead of opening the interface, where a scheduled
    // job would hang waiting for a person.
    printError(QStringLiteral("Comando sconosciuto: %1").arg(name));
    printError(QStringLiteral("Per l'elenco dei comandi: zampalog --help"));
    return 2;
}

void print(const QString &line)
{
    // The text is written as UTF-8 whatever the locale, and fputs() leaves a "%" in it alone.
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    // Output to a pipe or a file is held in a buffer; flushing each line shows it at once and
    // keeps its order relative to the error lines.
    std::fflush(stdout);
}

void printError(const QString &line)
{
    // No flush is needed, since standard error is not fully buffered.
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stderr);
}

// rmdir() removes only an empty folder, so one that already holds a written file stays. The caller
// must note whether the folder existed before creating it.
void removeFolderLeftEmpty(const QString &folder, bool existed)
{
    if (!existed)
        QDir().rmdir(folder);
}

// Builds the line from the table's entry, for example "Uso: zampalog --sts-esito ANNO", and
// returns 2 so that a command can end with "return usageError(...)".
int usageError(const Command &command)
{
    printError(QStringLiteral("Uso: zampalog %1")
                   .arg((command.option + QLatin1Char(' ') + command.arguments).trimmed()));
    return 2;
}

} // namespace CommandLine
