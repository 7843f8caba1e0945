#pragma once

#include "core/Mail.h"
#include "core/stores/Recalls.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <vector>

// The notices that tell owners what is due: their texts, the SMS file, the e-mails sent and the
// recalls marked after each.
namespace RecallNotices {

// The placeholders of a notice's subject and text: {cliente} (the owner), {animale} (the
// animals, joined), {tipo} (the kinds), {scadenza} (the earliest due day), {descrizione},
// {elenco} (one line per recall: animal, kind, description, due day), {studio} (the clinic).
QString fill(const QString &pattern, const OwnerRecalls &owner, const QString &clinic);
// One line of {elenco}.
QString line(const DueRecall &recall);

// The file for an SMS service, RFC 4180 CSV in UTF-8: "cliente,telefono,testo", one row per
// owner with a mobile number; the owners without a phone are named in withoutPhone, those with
// only other numbers (to be called) in toCall.
QByteArray smsCsv(const std::vector<OwnerRecalls> &owners, const QString &pattern,
                  const QString &clinic, QStringList *withoutPhone, QStringList *toCall = nullptr);
// The SMS text's pattern: the clinic's name first, then what is due.
QString smsPattern();
// The clinic's name for the SMS: the notices' one, else the studio's (DatiStudio), else a plain
// "Studio veterinario", so that a text never begins without a sender.
QString smsClinic(const Connection &db);

// The recalls an e-mail is due for on that day: the owner has an address, the recall is
// still to be done and
// - never notified, due within NoticeDays or already past;
// - or notified fewer than MaxNotices times, already past, the last notice at least
//   ReminderDays old.
// So a recall is never sent twice in a day, and a second notice follows an unanswered first.
inline constexpr int NoticeDays = 30;
inline constexpr int ReminderDays = 14;
inline constexpr int MaxNotices = 3;
// withoutEmail (when given) gets the recalls that would be due but whose owner has no address:
// to be called or written to.
std::vector<DueRecall> dueForEmail(const Connection &db, const QDate &day, bool *failed = nullptr,
                                   std::vector<DueRecall> *withoutEmail = nullptr);

struct Sent
{
    QString owner;
    QString address;
    int recalls = 0;
    QString error; // empty when sent and marked
    // Whether it left is not known (a message the server took and the database did not record,
    // or one a sender left half done): a person decides, nothing resends it on its own.
    bool uncertain = false;
    // Sent earlier that day, so not sent again.
    bool alreadySent = false;
};

// What a run of e-mails did.
struct Sending
{
    std::vector<Sent> sent;
    // Why nothing was sent: another sender at work ("un invio è già in corso (...)"), or the
    // database; empty when the run was claimed.
    QString refusal;
    // A message left and the database could not record it: the run stopped there.
    bool recordFailed = false;
};

// How a run reports and is stopped; each is optional.
struct SendingHooks
{
    std::function<void(const Sent &)> progress; // hears of each owner as it is done
    std::function<bool()> stop;                 // asked before each owner: true ends the run
    // A person asked to send again the messages already sent today (the screen's question).
    bool again = false;
};

// Sends one e-mail per owner through one session and the outbox: the run is claimed first (a
// second sender, on this desk or another, is refused), then `owners` is read, so that what
// another run sent meanwhile is not due any more. Each owner's message is claimed before it
// leaves and marked sent with the owner's recalls ("avvisato" by "e-mail" on that day) in the
// transaction that learns it left. A failed message marks nothing and the next owners go on,
// unless the failure is one every message would meet (a refused login, an unreachable server):
// then nothing more is tried and the owners left get that failure. An owner with a message of
// uncertain fate is left for a person to decide.
Sending send(const Connection &db, const std::function<std::vector<OwnerRecalls>()> &owners,
             const MailSettings &settings, const QDate &day, const SendingHooks &hooks = {});
// The same for owners already read.
std::vector<Sent> sendEmails(const Connection &db, const std::vector<OwnerRecalls> &owners,
                             const MailSettings &settings, const QDate &day,
                             const std::function<void(const Sent &)> &progress = {});

// How many owners were sent e-mails on that day, by the job or the button; -1 after a failure.
int sentOn(const Connection &db, const QDate &day);

// The e-mails whose fate is unknown, for a person to decide: the owner's name and address as
// recorded, the day, the recalls.
struct UncertainMail
{
    QString key;
    QString owner;
    QDate day;
    QList<qint64> recalls;
    QString reason;
};
std::optional<QList<UncertainMail>> uncertainMails(const Connection &db);
// A person's word on one: it arrived (its recalls are counted as noticed on its day) or it did
// not (it may be sent again).
bool settleMail(const Connection &db, const UncertainMail &mail, bool arrived);

// The mail settings of the notices: the desk's server and account (Mail::load), the clinic's
// name and the notices' subject and text from the clinic's data (ClinicData), the same on every
// desk; the usual subject and text until the clinic writes its own.
MailSettings mailSettings(const Connection &db);
MailSettings mailSettings();

enum class MailSaved {
    Saved,
    DatabaseFailed, // the clinic's part was not written; the failure was reported
    SettingsFailed, // the desk's settings file cannot be written
};
// Writes the clinic's part into the database, then the desk's into its settings file.
MailSaved saveMailSettings(const MailSettings &settings);
} // namespace RecallNotices
