#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "core/stores/Recalls.h"
#include "core/tax/StudioData.h"
#include "support/Fixtures.h"
#include "support/MailServer.h"
#include "support/PrivateServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What a run of the program answered.
struct Answer
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int status = -1;
    QString output;
    QString errors;

    QString shown() const
    {
        return QStringLiteral("status %1%2\n--- stdout:\n%3--- stderr:\n%4")
            .arg(status)
            .arg(exitStatus == QProcess::CrashExit ? QStringLiteral(" (crashed)") : QString(),
                 output, errors);
    }
};

// The commands that work on the clinic's data, each with what it writes in its folder.
struct DataCommand
{
    QString name;
    QStringList arguments;
};

QList<DataCommand> dataCommands()
{
    return {
        {"sts", {"--sts", "2026", "sts-file"}},
        {"sts-invia", {"--sts-invia", "2026"}},
        {"sts-esito", {"--sts-esito", "2026"}},
        {"nota-di-credito", {"--nota-di-credito", "1/2026", "note"}},
        {"fattura-elettronica", {"--fattura-elettronica", "1/2026", "fatture"}},
        {"richiami-email", {"--richiami-email"}},
        {"export", {"--export", "esportazione"}},
        {"backup", {"--backup", "copie"}},
        {"copy-database", {"--copy-database", DatabaseFileName, "copia.sqlite"}},
        {"importa-farmaci", {"--importa-farmaci", "farmaci.csv"}},
        {"ripristina-amministratore", {"--ripristina-amministratore", "Medico"}},
        {"appuntamenti-promemoria", {"--appuntamenti-promemoria"}},
        {"verifica-registro", {"--verifica-registro"}},
    };
}

// The commands that need no database of the clinic's in their folder.
const QStringList WithoutDatabase = {"--help", "--version", "--cartella-utente", "--import-mdb",
                                     "--restore"};

// A home of its own for the program: its settings (and the mail and STS settings) are the
// test's, never the machine's.
class Home
{
public:
    Home()
    {
        QDir(m_dir.path()).mkpath("config/Zampalog");
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.remove(QStringLiteral("ZAMPALOG_DATABASE"));
        m_environment.remove(QStringLiteral("ZAMPALOG_TEST_SERVER"));
        m_environment.remove(QStringLiteral("PGPASSWORD"));
        m_environment.insert(QStringLiteral("HOME"), m_dir.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath("config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath("data"));
        m_environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    }

    bool isValid() const { return m_dir.isValid(); }
    QProcessEnvironment environment() const { return m_environment; }
    void set(const QString &name, const QString &value) { m_environment.insert(name, value); }

    // The desk's settings file, owner-only as the program asks.
    bool writeSettings(const QByteArray &contents) const
    {
        QFile file(m_dir.filePath("config/Zampalog/Zampalog.ini"));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return false;
        file.close();
        return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
};

// Runs the program in the folder; with a script, through it (the program and its arguments are
// the script's "$@").
Answer run(const QString &folder, const QStringList &arguments,
           const QProcessEnvironment &environment, const QString &script = QString())
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    if (script.isEmpty())
        program.start(QStringLiteral(ZAMPALOG_PROGRAM), arguments);
    else
        program.start(QStringLiteral("unshare"),
                      QStringList{"-rm", "sh", "-c", script, "sh", ZAMPALOG_PROGRAM} + arguments);
    Answer answer;
    answer.finished = program.waitForFinished(120000);
    if (!answer.finished) {
        program.kill();
        program.waitForFinished();
    }
    answer.exitStatus = program.exitStatus();
    answer.status = program.exitCode();
    answer.output = QString::fromUtf8(program.readAllStandardOutput());
    answer.errors = QString::fromUtf8(program.readAllStandardError());
    return answer;
}

// Every file under the folder (hidden ones too), as "name size", sorted. Empty folders are no
// data.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files << QStringLiteral("%1 %2")
                     .arg(QDir(folder).relativeFilePath(it.filePath()))
                     .arg(it.fileInfo().size());
    }
    files.sort();
    return files;
}

// What the program may leave beside a database it opened without writing to it: the lock of
// its openings and SQLite's shared index and log.
QStringList withoutOpeningsTraces(QStringList files)
{
    static const QRegularExpression traces(
        QStringLiteral("^(\\.prova97_2\\.sqlite\\.ripristino|prova97_2\\.sqlite-(wal|shm)) "));
    files.removeIf([](const QString &file) { return traces.match(file).hasMatch(); });
    return files;
}

// Every row of every table of the database file, read without writing to it; as far as it can
// be read when it is damaged.
QString contentsOf(const QString &path)
{
    QString contents;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("command-states-contents"));
        db.setDatabaseName(QStringLiteral("file:%1?immutable=1").arg(path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            QSqlQuery tables(db);
            QStringList names;
            if (tables.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
                while (tables.next())
                    names << tables.value(0).toString();
            }
            for (const QString &table : names) {
                QSqlQuery rows(db);
                contents += table + QLatin1Char('\n');
                if (!rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)))
                    continue;
                while (rows.next()) {
                    for (int i = 0; i < rows.record().count(); ++i)
                        contents += rows.value(i).toString() + QLatin1Char('|');
                    contents += QLatin1Char('\n');
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("command-states-contents"));
    return contents;
}

// The lines the program wrote in its own words: the database's or the server's own message
// after them is theirs, in their language.
QString ownWords(const QString &errors)
{
    QString own;
    bool theirs = false;
    for (const QString &line : errors.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Messaggio del database:")) ||
            line.contains(QLatin1String("pg_dump")))
            theirs = true;
        else if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("ERRORE:")))
            theirs = false;
        if (!theirs)
            own += line + QLatin1Char('\n');
    }
    return own;
}

// The words of Qt, of the system or of a crash that a user must never read on its own.
bool hasForeignWords(const QString &text)
{
    static const QRegularExpression english(
        QStringLiteral("QWidget|QApplication|QSqlDatabase|Cannot create|No such file|Permission "
                       "denied|No space left|Read-only file system|Unknown error|Driver not "
                       "loaded|Unable to|Aborted|Segmentation|core dumped"),
        QRegularExpression::CaseInsensitiveOption);
    return english.match(text).hasMatch();
}

// An invoice of 2026 at 22% for a visit of 100, as the entry screens store it; its number.
qint64 storedInvoice(qint64 client, bool legal)
{
    const Amounts amounts =
        legal ? Invoices::legalPerson(100, 22) : Invoices::privatePerson(100, 22);
    Invoice invoice;
    invoice.year = 2026;
    invoice.visit = 100;
    invoice.vaccines = 0;
    invoice.taxable = amounts.taxable;
    invoice.enpav = amounts.enpav;
    invoice.vat = amounts.vat;
    invoice.withholding = amounts.withholding;
    invoice.invoiceTotal = amounts.invoiceTotal;
    invoice.total = amounts.total;
    invoice.vatRate = amounts.vatRate;
    invoice.date = QStringLiteral("10/03/26");
    invoice.clientCode = QString::number(client);
    invoice.paymentType = QStringLiteral("Pos");
    const Connection db;
    return Invoices::store(db, invoice);
}

// A database of the clinic with the studio's fiscal data, a company and a private client with an
// invoice each (1/2026 and 2/2026), written by the test itself, its log emptied into the file;
// its path.
QString seedDatabase(const QString &folder)
{
    {
        WorkFolder work;
        StudioData studio;
        studio.surname = QStringLiteral("Bianchi");
        studio.name = QStringLiteral("Luca");
        studio.vatNumber = QStringLiteral("01234567897");
        studio.taxCode = QStringLiteral("BNCLCU70A01H501O");
        studio.address = QStringLiteral("Via Appia Nuova 12");
        studio.postCode = QStringLiteral("00183");
        studio.town = QStringLiteral("Roma");
        studio.province = QStringLiteral("RM");
        if (!Studio::save(studio))
            return {};
        TestDb::exec("INSERT INTO Anagrafica (tipo_persona, cognome, indirizzo, cap, citta, "
                     "provincia, partita_iva, codice_fiscale) VALUES ('Giuridica', 'Canile "
                     "Sereno S.r.l.', 'Via Tuscolana 5', '00181', 'Roma', 'RM', '09876543217', "
                     "'09876543217')");
        const qint64 person = Fixtures::client("Rossi", "Mario",
                                               {{"tipo_persona", "Fisica"},
                                                {"codice_fiscale", "RSSMRA85T10A562S"},
                                                {"indirizzo", "Via Tuscolana 7"},
                                                {"cap", "00181"},
                                                {"citta", "Roma"},
                                                {"provincia", "RM"}});
        if (storedInvoice(1, true) <= 0 || storedInvoice(person, false) <= 0)
            return {};
        // A recall whose notice is due by e-mail whatever the day of the run.
        const qint64 owner = Fixtures::client("Bianchi", "Eva", {{"e_mail", "eva@esempio.it"}});
        Recall recall;
        recall.patientCode = Fixtures::patient("Micio", owner, "Gatto");
        recall.ownerCode = owner;
        recall.kind = QStringLiteral("Vaccino");
        recall.description = QStringLiteral("Trivalente felina");
        recall.due = ShortDate::format(Clock::today().addDays(3));
        {
            const Connection db;
            if (Recalls::insert(db, recall) <= 0)
                return {};
        }
        {
            const Connection db;
            Query(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
        }
        const QString target = QDir(folder).filePath(DatabaseFileName);
        if (!QFile::copy(work.filePath(DatabaseFileName), target))
            return {};
    }
    return QDir(folder).filePath(DatabaseFileName);
}

// The desk's settings of every run: a mail server and the STS credentials, both where nothing
// answers, so that the commands go as far as the database.
const QByteArray DeskSettings = "[posta]\nserver=127.0.0.1\nporta=1\nmittente=studio@esempio.it\n"
                                "[sts]\nutente=PROVA\npassword=prova\npincode=1234\n"
                                "indirizzo=https://127.0.0.1:1\n";

// A page in the middle of the file overwritten: the file is still SQLite's, its check fails.
bool damage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < qint64{8} * 4096)
        return false;
    file.seek(file.size() / 2);
    return file.write(QByteArray(4096, '\x5a')) == 4096;
}

// Another program keeps the database locked for itself (SQLite's exclusive locking mode) until
// it goes.
class Holder
{
public:
    bool start(const QString &path)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("sqlite3"), {path});
        if (!m_process.waitForStarted(10000))
            return false;
        m_process.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\n"
                        "INSERT INTO Agendanote (data) VALUES ('x');\nSELECT 'pronto';\n");
        QByteArray seen;
        while (!seen.contains("pronto") && m_process.waitForReadyRead(10000))
            seen += m_process.readAll();
        return seen.contains("pronto");
    }
    ~Holder()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("ROLLBACK;\n.quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
};

// The script that runs the program in its folder on a disk of its own that is full: a small
// memory file system (1 MiB) in a mount namespace of the program's own (nothing outside sees
// it, and it goes with the program), filled by at most twice its size. It lists what the disk
// holds after the run in the file named by $ELENCO. Status 97 when such a disk cannot be made
// here.
const char *FullDiskScript = R"sh(
disk=$PWD/disco
mkdir -p "$disk" && mount -t tmpfs -o size=1m tmpfs "$disk" 2>/dev/null || exit 97
mountpoint -q "$disk" || exit 97
cp -a "$SEME"/. "$disk"/ || exit 97
cd "$disk" || exit 97
dd if=/dev/zero of=riempimento bs=4096 count=512 2>/dev/null
sync
"$@"
status=$?
rm -f riempimento
find . -type f -printf '%P %s\n' | sort > "$ELENCO"
exit $status
)sh";

// The script that runs the export into a folder of a small disk of its own (as above), full or
// with room for $SPAZIO kilobytes only; the database stays on the test's disk.
const char *ExportToFullDiskScript = R"sh(
disk=$PWD/disco
mkdir -p "$disk" && mount -t tmpfs -o size=1m tmpfs "$disk" 2>/dev/null || exit 97
mountpoint -q "$disk" || exit 97
dd if=/dev/zero of="$disk/riempimento" bs=4096 count=512 2>/dev/null
rm -f "$disk/spazio"
[ "$SPAZIO" -gt 0 ] && truncate -s -"${SPAZIO}K" "$disk/riempimento"
sync
"$@"
status=$?
rm -f "$disk/riempimento"
(cd "$disk" && find . -type f -printf '%P %s\n' | sort) > "$ELENCO"
for file in $(cd "$disk" && find . -name '*.csv'); do
    printf '%s %s\n' "$file" "$(wc -l < "$disk/$file")" >> "$RIGHE"
done
exit $status
)sh";

} // namespace

// The program's commands answer every state of the database in Italian on standard error and
// end with their status, as a scheduled job needs: never a box, never Qt's English, never a new
// or changed database where they could not work.
class CommandStatesTest : public QObject
{
    Q_OBJECT

private slots:
    // A folder without a database is refused by every command that works on the clinic's data,
    // and nothing appears in it.
    void folderWithoutDatabase_data()
    {
        QTest::addColumn<QStringList>("arguments");
        for (const DataCommand &command : dataCommands())
            QTest::newRow(qPrintable(command.name)) << command.arguments;
        QTest::newRow("sts, default folder") << QStringList{"--sts", "2026"};
        QTest::newRow("fattura-elettronica, default folder")
            << QStringList{"--fattura-elettronica", "1/2026"};
        QTest::newRow("backup, default folder") << QStringList{"--backup"};
    }
    void folderWithoutDatabase()
    {
        QFETCH(QStringList, arguments);
        Home home;
        QTemporaryDir folder;
        QVERIFY(home.isValid() && folder.isValid());
        const Answer answer = run(folder.path(), arguments, home.environment());
        QVERIFY2(answer.finished && answer.exitStatus == QProcess::NormalExit,
                 qPrintable(answer.shown()));
        QCOMPARE(answer.status, 2);
        const QString expected = QStringLiteral("nessun database in %1 (").arg(folder.path());
        QVERIFY2(answer.errors.startsWith("ERRORE: ") && answer.errors.contains(expected),
                 qPrintable(answer.shown()));
        QCOMPARE(filesIn(folder.path()), QStringList());
    }

    // Every command of --help that is not one of the few that need no database is in the table
    // above: a command added later is refused in a folder without one, and tested.
    void everyDataCommandIsTested()
    {
        Home home;
        QTemporaryDir folder;
        const Answer help = run(folder.path(), {"--help"}, home.environment());
        QCOMPARE(help.status, 0);
        QStringList listed;
        static const QRegularExpression option(QStringLiteral("^  (--[a-z-]+)"));
        for (const QString &line : help.output.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = option.match(line);
            if (match.hasMatch() && !WithoutDatabase.contains(match.captured(1)))
                listed << match.captured(1);
        }
        QStringList tested;
        for (const DataCommand &command : dataCommands())
            tested << command.arguments.first();
        listed.sort();
        tested.sort();
        QCOMPARE(listed, tested);
    }

    // Each command against a database it cannot use: an Italian answer, the status, no box, and
    // neither the database nor the command's own folder written.
    void statesOfTheDatabase_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // What each command answers in a state: its status, a part of its message, and whether
        // it may leave files in its own folder (a read-only database is still read).
        struct Expected
        {
            QString command;
            int status;
            QString said;
        };
        const auto add = [](const QString &state, const QList<Expected> &cells) {
            for (const Expected &cell : cells) {
                QStringList arguments;
                for (const DataCommand &command : dataCommands())
                    if (command.name == cell.command)
                        arguments = command.arguments;
                QTest::newRow(qPrintable(state + QLatin1Char(' ') + cell.command))
                    << state << arguments << cell.status << cell.said;
            }
        };
        const QString lost =
            QStringLiteral("Connessione al server del database persa o impossibile");
        add("server unreachable", {{"sts", 2, lost},
                                   {"sts-invia", 1, lost},
                                   {"sts-esito", 1, lost},
                                   {"nota-di-credito", 1, lost},
                                   {"fattura-elettronica", 1, lost},
                                   {"richiami-email", 1, lost},
                                   {"export", 1, lost},
                                   {"backup", 1, "Copia di sicurezza non riuscita"}});
        const QString refused = QStringLiteral("non accetta l'utente o la password");
        add("wrong password", {{"sts", 2, refused},
                               {"sts-invia", 1, refused},
                               {"sts-esito", 1, refused},
                               {"nota-di-credito", 1, refused},
                               {"fattura-elettronica", 1, refused},
                               {"richiami-email", 1, refused},
                               {"export", 1, refused},
                               {"backup", 1, "Copia di sicurezza non riuscita"}});
        const QString missing = QStringLiteral("non esiste sul server");
        add("missing server database", {{"sts", 2, missing},
                                        {"sts-invia", 1, missing},
                                        {"sts-esito", 1, missing},
                                        {"nota-di-credito", 1, missing},
                                        {"fattura-elettronica", 1, missing},
                                        {"richiami-email", 1, missing},
                                        {"export", 1, missing},
                                        {"backup", 1, "Copia di sicurezza non riuscita"}});
        const QString inUse = QStringLiteral("Il database è in uso da un altro programma");
        add("locked", {{"sts", 2, inUse},
                       {"sts-invia", 1, inUse},
                       {"sts-esito", 1, inUse},
                       {"nota-di-credito", 1, inUse},
                       {"fattura-elettronica", 1, inUse},
                       {"richiami-email", 1, inUse},
                       {"export", 1, "non si possono leggere"},
                       {"backup", 1, "Copia di sicurezza non riuscita"},
                       {"copy-database", 1, "Copia non riuscita"}});
        const QString damaged = QStringLiteral("è danneggiato");
        add("damaged", {{"sts", 2, damaged},
                        {"sts-invia", 1, damaged},
                        {"sts-esito", 1, damaged},
                        {"nota-di-credito", 1, damaged},
                        {"fattura-elettronica", 1, damaged},
                        {"richiami-email", 1, damaged},
                        {"backup", 1, "Copia di sicurezza non riuscita"},
                        {"copy-database", 1, "Copia non riuscita"}});
        const QString readOnly = QStringLiteral("sola lettura");
        for (const QString &state :
             {QStringLiteral("read-only file"), QStringLiteral("read-only folder")})
            add(state, {{"sts-invia", 1, readOnly}, {"fattura-elettronica", 1, readOnly}});
        const QString full = QStringLiteral("è pieno");
        add("disk full", {{"sts", 2, full},
                          {"sts-invia", 1, full},
                          {"sts-esito", 1, full},
                          {"nota-di-credito", 1, full},
                          {"fattura-elettronica", 1, full},
                          {"richiami-email", 1, full},
                          {"export", 1, full},
                          {"backup", 1, full},
                          {"copy-database", 1, full}});
    }
    void statesOfTheDatabase()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        Home home;
        QTemporaryDir folder;
        QVERIFY(home.isValid() && folder.isValid());
        const QString database = seedDatabase(folder.path());
        QVERIFY(!database.isEmpty());

        QVERIFY(home.writeSettings(DeskSettings));
        std::unique_ptr<Holder> holder;
        QString script;
        QTemporaryDir seed;
        if (state == "server unreachable") {
            home.set("ZAMPALOG_DATABASE", "postgresql://studio@127.0.0.1:1/zampalog");
        } else if (state == "wrong password") {
            QVERIFY(startServer());
            QString address = m_server.address("postgres");
            address.replace("postgres@", "studio@");
            home.set("ZAMPALOG_DATABASE", address);
            QVERIFY(home.writeSettings(DeskSettings + "[database]\npassword=sbagliata\n"));
        } else if (state == "missing server database") {
            QVERIFY(startServer());
            QVERIFY(serverHas("postgres") && !serverHas("manca"));
            home.set("ZAMPALOG_DATABASE", m_server.address("manca"));
        } else if (state == "locked") {
            holder = std::make_unique<Holder>();
            QVERIFY(holder->start(database));
        } else if (state == "damaged") {
            QVERIFY(damage(database));
        } else if (state == "read-only file") {
            QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup));
        } else if (state == "read-only folder") {
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        } else if (state == "disk full") {
            QVERIFY(seed.isValid());
            QVERIFY(QFile::rename(database, seed.filePath(DatabaseFileName)));
            home.set("SEME", seed.path());
            home.set("ELENCO", seed.filePath("elenco"));
            script = QString::fromLatin1(FullDiskScript);
        }
        const QStringList before = filesIn(folder.path());
        const QString contents = state == "disk full" ? QString() : contentsOf(database);

        const Answer answer = run(folder.path(), arguments, home.environment(), script);
        holder.reset();
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (answer.status == 97 && !script.isEmpty())
            QSKIP("no memory file system can be mounted here (unshare -rm, tmpfs)");
        QVERIFY2(answer.finished && answer.exitStatus == QProcess::NormalExit,
                 qPrintable(answer.shown()));
        QVERIFY2(answer.status == status && answer.errors.contains(said),
                 qPrintable(answer.shown()));
        QVERIFY2(!hasForeignWords(ownWords(answer.errors)), qPrintable(answer.shown()));
        if (state == "disk full") {
            QFile listing(seed.filePath("elenco"));
            QVERIFY(listing.open(QIODevice::ReadOnly));
            const QStringList written = withoutOpeningsTraces(
                QString::fromUtf8(listing.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
            QCOMPARE(written,
                     QStringList{QStringLiteral("prova97_2.sqlite %1")
                                     .arg(QFileInfo(seed.filePath(DatabaseFileName)).size())});
            return;
        }
        QCOMPARE(withoutOpeningsTraces(filesIn(folder.path())), withoutOpeningsTraces(before));
        QCOMPARE(contentsOf(database), contents);
        if (state == "missing server database")
            QVERIFY2(!serverHas("manca"), "a command created the server's database");
    }

    // The daily e-mail job on a database it can read but not write (or that another program
    // keeps locked): it ends with an Italian reason and status 1, whatever it sent, and the
    // database is as it was.
    void recallJobOnADatabaseItCannotWrite_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("said");
        QTest::newRow("read-only file") << "read-only file"
                                        << "sola lettura";
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "sola lettura";
        QTest::newRow("locked") << "locked"
                                << "Il database è in uso da un altro programma";
    }
    void recallJobOnADatabaseItCannotWrite()
    {
        QFETCH(QString, state);
        QFETCH(QString, said);
        MailServer mail;
        MailServer::Options options;
        options.password = QStringLiteral("segreta");
        QVERIFY2(mail.start(options), qPrintable(mail.problem()));
        Home home;
        QTemporaryDir folder;
        QVERIFY(home.isValid() && folder.isValid());
        const QString database = seedDatabase(folder.path());
        QVERIFY(!database.isEmpty());
        QVERIFY(home.writeSettings(QStringLiteral("[posta]\nserver=127.0.0.1\nporta=%1\n"
                                                  "utente=studio\npassword=segreta\n"
                                                  "mittente=clinica@esempio.it\ncertificato=%2\n")
                                       .arg(mail.port())
                                       .arg(mail.certificate())
                                       .toUtf8()));
        std::unique_ptr<Holder> holder;
        if (state == "read-only file") {
            QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup));
        } else if (state == "read-only folder") {
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        } else {
            holder = std::make_unique<Holder>();
            QVERIFY(holder->start(database));
        }
        const QString contents = contentsOf(database);
        const Answer answer = run(folder.path(), {"--richiami-email"}, home.environment());
        holder.reset();
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(answer.finished && answer.exitStatus == QProcess::NormalExit,
                 qPrintable(answer.shown()));
        QVERIFY2(answer.status == 1 && answer.errors.contains(said) &&
                     !hasForeignWords(ownWords(answer.errors)),
                 qPrintable(answer.shown()));
        QCOMPARE(contentsOf(database), contents);
    }

    // An export into a full disk says so in Italian, fails, and lists only the files written
    // whole: never an empty file as "0 righe", never a hint that the database is damaged.
    void exportToAFullDisk_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("refused");
        QTest::newRow("no room") << 0 << QStringList() << "Anagrafica";
        // Room for the two small tables before the invoices, not for the invoices.
        QTest::newRow("room for the first tables")
            << 200 << QStringList{"Anagrafica.csv: 1 righe", "Animali.csv: 0 righe"} << "Fatture";
    }
    void exportToAFullDisk()
    {
        QFETCH(int, room);
        QFETCH(QStringList, listed);
        QFETCH(QString, refused);
        Home home;
        QTemporaryDir folder;
        QTemporaryDir lists;
        QVERIFY(home.isValid() && folder.isValid() && lists.isValid());
        {
            WorkFolder work;
            Fixtures::client("Rossi", "Mario");
            Fixtures::invoices(20000, 122, "07/04/26");
            QVERIFY(
                QFile::copy(work.filePath(DatabaseFileName), folder.filePath(DatabaseFileName)));
        }
        home.set("SPAZIO", QString::number(room));
        home.set("ELENCO", lists.filePath("elenco"));
        home.set("RIGHE", lists.filePath("righe"));
        const Answer answer = run(folder.path(), {"--export", "disco/esportazione"},
                                  home.environment(), QString::fromLatin1(ExportToFullDiskScript));
        if (answer.status == 97)
            QSKIP("no memory file system can be mounted here (unshare -rm, tmpfs)");
        QVERIFY2(answer.finished && answer.exitStatus == QProcess::NormalExit,
                 qPrintable(answer.shown()));
        QVERIFY2(answer.status == 1 && answer.errors.contains("Esportazione non riuscita") &&
                     answer.errors.contains("è pieno") &&
                     answer.errors.contains(refused + ".csv non è stato scritto") &&
                     !answer.errors.contains("danneggiato") &&
                     !hasForeignWords(ownWords(answer.errors)),
                 qPrintable(answer.shown()));
        QStringList shown;
        for (const QString &line : answer.output.split('\n', Qt::SkipEmptyParts))
            shown << line.mid(line.lastIndexOf('/') + 1);
        QCOMPARE(shown, listed);
        // What the disk holds is what was listed, each file whole: its heading and its rows.
        QFile lines(lists.filePath("righe"));
        QStringList onDisk;
        if (lines.open(QIODevice::ReadOnly)) {
            for (const QString &line :
                 QString::fromUtf8(lines.readAll()).split('\n', Qt::SkipEmptyParts)) {
                const QStringList parts = line.split(' ');
                onDisk << QStringLiteral("%1: %2 righe")
                              .arg(QFileInfo(parts.first()).fileName())
                              .arg(parts.last().toInt() - 1);
            }
        }
        onDisk.sort();
        QStringList expected = listed;
        expected.sort();
        QCOMPARE(onDisk, expected);
    }

    // A command makes the database and its journals its owner's own, as the program's start
    // does; what the command writes is as it always was.
    void tightensTheDatabase_data()
    {
        QTest::addColumn<QStringList>("arguments");
        for (const DataCommand &command : dataCommands())
            QTest::newRow(qPrintable(command.name)) << command.arguments;
    }
    void tightensTheDatabase()
    {
        QFETCH(QStringList, arguments);
        Home home;
        QTemporaryDir folder;
        QVERIFY(home.isValid() && folder.isValid());
        const QString database = seedDatabase(folder.path());
        QVERIFY(!database.isEmpty());
        QVERIFY(home.writeSettings(DeskSettings));
        const QFileDevice::Permissions open =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        const QStringList files = {database, database + "-wal", database + "-shm",
                                   database + "-journal"};
        for (const QString &file : files) {
            // Empty journals: SQLite reads them as none.
            if (!QFileInfo::exists(file)) {
                QFile journal(file);
                QVERIFY(journal.open(QIODevice::WriteOnly));
            }
            QVERIFY(QFile::setPermissions(file, open));
        }
        const Answer answer = run(folder.path(), arguments, home.environment());
        QVERIFY2(answer.finished && answer.exitStatus == QProcess::NormalExit,
                 qPrintable(answer.shown()));
        for (const QString &file : files) {
            if (QFileInfo::exists(file))
                QVERIFY2(
                    (QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther |
                                                      QFile::WriteGroup | QFile::WriteOther)) == 0,
                    qPrintable(file + "\n" + answer.shown()));
        }
    }

private:
    // The test's own server, started at its first use, with a user who needs a password.
    bool startServer()
    {
        if (m_server.isRunning())
            return true;
        if (!m_server.start() || !m_server.requirePassword("studio", "giusta")) {
            qWarning("%s", qPrintable(m_server.problem()));
            return false;
        }
        return true;
    }

    // Whether the server holds a database of that name.
    bool serverHas(const QString &name)
    {
        bool found = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                                        QStringLiteral("command-states-server"));
            db.setHostName(m_server.socketFolder());
            db.setPort(m_server.port());
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery query(db);
                found = query.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'")
                                       .arg(name)) &&
                        query.next();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("command-states-server"));
        return found;
    }

    PrivateServer m_server;
};

ZAMPALOG_TEST(CommandStatesTest)
#include "CommandStatesTest.moc"
