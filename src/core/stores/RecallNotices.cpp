#include "core/stores/RecallNotices.h"

#include "core/ShortDate.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/stores/ClinicData.h"

#include <algorithm>

namespace {

QStringList distinct(const OwnerRecalls &owner, QString DueRecall::*field)
{
    QStringList values;
    for (const DueRecall &recall : owner.recalls)
        if (!(recall.*field).isEmpty() && !values.contains(recall.*field))
            values << recall.*field;
    return values;
}

QStringList distinctOfRecall(const OwnerRecalls &owner, QString Recall::*field)
{
    QStringList values;
    for (const DueRecall &recall : owner.recalls)
        if (!(recall.recall.*field).isEmpty() && !values.contains(recall.recall.*field))
            values << recall.recall.*field;
    return values;
}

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

} // namespace

namespace RecallNotices {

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
    filter.to = day.addDays(NoticeDays);
    std::vector<DueRecall> candidates = Recalls::due(db, filter, failed);
    std::vector<DueRecall> due;
    for (DueRecall &candidate : candidates) {
        const Recall &recall = candidate.recall;
        const QDate dueDay = Recalls::dayOf(recall.due);
        const QDate last = Recalls::dayOf(recall.lastNotice);
        const bool first = recall.notices == 0 && recall.state == Recalls::ToNotify;
        const bool reminder = !first && recall.notices < MaxNotices && dueDay.isValid() &&
                              dueDay < day && (!last.isValid() || last.daysTo(day) >= ReminderDays);
        if (!first && !reminder)
            continue;
        if (!candidate.email.isEmpty())
            due.push_back(std::move(candidate));
        else if (withoutEmail)
            withoutEmail->push_back(std::move(candidate));
    }
    return due;
}

std::vector<Sent> sendEmails(const Connection &db, const std::vector<OwnerRecalls> &owners,
                             const MailSettings &settings, const QDate &day,
                             const std::function<void(const Sent &)> &progress,
                             const std::function<bool()> &stop)
{
    std::vector<Sent> results;
    Mail::Session session(settings);
    QString stoppedBy;
    for (const OwnerRecalls &owner : owners) {
        if (stop && stop())
            break;
        Sent sent{owner.first().ownerName(),
                  owner.first().email,
                  static_cast<int>(owner.recalls.size()),
                  {}};
        // Tried once: a refused login is never tried again per owner.
        if (!stoppedBy.isEmpty()) {
            sent.error = stoppedBy;
            if (progress)
                progress(sent);
            results.push_back(sent);
            continue;
        }
        sent.error =
            session.send({owner.first().email, fill(settings.subject, owner, settings.clinic),
                          fill(settings.text, owner, settings.clinic)});
        if (!sent.error.isEmpty() && session.stopsRun())
            stoppedBy = sent.error;
        if (sent.error.isEmpty()) {
            QList<qint64> codes;
            for (const DueRecall &recall : owner.recalls)
                codes << recall.recall.code;
            if (!Recalls::markNotified(db, codes, QStringLiteral("e-mail"), day))
                sent.error = QStringLiteral("messaggio inviato, ma l'avviso non è stato "
                                            "registrato nel database");
        }
        if (progress)
            progress(sent);
        results.push_back(sent);
    }
    return results;
}

MailSettings mailSettings(const Connection &db)
{
    MailSettings settings = Mail::load();
    const ClinicData::Values clinic = ClinicData::read(db);
    settings.clinic = clinic.value(ClinicKeys::MailClinic);
    settings.subject = clinic.value(ClinicKeys::MailSubject, settings.subject);
    settings.text = clinic.value(ClinicKeys::MailText, settings.text);
    return settings;
}

MailSettings mailSettings()
{
    const Connection db;
    return mailSettings(db);
}

MailSaved saveMailSettings(const MailSettings &settings)
{
    if (!ClinicData::write({{ClinicKeys::MailClinic, settings.clinic},
                            {ClinicKeys::MailSubject, settings.subject},
                            {ClinicKeys::MailText, settings.text}}))
        return MailSaved::DatabaseFailed;
    return Mail::save(settings) ? MailSaved::Saved : MailSaved::SettingsFailed;
}

} // namespace RecallNotices
