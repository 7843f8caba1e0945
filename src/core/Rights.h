#pragma once

#include "core/People.h"

#include <QList>
#include <QString>

// Who may do what: the one table of rights. Each action lists the roles allowed; a menu
// command names the action its screen performs (none: every role). The menu shows the commands
// of another role disabled, and the core asks again before each write (`check`).
namespace Rights {

enum class Action {
    Everyday,     // registers, agenda, invoices, recalls, one's own password
    RecordCards,  // a new record card
    DrugSales,    // a drug sale
    DeleteClient, // deleting a client or a patient
    DeletePatient,
    VoidInvoice,
    CreditNote,
    EInvoice,
    StsSending,
    Documents, // certificates, consents, reports, the estimate
    StudioData,
    MailSettings,
    StsSettings,
    Users,
    Restore,
    CopyDatabase,
    Import,
};

struct Rule
{
    Action action;
    QString what; // in Italian, as the rights' screen shows it
    QList<Role> roles;
};
// Every action with its roles, in the order the rights' screen shows them.
const QList<Rule> &table();

QList<Role> rolesFor(Action action);
bool allows(Role role, Action action);
// The action behind a menu command ("mnucancfatt"); Everyday for a command the table leaves
// to every role.
Action ofCommand(const QString &command);
// The menu commands that name an action, with it.
QList<std::pair<QString, Action>> commands();

// "Riservato a: Amministratore, Veterinario."
QString reservedText(Action action);
// True when the current person may; otherwise reports the refusal in Italian (Failures) and
// returns false. The core calls it before each write of an action.
bool check(Action action);
// Without reporting anything.
bool currentMay(Action action);

} // namespace Rights
