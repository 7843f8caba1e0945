/*
 * Turns due recalls into e-mails or an SMS file and keeps account of what was sent. dueForEmail()
 * picks the recalls, and send() takes them grouped by owner, claims the outbox, records each
 * message before it leaves and marks the result afterwards. A message whose result is unknown
 * blocks further mail about its recalls until uncertainMails() has shown it and settleMail() has
 * closed it. MailKey ties these steps together: the outbox key holds the day, owner and recalls,
 * so they can be read back from it.
 */
#include "core/stores/RecallNotices.h"

#include "core/Rights.h"
#include "core/ShortDate.h"
#include "core/Surname.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/db/columns/OutboxColumns.h"
#include "core/stores/Clients.h"
#include "core/stores/ClinicData.h"
#include "core/stores/Outbox.h"
#include "core/stores/Trail.h"

#include <QSet>

#include <algorithm>

namespace {

// Collects one text field over the owner's recalls, skipping empty values and repeats but keeping
// the order of first appearance: an animal with two recalls is named once.
QStringList distinct(const OwnerRecalls &owner, QString DueRecall::*field)
{
    QStringList values;
    for (const DueRecall &recall : owner.recalls)
        if (!(recall.*field).isEmpty() && !values.contains(recall.*field))
            values << recall.*field;
    return values;
}

// The same for a field of the inner Recall, which needs a member pointer of another type.
QStringList distinctOfRecall(const OwnerRecalls &owner, QString Recall::*field)
{
    QStringList values;
    for (const DueRecall &recall : owner.recalls)
        if (!(recall.recall.*field).isEmpty() && !values.contains(recall.recall.*field))
            values << recall.recall.*field;
    return values;
}

// A field is quoted only when it holds a comma, a quote or a line break, and inner quotes are
// doubled: Studio "Blu" becomes "Studio ""Blu""". Message texts may span several lines, so line
// breaks matter here.
QByteArray csvField(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

// An owner's message of a day in the outbox: "2026-12-14:12:3,4" (the day, the owner, the
// recalls), and "#2" after it when a person sent it again that day.
struct MailKey
{
    QDate day;
    qint64 owner = 0;
    QList<qint64> recalls;
    int again = 1;

    // The codes are written in the order of `recalls`, so the same recalls in another order give a
    // different key. The first sending carries no "#1"; the suffix starts at "#2".
    [[nodiscard]] QString text() const
    {
        QStringList codes;
        for (const qint64 code : recalls)
            codes << QString::number(code);
        QString key = day.toString(Qt::ISODate) + QLatin1Char(':') + QString::number(owner) +
                      QLatin1Char(':') + codes.join(QLatin1Char(','));
        if (again > 1)
            key += QLatin1Char('#') + QString::number(again);
        return key;
    }

    // The part from "#" on is dropped, so `again` stays 1 and a repeated message yields the same
    // day, owner and recalls as the first. A text without exactly three parts gives a blank key
    // with an invalid day, owner 0 and no recalls.
    static MailKey parse(const QString &text)
    {
        MailKey key;
        const QStringList parts = text.section(QLatin1Char('#'), 0, 0).split(QLatin1Char(':'));
        if (parts.size() != 3)
            return key;
        key.day = QDate::fromString(parts[0], Qt::ISODate);
        key.owner = parts[1].toLongLong();
        for (const QString &code : parts[2].split(QLatin1Char(','), Qt::SkipEmptyParts))
            key.recalls << code.toLongLong();
        return key;
    }
};

const QString NotRecorded = QStringLiteral("non inviato: il database non registra gli invii");
const QString SentNotRecorded =
    QStringLiteral("messaggio inviato, ma l'avviso non è stato registrato nel database: esito "
                   "incerto, da verificare in \"Richiami in Scadenza\"");
const QString UncertainBefore =
    QStringLiteral("non inviato: un invio precedente ha esito incerto, da verificare in "
                   "\"Richiami in Scadenza\"");

// The keys of every message sent.
std::optional<QSet<QString>> keysSent(const Connection &db)
{
    // An empty set means nothing was sent; std::nullopt means the outbox could not be read.
    const std::optional<QList<Outbox::Item>> sent =
        Outbox::items(db, Outbox::RecallMail, Outbox::Sent);
    if (!sent)
        return std::nullopt;
    QSet<QString> keys;
    for (const Outbox::Item &item : *sent)
        keys.insert(item.key);
    return keys;
}

} // namespace

namespace RecallNotices {

// Gives for instance "- Fido: visita (controllo) entro il 14/12/26", the brackets left out when
// there is no description. The due day is shown as it is stored.
QString line(const DueRecall &recall)
{
    QString text =
        QStringLiteral("- ") + recall.patientName + QStringLiteral(": ") + recall.recall.kind;
    if (!recall.recall.description.isEmpty())
        text += QStringLiteral(" (") + recall.recall.description + QLatin1Char(')');
    return text + QStringLiteral(" entro il ") + recall.recall.due;
}

QString fill(const QString &pattern, const OwnerRecalls &owner, const QString &clinic)
{
    QStringList lines;
    QDate earliest;
    QString earliestText;
    for (const DueRecall &recall : owner.recalls) {
        lines << line(recall);
        // The earliest day is found by comparing dates, but the stored text is what gets shown.
        // Days that cannot be read are passed over, and if none can be read {scadenza} becomes
        // empty.
        const QDate due = Recalls::dayOf(recall.recall.due);
        if (due.isValid() && (!earliest.isValid() || due < earliest)) {
            earliest = due;
            earliestText = recall.recall.due;
        }
    }
    const QString separator = QStringLiteral(", ");
    // One pass, so that a placeholder's value that looks like a placeholder stays as it is.
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("{cliente}"), owner.first().ownerName()},
        {QStringLiteral("{animale}"), distinct(owner, &DueRecall::patientName).join(separator)},
        {QStringLiteral("{tipo}"), distinctOfRecall(owner, &Recall::kind).join(separator)},
        {QStringLiteral("{scadenza}"), earliestText},
        {QStringLiteral("{descrizione}"),
         distinctOfRecall(owner, &Recall::description).join(separator)},
        {QStringLiteral("{elenco}"), lines.join(QLatin1Char('\n'))},
        {QStringLiteral("{studio}"), clinic},
    };
    QString result;
    qsizetype at = 0;
    // At each "{" the known placeholders are tried; a match adds its value and skips the whole
    // placeholder, otherwise one character is copied. An unknown one such as "{altro}" thus stays
    // in the text, and values already added are not searched again.
    while (at < pattern.size()) {
        bool replaced = false;
        if (pattern.at(at) == QLatin1Char('{')) {
            for (const auto &[key, value] : values) {
                if (QStringView(pattern).mid(at).startsWith(key)) {
                    result += value;
                    at += key.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += pattern.at(at++);
    }
    return result;
}

QByteArray smsCsv(const std::vector<OwnerRecalls> &owners, const QString &pattern,
                  const QString &clinic, QStringList *withoutPhone, QStringList *toCall)
{
    QByteArray csv = "cliente,telefono,testo\r\n";
    for (const OwnerRecalls &owner : owners) {
        // Without a mobile number the owner gets no row in the file: one with another phone goes
        // to `toCall`, one with no number at all to `withoutPhone`. Either list may be null.
        if (owner.first().mobile.isEmpty()) {
            QStringList *list = owner.first().phone.isEmpty() ? withoutPhone : toCall;
            if (list)
                *list << owner.first().ownerName();
            continue;
        }
        csv += csvField(owner.first().ownerName()) + ',' + csvField(owner.first().mobile) + ',' +
               csvField(fill(pattern, owner, clinic)) + "\r\n";
    }
    return csv;
}

QString smsPattern()
{
    return QStringLiteral("{studio}: per {animale} {tipo} in scadenza il {scadenza}. Ci chiami "
                          "per l'appuntamento.");
}

QString smsClinic(const Connection &db)
{
    const ClinicData::Values clinic = ClinicData::read(db);
    // The clinic's mail name comes first, then surname and name, then a general title. The outer
    // trim removes the joining blank when one of the two is missing, so the emptiness test below
    // works.
    QString name = clinic.value(ClinicKeys::MailClinic).trimmed();
    if (name.isEmpty())
        name = (clinic.value(ClinicKeys::Surname).trimmed() + QLatin1Char(' ') +
                clinic.value(ClinicKeys::Name).trimmed())
                   .trimmed();
    return name.isEmpty() ? QStringLiteral("Studio veterinario") : name;
}

std::vector<DueRecall> dueForEmail(const Connection &db, const QDate &day, bool *failed,
                                   std::vector<DueRecall> *withoutEmail)
{
    DueFilter filter;
    // The filter sets only the far end of the period, so overdue recalls can come through as well,
    // which the reminders need.
    filter.to = day.addDays(NoticeDays);
    std::vector<DueRecall> candidates = Recalls::due(db, filter, failed);
    std::vector<DueRecall> due;
    for (DueRecall &candidate : candidates) {
        const Recall &recall = candidate.recall;
        const QDate dueDay = Recalls::dayOf(recall.due);
        const QDate last = Recalls::dayOf(recall.lastNotice);
        // A recall gets its first notice while it has none and still waits to be notified. A
        // reminder needs a due day already past (one due today does not count), fewer than
        // MaxNotices notices, and ReminderDays since the last one. If ReminderDays were 7, a
        // notice of the 1st would allow the next from the 8th. A last notice without a readable
        // day does not hold the reminder back.
        const bool first = recall.notices == 0 && recall.state == Recalls::ToNotify;
        const bool reminder = !first && recall.notices < MaxNotices && dueDay.isValid() &&
                              dueDay < day && (!last.isValid() || last.daysTo(day) >= ReminderDays);
        if (!first && !reminder)
            continue;
        // `recall` refers into `candidate`, so the move has to come after its last use.
        if (!candidate.email.isEmpty())
            due.push_back(std::move(candidate));
        else if (withoutEmail)
            withoutEmail->push_back(std::move(candidate));
    }
    return due;
}

// A simpler form of send() for a caller that already has its list. A refused run sends nothing and
// leaves `sent` empty, so here each owner gets a row with the refusal as its error; `progress` is
// not called for those rows.
std::vector<Sent> sendEmails(const Connection &db, const std::vector<OwnerRecalls> &owners,
                             const MailSettings &settings, const QDate &day,
                             const std::function<void(const Sent &)> &progress)
{
    SendingHooks hooks;
    hooks.progress = progress;
    Sending sending = send(
        db, [&owners] { return owners; }, settings, day, hooks);
    if (!sending.refusal.isEmpty()) {
        for (const OwnerRecalls &owner : owners)
            sending.sent.push_back({owner.first().ownerName(), owner.first().email,
                                    static_cast<int>(owner.recalls.size()), sending.refusal, false,
                                    false});
    }
    return sending.sent;
}

// Sends one message per owner, with a row in `sent` for each one reached. A refusal is set when
// the run cannot be claimed or the uncertain messages cannot be read, and then no mail goes out.
// After an error that would hit the remaining owners too, `stoppedBy` gives them the same reason
// without another attempt.
Sending send(const Connection &db, const std::function<std::vector<OwnerRecalls>()> &owners,
             const MailSettings &settings, const QDate &day, const SendingHooks &hooks)
{
    Sending sending;
    Outbox::Run run(db, Outbox::RecallMail);
    if (!run.isClaimed()) {
        sending.refusal = run.refusal();
        return sending;
    }
    // What a person must decide first, a dead sender's half-done message included.
    QSet<qint64> uncertain;
    const std::optional<QList<Outbox::Item>> unknown =
        Outbox::items(db, Outbox::RecallMail, Outbox::Uncertain);
    if (!unknown) {
        sending.refusal = QStringLiteral("Impossibile leggere gli invii nel database: nulla è "
                                         "stato inviato");
        return sending;
    }
    // The check is made by recall, not by key: an uncertain message of yesterday has another day
    // in its key but still blocks today's mail about the same recall.
    for (const Outbox::Item &item : *unknown)
        for (const qint64 code : MailKey::parse(item.key).recalls)
            uncertain.insert(code);
    std::optional<QSet<QString>> sentKeys;
    // If the sent keys cannot be read, `sentKeys` stays empty and each message keeps its plain
    // key, as when `again` is not asked for.
    if (hooks.again)
        sentKeys = keysSent(db);

    Mail::Session session(settings);
    QString stoppedBy;
    // The list is asked for once and only after the claim, so a caller that reads it from the
    // database at that moment sees what earlier runs have recorded. A stop takes effect between
    // owners, not in the middle of a message.
    for (const OwnerRecalls &owner : owners()) {
        if (hooks.stop && hooks.stop())
            break;
        Sent sent{owner.first().ownerName(),
                  owner.first().email,
                  static_cast<int>(owner.recalls.size()),
                  {},
                  false,
                  false};
        // It holds `sent` by reference and reports it as it stands, so the fields must be filled
        // in before the call. Each path through the loop body calls it once.
        const auto done = [&sent, &sending, &hooks] {
            if (hooks.progress)
                hooks.progress(sent);
            sending.sent.push_back(sent);
        };
        QList<qint64> codes;
        for (const DueRecall &recall : owner.recalls)
            codes << recall.recall.code;
        // Tried once: a refused login is never tried again per owner.
        if (!stoppedBy.isEmpty()) {
            sent.error = stoppedBy;
            done();
            continue;
        }
        if (std::any_of(codes.cbegin(), codes.cend(),
                        [&uncertain](qint64 code) { return uncertain.contains(code); })) {
            sent.error = UncertainBefore;
            sent.uncertain = true;
            done();
            continue;
        }
        // When a repeat is asked for, the number rises until the key is unused: with the plain key
        // and "#2" already sent, the third message gets "#3".
        QString key = MailKey{day, owner.ownerCode, codes}.text();
        // Sent again on a person's word: a key of its own, so the first stays recorded.
        for (int again = 2; sentKeys && sentKeys->contains(key); ++again)
            key = MailKey{day, owner.ownerCode, codes, again}.text();
        std::optional<QList<Outbox::Item>> taken;
        // The message is entered in the outbox and taken before it is sent, so a crash during
        // sending leaves a trace. If either step fails nothing leaves, and the rest of the run
        // stops because its messages could not be recorded either.
        if (run.add({key}))
            taken = run.take({key});
        if (!taken) {
            sent.error = NotRecorded;
            sending.recordFailed = true;
            stoppedBy = sent.error;
            done();
            continue;
        }
        // The outbox answered but did not hand over the key, which is treated as already sent
        // today; the run goes on with the next owner.
        if (taken->isEmpty()) {
            sent.error = QStringLiteral("già inviato oggi");
            sent.alreadySent = true;
            done();
            continue;
        }
        sent.error =
            session.send({owner.first().email, fill(settings.subject, owner, settings.clinic),
                          fill(settings.text, owner, settings.clinic)});
        // An empty error means the server accepted the message. A failure is recorded with its
        // reason and ends the run only if the session says that it concerns more than this
        // message.
        if (!sent.error.isEmpty()) {
            run.markNotSent(key, sent.error);
            if (session.stopsRun())
                stoppedBy = sent.error;
        } else if (!run.markSent(key, QStringLiteral("accettato dal server"), [&] {
                       // The trail entry is written only once the notice has been recorded on the
                       // recalls, and the result tells markSent() whether both succeeded.
                       return Recalls::recordNotice(db, codes, QStringLiteral("e-mail"), day) &&
                              Trail::record(
                                  db, {Trail::Kind::MailSending,
                                       OutboxColumns::Table,
                                       key,
                                       {},
                                       Trail::json({{QStringLiteral("a"), owner.first().email}})});
                   })) {
            // It left and nothing says so: never sent again on its own.
            sent.error = SentNotRecorded;
            // This owner is told that the message left but is uncertain, while the later ones get
            // NotRecorded, since theirs were not sent.
            sent.uncertain = true;
            sending.recordFailed = true;
            stoppedBy = NotRecorded;
        }
        done();
    }
    return sending;
}

int sentOn(const Connection &db, const QDate &day)
{
    const std::optional<QList<Outbox::Item>> sent =
        Outbox::items(db, Outbox::RecallMail, Outbox::Sent);
    if (!sent)
        return -1;
    // Counts owners, not messages: a first message and its "#2" to owner 12 on one day count once.
    // The result is -1 when the outbox cannot be read, which keeps it apart from a day without
    // mail.
    QSet<qint64> owners;
    for (const Outbox::Item &item : *sent) {
        const MailKey key = MailKey::parse(item.key);
        if (key.day == day)
            owners.insert(key.owner);
    }
    return static_cast<int>(owners.size());
}

std::optional<QList<UncertainMail>> uncertainMails(const Connection &db)
{
    const std::optional<QList<Outbox::Item>> unknown =
        Outbox::items(db, Outbox::RecallMail, Outbox::Uncertain);
    if (!unknown)
        return std::nullopt;
    QList<UncertainMail> found;
    for (const Outbox::Item &item : *unknown) {
        const MailKey key = MailKey::parse(item.key);
        bool failed = false;
        const std::optional<Client> client = Clients::byCode(db, key.owner, &failed);
        // A failed read gives up the whole list rather than returning it with a wrong name. A
        // client that no longer exists is no failure and is shown by code, as "cliente 12".
        if (failed)
            return std::nullopt;
        UncertainMail mail{item.key, QString(), key.day, key.recalls, item.answer};
        mail.owner = client
                         ? (client->firstName.isEmpty() ? Surname::fromStorage(client->surname)
                                                        : Surname::fromStorage(client->surname) +
                                                              QLatin1Char(' ') + client->firstName)
                         : QStringLiteral("cliente %1").arg(key.owner);
        found.append(mail);
    }
    return found;
}

// The outbox entry is settled first, and if that fails the recalls stay untouched. Only a message
// that arrived marks its recalls as notified, with the day of the message and not that of the
// decision; one that did not arrive leaves them as they were.
bool settleMail(const Connection &db, const UncertainMail &mail, bool arrived)
{
    if (!Outbox::settle(db, Outbox::RecallMail, mail.key, arrived))
        return false;
    return !arrived || Recalls::markNotified(db, mail.recalls, QStringLiteral("e-mail"), mail.day);
}

MailSettings mailSettings(const Connection &db)
{
    MailSettings settings = Mail::load();
    const ClinicData::Values clinic = ClinicData::read(db);
    settings.clinic = clinic.value(ClinicKeys::MailClinic);
    // The loaded settings serve as defaults: the database's subject and text replace them when
    // present. The clinic's name has no such default and comes from the database alone.
    settings.subject = clinic.value(ClinicKeys::MailSubject, settings.subject);
    settings.text = clinic.value(ClinicKeys::MailText, settings.text);
    return settings;
}

MailSettings mailSettings()
{
    const Connection db;
    return mailSettings(db);
}

// The texts go to the database first, the remaining settings to Mail::save() after it.
// SettingsFailed therefore means that the texts are already stored, while DatabaseFailed, also
// given for a refused right, means that Mail::save() was not tried.
MailSaved saveMailSettings(const MailSettings &settings)
{
    if (!Rights::check(Rights::Action::MailSettings))
        return MailSaved::DatabaseFailed;
    if (!ClinicData::write({{ClinicKeys::MailClinic, settings.clinic},
                            {ClinicKeys::MailSubject, settings.subject},
                            {ClinicKeys::MailText, settings.text}}))
        return MailSaved::DatabaseFailed;
    return Mail::save(settings) ? MailSaved::Saved : MailSaved::SettingsFailed;
}

} // namespace RecallNotices
