/*
 * Decides by role what may be done, from two fixed lists: table() ties an action to its roles,
 * commands() ties a menu command to an action. A question runs from check() through currentMay()
 * and allows() to rolesFor(), with the role taken from People::current() each time. The two lists
 * answer a miss in opposite ways: an action absent from table() is refused to every role, while a
 * command absent from commands() counts as Everyday, which every role has.
 */
#include "core/Rights.h"

#include "core/db/Failures.h"

#include <QSqlError>
#include <QStringList>

namespace {

using enum Role;

} // namespace

namespace Rights {

// A new Action needs its rule here, or allows() refuses it even to the administrator. The list is
// built once and lives as long as the program, so the reference stays valid.
const QList<Rule> &table()
{
    static const QList<Rule> rules{
        {Action::Everyday,
         QStringLiteral("Anagrafe, pazienti, agenda, fatture (inserimento, stampa, ricerca, liste, "
                        "incassi), richiami, la propria password"),
         {Administrator, Veterinarian, Secretary}},
        {Action::RecordCards,
         QStringLiteral("Nuova scheda paziente"),
         {Administrator, Veterinarian}},
        {Action::DrugSales, QStringLiteral("Vendita farmaci"), {Administrator, Veterinarian}},
        {Action::DeleteClient,
         QStringLiteral("Eliminazione di un cliente"),
         {Administrator, Veterinarian}},
        {Action::DeletePatient,
         QStringLiteral("Eliminazione di un paziente"),
         {Administrator, Veterinarian}},
        {Action::VoidInvoice,
         QStringLiteral("Annullo di una fattura"),
         {Administrator, Veterinarian}},
        {Action::CreditNote, QStringLiteral("Note di credito"), {Administrator, Veterinarian}},
        {Action::EInvoice, QStringLiteral("Fattura elettronica"), {Administrator, Veterinarian}},
        {Action::StsSending,
         QStringLiteral("Invio al Sistema Tessera Sanitaria"),
         {Administrator, Veterinarian}},
        {Action::Documents,
         QStringLiteral("Certificati, consensi, referti e preventivi"),
         {Administrator, Veterinarian}},
        {Action::StudioData, QStringLiteral("Dati fiscali dello studio"), {Administrator}},
        {Action::MailSettings, QStringLiteral("Impostazioni della posta"), {Administrator}},
        {Action::StsSettings,
         QStringLiteral("Impostazioni del Sistema Tessera Sanitaria"),
         {Administrator}},
        {Action::Users, QStringLiteral("Utenti e diritti"), {Administrator}},
        {Action::Restore, QStringLiteral("Ripristino di una copia"), {Administrator}},
        {Action::CopyDatabase, QStringLiteral("Copia del database"), {Administrator}},
        {Action::Import, QStringLiteral("Importazione dal programma precedente"), {Administrator}},
    };
    return rules;
}

QList<Role> rolesFor(Action action)
{
    for (const Rule &rule : table())
        if (rule.action == action)
            return rule.roles;
    return {};
}

// For a secretary and DrugSales, rolesFor() gives Administrator and Veterinarian, which do not
// contain Secretary: false.
bool allows(Role role, Action action)
{
    return rolesFor(action).contains(role);
}

QList<std::pair<QString, Action>> commands()
{
    // Several commands may share an action: "mnuEliminaP" and "mnuEliminaP2" both lead to
    // DeletePatient. The names are compared with their case, which is not uniform ("MnuScheda",
    // "mnuRicetta"), so each must be spelt exactly as the caller passes it; otherwise ofCommand()
    // answers Everyday.
    static const QList<std::pair<QString, Action>> list{
        {QStringLiteral("mnuEliminaA"), Action::DeleteClient},
        {QStringLiteral("mnuEliminaP2"), Action::DeletePatient},
        {QStringLiteral("mnuEliminaP"), Action::DeletePatient},
        {QStringLiteral("MnuScheda"), Action::RecordCards},
        {QStringLiteral("mnuinsfarmaci"), Action::DrugSales},
        {QStringLiteral("mnuRicetta"), Action::RecordCards},
        {QStringLiteral("mnuPostaRichiami"), Action::MailSettings},
        {QStringLiteral("mnucancfatt"), Action::VoidInvoice},
        {QStringLiteral("mnuNotaDiCredito"), Action::CreditNote},
        {QStringLiteral("mnuElencoNoteDiCredito"), Action::CreditNote},
        {QStringLiteral("mnuDatiFiscali"), Action::StudioData},
        {QStringLiteral("mnuFatturaElettronica"), Action::EInvoice},
        {QStringLiteral("mnuSistemaTS"), Action::StsSending},
        {QStringLiteral("mnumicrochip"), Action::Documents},
        {QStringLiteral("mnuProcedureDia"), Action::Documents},
        {QStringLiteral("mnuTrattpers"), Action::Documents},
        {QStringLiteral("mnudimissione"), Action::Documents},
        {QStringLiteral("mnucertmor"), Action::Documents},
        {QStringLiteral("mnucertanti"), Action::Documents},
        {QStringLiteral("mnuinsrefertEC"), Action::Documents},
        {QStringLiteral("mnuinsrefertEU"), Action::Documents},
        {QStringLiteral("mnuinsrefertCO"), Action::Documents},
        {QStringLiteral("mnuinsrefertVO"), Action::Documents},
        {QStringLiteral("mnuRefertogenerico"), Action::Documents},
        {QStringLiteral("mnupreventiv"), Action::Documents},
        {QStringLiteral("mnuUtenti"), Action::Users},
        {QStringLiteral("mnuDiritti"), Action::Users},
        {QStringLiteral("mnuRegistroAttivita"), Action::Users},
    };
    return list;
}

Action ofCommand(const QString &command)
{
    for (const auto &[name, action] : commands())
        if (name == command)
            return action;
    return Action::Everyday;
}

// The roles come in the order of the action's rule, so StudioData gives "Riservato a:
// Amministratore."
QString reservedText(Action action)
{
    QStringList names;
    for (const Role role : rolesFor(action))
        names << People::roleName(role);
    return QStringLiteral("Riservato a: %1.").arg(names.join(QStringLiteral(", ")));
}

bool currentMay(Action action)
{
    // Without a login the current person has the administrator's role, which every rule of the
    // table includes, so each action listed there passes.
    return allows(People::current().role, action);
}

bool check(Action action)
{
    if (currentMay(action))
        return true;
    const People::Person person = People::current();
    // Failures::report() is given a QSqlError, so the refusal is put in one, its sentence as the
    // database text and the driver text empty. The three values go in with a single arg() call, so
    // a "%3" inside a user name stays as it is. For a secretary and VoidInvoice the sentence ends
    // with "Riservato a: Amministratore, Veterinario."
    Failures::report(QSqlError(
        QString(),
        QStringLiteral("Operazione non consentita: l'utente %1 (%2) non può eseguirla. %3")
            .arg(person.userName, People::roleName(person.role), reservedText(action)),
        QSqlError::StatementError));
    return false;
}

} // namespace Rights
