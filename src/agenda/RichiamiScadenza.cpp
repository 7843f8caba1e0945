/*
 * Lists the recalls that match a filter and turns them into notices: letters, e-mails, an SMS file
 * or a phone call. refresh() fills m_due and the visible list together, and the actions work on
 * m_due, that is on the last successful search, not on what the filter boxes say now.
 * listedOwners() narrows it to the open recalls grouped by owner. Letters, SMS and calls are
 * recorded by mark() once the notice is made, and the list is then read again. E-mails go out in
 * the background: sendEmails() starts a MailSending and emailsSent() ends the run and reports.
 */
#include "agenda/RichiamiScadenza.h"

#include "agenda/MailSending.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/ShortDate.h"
#include "core/stores/RecallNotices.h"
#include "printing/Layout.h"
#include "printing/Printing.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>

#include <algorithm>
#include <iterator>

using Form::Kind;

namespace {

// The same word as AllStates, without a clash: each is compared with the text of its own box.
const QString AllKinds = QStringLiteral("Tutti");
// Not a state that a recall can have but the default choice of the state box; refresh() matches it
// by this text.
const QString OpenStates = QStringLiteral("da avvisare e avvisato");
const QString AllStates = QStringLiteral("Tutti");

// How many recalls a letter lists, and how many lines a page of the call list holds.
constexpr int LetterLines = 18;
// Rows are 0.45 apart from 5.0 down, so the 48th stands at 5.0 + 47 x 0.45 = 26.15. A larger
// number needs the room below that.
constexpr int CallListLines = 48;

QString longDate(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// Lays out one letter. The heading and the table's titles stand at fixed heights down to the line
// at 11.6; from there y runs with the recalls, and the closing words follow it. Name and address
// come from the owner's first recall.
QList<Layout::Row> letterRows(const OwnerRecalls &owner, const QDate &today)
{
    using namespace Layout;
    const DueRecall &first = owner.first();
    QList<Row> rows = {
        text(12, 4.0, 12, Regular, QStringLiteral("Data: ") + longDate(today)),
        text(10, 5.0, 12, Bold, first.ownerName()),
        following(text(10, 0, 12, Regular, first.address)),
        following(text(
            10, 0, 12, Regular,
            (first.postCode + QLatin1Char(' ') + first.city +
             (first.province.isEmpty() ? QString()
                                       : QStringLiteral(" (") + first.province + QLatin1Char(')')))
                .trimmed())),
        text(1, 8.0, 12, Bold, QStringLiteral("Oggetto: promemoria dei richiami")),
        text(1, 9.0, 12, Regular,
             QStringLiteral("Gentile ") + first.ownerName() + QLatin1Char(',')),
        following(text(1, 0, 12, Regular,
                       QStringLiteral("le ricordiamo che per i suoi animali sono in scadenza:"))),
        text(1, 11.0, 11, Bold, QStringLiteral("Animale")),
        text(5, 11.0, 11, Bold, QStringLiteral("Richiamo")),
        text(9.5, 11.0, 11, Bold, QStringLiteral("Descrizione")),
        text(16, 11.0, 11, Bold, QStringLiteral("Scadenza")),
        line(1, 11.6, 19, 11.6),
    };
    double y = 11.8;
    int shown = 0;
    for (const DueRecall &recall : owner.recalls) {
        // Tested before a row is added: with 20 recalls, 18 are listed and the line says "... e
        // altri 2 richiami"; with exactly 18 the loop ends first and no such line appears. At its
        // lowest the list brings y to 11.8 + 19 x 0.55 = 22.25, and the closing words to 23.05.
        if (shown == LetterLines) {
            rows << text(
                1, y, 11, Italic,
                QStringLiteral("... e altri %1 richiami").arg(owner.recalls.size() - LetterLines));
            y += 0.55;
            break;
        }
        // Cut to length so that a long name or description does not run into the next column.
        rows << text(1, y, 11, Regular, recall.patientName.left(18))
             << text(5, y, 11, Regular, recall.recall.kind)
             << text(9.5, y, 11, Regular, recall.recall.description.left(28))
             << text(16, y, 11, Regular, recall.recall.due);
        y += 0.55;
        ++shown;
    }
    rows << text(1, y + 0.8, 12, Regular,
                 QStringLiteral("La aspettiamo in studio; per fissare l'appuntamento ci telefoni."))
         << following(text(1, 0, 12, Regular, QStringLiteral("Cordiali saluti")));
    return rows;
}

} // namespace

RichiamiScadenza::RichiamiScadenza()
    : Screen(QStringLiteral("RichiamiScadenza"), QStringLiteral("Richiami in Scadenza"))
{
    Form::Builder form(this);
    // The added choices stand around the real values: "Tutti" before the kinds, the open states
    // before the states and "Tutti" after them. refresh() must know each of them, or it would
    // filter by a kind or state that does not exist.
    QStringList kinds{AllKinds};
    kinds << Recalls::kinds();
    QStringList states{OpenStates};
    states << Recalls::states() << AllStates;
    QGroupBox *filter = form.section(QStringLiteral("Criterio di Selezione"),
                                     {
                                         {"Dal (vuoto: tutti gli scaduti)", "Text1"},
                                         {"Al (vuoto: senza limite)", "Text2", Kind::Line,
                                          ShortDate::format(Clock::today().addMonths(1))},
                                         {"Tipo", "Combo1", Kind::Combo, AllKinds, kinds},
                                         {"Stato", "Combo2", Kind::Combo, OpenStates, states},
                                     },
                                     2);
    connect(Sections::addButton(filter, QStringLiteral("Command1"), QStringLiteral("Ricerca")),
            &QPushButton::clicked, this, &RichiamiScadenza::search);

    m_list = new ResultList(QStringLiteral("ListView1"));
    // One width for each heading, matched by position: dueHeadings() must have at least these ten,
    // since at(i) does not allow an index past the end.
    const QList<int> widths = {2600, 1500, 2400, 1400, 1500, 2000, 1000, 1200, 700, 1800};
    QList<ListColumn> columns;
    for (qsizetype i = 0; i < widths.size(); ++i)
        columns.append({Recalls::dueHeadings().at(i), widths.at(i)});
    m_list->setColumns(columns);
    form.add(Sections::listSection(QStringLiteral("Richiami per Cliente"), m_list));

    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Stampa Lettere")),
            &QPushButton::clicked, this, &RichiamiScadenza::printLetters);
    connect(form.button(QStringLiteral("Command4"), QStringLiteral("Stampa Lista Chiamate")),
            &QPushButton::clicked, this, &RichiamiScadenza::printCallList);
    connect(form.button(QStringLiteral("Command5"), QStringLiteral("Invia E-mail")),
            &QPushButton::clicked, this, &RichiamiScadenza::sendEmails);
    connect(form.button(QStringLiteral("Command6"), QStringLiteral("File CSV per SMS")),
            &QPushButton::clicked, this, &RichiamiScadenza::writeSmsFile);
    connect(form.button(QStringLiteral("Command7"), QStringLiteral("Segna Telefonato")),
            &QPushButton::clicked, this, &RichiamiScadenza::markCalled);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_from = control<QLineEdit>(QStringLiteral("Text1"));
    m_to = control<QLineEdit>(QStringLiteral("Text2"));
    m_kind = control<QComboBox>(QStringLiteral("Combo1"));
    m_state = control<QComboBox>(QStringLiteral("Combo2"));
    // Comes after the four lookups, because refresh() reads those boxes. It is called directly and
    // not through search(), so that opening the screen on an empty list brings up no message.
    refresh();
}

// Returns false for an unreadable date or a failed read; m_due and the visible list then both keep
// their previous contents.
bool RichiamiScadenza::refresh()
{
    DueFilter filter;
    // Both dates go through the same steps. A blank box leaves its end of the filter unset, which
    // the captions describe as no limit.
    for (auto [box, day] : {std::pair{m_from, &filter.from}, std::pair{m_to, &filter.to}}) {
        if (box->text().trimmed().isEmpty())
            continue;
        *day = Recalls::dayOf(box->text());
        if (!day->isValid()) {
            Messages::error(QStringLiteral("Data non valida: scriverla come gg/mm/aa"));
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            return false;
        }
    }
    if (m_kind->currentText() != AllKinds)
        filter.kind = m_kind->currentText();
    // For the open states neither branch applies, and filter.states stays as DueFilter starts it.
    if (m_state->currentText() == AllStates)
        filter.states = Recalls::states();
    else if (m_state->currentText() != OpenStates)
        filter.states = {m_state->currentText()};
    bool failed = false;
    // Read into a local list first, so that a failure does not cost the recalls already shown.
    std::vector<DueRecall> due = Recalls::due(m_db, filter, &failed);
    if (failed)
        return false;
    m_due = std::move(due);
    m_list->showRows(Recalls::dueRows(m_due));
    return true;
}

void RichiamiScadenza::search()
{
    // The message is for a search that worked and found nothing; after a failed one m_due may be
    // empty too, and "none found" would be untrue.
    if (refresh() && m_due.empty())
        Messages::notice(QStringLiteral("Nessun Richiamo trovato"));
}

// An empty result means that the user has already been told why, so callers just stop without a
// message of their own.
std::vector<OwnerRecalls> RichiamiScadenza::listedOwners()
{
    if (m_due.empty()) {
        Messages::notice(QStringLiteral("Nessun Richiamo in lista"));
        return {};
    }
    // A list of every state shows the recalls done and cancelled too: no notice is for them.
    std::vector<DueRecall> open;
    std::copy_if(m_due.cbegin(), m_due.cend(), std::back_inserter(open),
                 [](const DueRecall &due) { return Recalls::isOpen(due.recall.state); });
    if (open.empty()) {
        Messages::notice(QStringLiteral("Nessun Richiamo da avvisare in lista"));
        return {};
    }
    return Recalls::byOwner(open);
}

// Records a notice for the owner's recalls in their order, up to count. The size is tested before
// a code is added: with a count of 18 and 20 recalls the last two stay unmarked, 0 marks none, and
// a negative count never matches and so marks them all.
bool RichiamiScadenza::mark(const OwnerRecalls &owner, const QString &channel, qsizetype count)
{
    QList<qint64> codes;
    for (const DueRecall &recall : owner.recalls) {
        if (codes.size() == count)
            break;
        codes << recall.recall.code;
    }
    const Connection fresh;
    return Recalls::markNotified(fresh, codes, channel, Clock::today());
}

void RichiamiScadenza::printLetters()
{
    const std::vector<OwnerRecalls> owners = listedOwners();
    int printed = 0;
    // One question for the run's files, and the summary after it, never over it.
    Printing::FileBatch files;
    for (const OwnerRecalls &owner : owners) {
        // A letter that is not printed ends the run before mark(), so no recall is recorded as
        // notified by it. Letters printed earlier keep their marks.
        if (!Layout::printDocument(QStringLiteral("Richiamo"), letterRows(owner, Clock::today()),
                                   [](const Layout::Row &) { return QString(); }))
            break;
        // Counted before the marking: a letter that was printed but could not be recorded still
        // shows in the summary.
        ++printed;
        // The letter tells of the recalls it lists, and those only.
        if (!mark(owner, QStringLiteral("lettera"), LetterLines))
            break;
    }
    // listedOwners() has given its message by now; a summary of 0 letters out of 0 would only add
    // to it.
    if (owners.empty())
        return;
    refresh();
    const QString summary =
        QStringLiteral("Lettere stampate: %1 di %2").arg(printed).arg(owners.size());
    files.offer([summary] { Messages::notice(summary); });
}

// Prints the list as it stands, recalls already done or cancelled included if the filter let them
// in, and marks nothing: calls are recorded one at a time by markCalled().
void RichiamiScadenza::printCallList()
{
    if (m_due.empty()) {
        Messages::notice(QStringLiteral("Nessun Richiamo in lista"));
        return;
    }
    using namespace Layout;
    // Rounds up: 48 recalls give 95 / 48 = 1 page, 49 give 96 / 48 = 2, and 100 give 147 / 48 = 3.
    const qsizetype pages =
        (static_cast<qsizetype>(m_due.size()) + CallListLines - 1) / CallListLines;
    for (qsizetype page = 0; page < pages; ++page) {
        QList<Row> rows = {
            text(1, 3.6, 12, Bold,
                 QStringLiteral("Lista Chiamate Richiami del %1 - pagina %2 di %3")
                     .arg(longDate(Clock::today()))
                     .arg(page + 1)
                     .arg(pages)),
            text(0.5, 4.4, 9, Bold, QStringLiteral("Cliente")),
            text(6.3, 4.4, 9, Bold, QStringLiteral("Telefono")),
            text(9.3, 4.4, 9, Bold, QStringLiteral("Animale")),
            text(12.3, 4.4, 9, Bold, QStringLiteral("Richiamo")),
            text(15.3, 4.4, 9, Bold, QStringLiteral("Scadenza")),
            text(17.3, 4.4, 9, Bold, QStringLiteral("Avv.")),
            text(18.5, 4.4, 9, Bold, QStringLiteral("Fatto")),
            line(0.5, 4.85, 19.5, 4.85),
        };
        double y = 5.0;
        // The last page can be short: with 100 recalls the third runs from 96 to min(100, 144) =
        // 100, which is four rows.
        const qsizetype end =
            std::min(static_cast<qsizetype>(m_due.size()), (page + 1) * CallListLines);
        for (qsizetype i = page * CallListLines; i < end; ++i) {
            const DueRecall &recall = m_due[static_cast<std::size_t>(i)];
            // Name and phone are printed once for neighbouring recalls of one owner, and again at
            // the top of a page so that no page starts with nameless rows. The page test comes
            // first, which also keeps i - 1 from reaching below zero on the very first row.
            const bool firstOfOwner =
                i == page * CallListLines ||
                m_due[static_cast<std::size_t>(i - 1)].recall.ownerCode != recall.recall.ownerCode;
            if (firstOfOwner) {
                rows << text(0.5, y, 9, Regular, recall.ownerName().left(30))
                     << text(6.3, y, 9, Regular, recall.phone.left(16));
            }
            rows << text(9.3, y, 9, Regular, recall.patientName.left(16))
                 << text(12.3, y, 9, Regular, recall.recall.kind)
                 << text(15.3, y, 9, Regular, recall.recall.due)
                 << text(17.3, y, 9, Regular, QString::number(recall.recall.notices))
                 << text(18.5, y, 9, Regular, QStringLiteral("[ ]"));
            y += 0.45;
        }
        // Each page is a document of its own; when one is not printed, those after it are not
        // tried.
        if (!printDocument(QStringLiteral("ListaChiamate"), rows,
                           [](const Row &) { return QString(); }))
            return;
    }
}

void RichiamiScadenza::sendEmails()
{
    // One run at a time: the pointer is set from here until emailsSent() clears it.
    if (m_sending)
        return;
    const std::vector<OwnerRecalls> owners = listedOwners();
    if (owners.empty())
        return;
    const MailSettings settings = RecallNotices::mailSettings();
    if (const QString missing = settings.missing(); !missing.isEmpty()) {
        Messages::error(missing + QStringLiteral(" (gruppo [posta] del file delle impostazioni)"));
        return;
    }
    // Mails whose outcome is in doubt are decided before today's count is read and before anything
    // new goes out; a failure there calls the sending off.
    if (!decideUncertain())
        return;
    const QDate today = Clock::today();
    const int sentToday = RecallNotices::sentOn(m_db, today);
    // Negative means that the count could not be read. Going on would skip the question below and
    // treat the day as if nothing had been sent.
    if (sentToday < 0)
        return;
    // Once a day unless a person says otherwise, whoever sent them (the job, another desk).
    const bool again =
        sentToday > 0 &&
        Messages::ask(QStringLiteral("Le e-mail dei richiami di oggi sono già state inviate a %1 "
                                     "clienti. Inviarle di nuovo anche a loro?\n(No: solo ai "
                                     "clienti che non le hanno ancora ricevute)")
                          .arg(sentToday));
    std::vector<OwnerRecalls> withEmail;
    // Kept in a member, because the report that names these owners is written in emailsSent(),
    // long after this method has returned.
    m_withoutEmail.clear();
    for (const OwnerRecalls &owner : owners) {
        if (owner.first().email.isEmpty())
            m_withoutEmail << owner.first().ownerName();
        else
            withEmail.push_back(owner);
    }
    m_results.clear();
    // Taken now, since the list is moved into the MailSending on the next line.
    const int total = static_cast<int>(withEmail.size());
    m_sending = new MailSending(std::move(withEmail), settings, today, again, this);
    m_progress = new QProgressDialog(this);
    m_progress->setObjectName(QStringLiteral("Progress1"));
    m_progress->setWindowTitle(QStringLiteral("Invio E-mail"));
    m_progress->setLabelText(QStringLiteral("Invio delle e-mail in corso: 0 di %1").arg(total));
    m_progress->setCancelButtonText(QStringLiteral("Interrompi"));
    // With no address at all the total is 0, and a range from 0 to 0 would turn the bar into a
    // busy indicator; the upper end is therefore at least 1.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(0);
    m_progress->setMinimumDuration(0);
    // Without these two the dialog would reset and close itself on reaching its maximum; it has to
    // stay until emailsSent() closes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, m_sending, &MailSending::stop);
    connect(m_sending, &MailSending::progressed, this,
            [this, total](const RecallNotices::Sent &one) {
                // Each result that arrives moves the bar by one, whatever its outcome, so the bar
                // shows owners dealt with and not mails delivered.
                m_results.push_back(one);
                m_progress->setValue(static_cast<int>(m_results.size()));
                m_progress->setLabelText(QStringLiteral("Invio delle e-mail in corso: %1 di %2 "
                                                        "(%3)")
                                             .arg(m_results.size())
                                             .arg(total)
                                             .arg(one.owner));
            });
    connect(m_sending, &MailSending::finished, this, &RichiamiScadenza::emailsSent);
    control<QPushButton>(QStringLiteral("Command5"))->setEnabled(false);
    m_progress->show();
    // Started after the connections are made, so that not even the first result or a very early
    // end is missed.
    m_sending->start();
}

bool RichiamiScadenza::decideUncertain()
{
    const std::optional<QList<RecallNotices::UncertainMail>> uncertain =
        RecallNotices::uncertainMails(m_db);
    // No value means that the read failed; an empty list is a normal answer, and the loop below
    // then asks nothing.
    if (!uncertain)
        return false;
    for (const RecallNotices::UncertainMail &mail : *uncertain) {
        const bool arrived = Messages::ask(
            QStringLiteral("L'e-mail dei richiami a %1 del %2 ha esito incerto: il "
                           "server potrebbe averla ricevuta (%3).\nÈ arrivata al "
                           "cliente?\n(Sì: l'avviso viene contato; No: potrà "
                           "essere inviata di nuovo)")
                .arg(mail.owner, mail.day.toString(QStringLiteral("dd/MM/yyyy")), mail.reason));
        // Each answer is stored before the next question is put, so a failure halfway does not
        // take back the earlier ones.
        if (!RecallNotices::settleMail(m_db, mail, arrived))
            return false;
    }
    return true;
}

// True from the start of a run until emailsSent() has handled its end, so also while a stopped run
// is finishing its last message.
bool RichiamiScadenza::isSending() const
{
    return m_sending != nullptr;
}

void RichiamiScadenza::emailsSent(const RecallNotices::Sending &sending)
{
    // Must be read before the dialog is closed: closing a QProgressDialog emits canceled(), which
    // is connected to stop() and would make a complete run look interrupted.
    const bool stopped = m_sending->isStopped();
    // Deleted later and not here, since this method is running on a signal from that very object.
    // Its destructor also waits for the thread.
    m_sending->deleteLater();
    m_sending = nullptr;
    m_progress->close();
    m_progress->deleteLater();
    m_progress = nullptr;
    control<QPushButton>(QStringLiteral("Command5"))->setEnabled(true);
    // The run was turned down as a whole, so there are no results by owner to report.
    if (!sending.refusal.isEmpty()) {
        Messages::error(QStringLiteral("Nessuna e-mail inviata: %1").arg(sending.refusal));
        return;
    }
    int sent = 0;
    QStringList failures;
    QStringList uncertain;
    QStringList already;
    for (const RecallNotices::Sent &one : sending.sent) {
        const QString line = QStringLiteral("- %1 <%2>: %3").arg(one.owner, one.address, one.error);
        // The order of the tests decides: an empty error counts as sent, and a result flagged
        // uncertain is listed as such before alreadySent is looked at. What is left is a plain
        // failure.
        if (one.error.isEmpty())
            ++sent;
        else if (one.uncertain)
            uncertain << line;
        else if (one.alreadySent)
            already << QStringLiteral("- %1 <%2>").arg(one.owner, one.address);
        else
            failures << line;
    }
    refresh();
    QString report = QStringLiteral("E-mail inviate: %1").arg(sent);
    if (stopped)
        report += QStringLiteral("\nInvio interrotto: le altre e-mail non sono state inviate");
    if (!failures.isEmpty())
        report += QStringLiteral("\nNon inviate (nessun richiamo segnato):\n") +
                  failures.join(QLatin1Char('\n'));
    if (!uncertain.isEmpty())
        report += QStringLiteral("\nEsito incerto (da verificare, non vengono inviate di nuovo da "
                                 "sole):\n") +
                  uncertain.join(QLatin1Char('\n'));
    if (!already.isEmpty())
        report += QStringLiteral("\nGià inviate oggi:\n") + already.join(QLatin1Char('\n'));
    if (!m_withoutEmail.isEmpty())
        report += QStringLiteral("\nSenza e-mail (lettera o telefonata):\n- ") +
                  m_withoutEmail.join(QStringLiteral("\n- "));
    // Owners already written to today or without an address are expected cases; failed or
    // uncertain mails are what turn the notice into an error.
    if (failures.isEmpty() && uncertain.isEmpty())
        Messages::notice(report);
    else
        Messages::error(report);
}

void RichiamiScadenza::writeSmsFile()
{
    const std::vector<OwnerRecalls> owners = listedOwners();
    if (owners.empty())
        return;
    QStringList withoutPhone;
    QStringList toCall;
    // Besides the file's contents this fills two lists of names for the report: owners to be
    // called instead, and owners without a phone.
    const QByteArray csv =
        RecallNotices::smsCsv(owners, RecallNotices::smsPattern(), RecallNotices::smsClinic(m_db),
                              &withoutPhone, &toCall);
    // Phone numbers are personal data: the file and a folder made for it are the user's alone,
    // as the database is, from the start.
    const QString folder = Printing::pdfFolder();
    Files::makePrivateFolder(folder);
    // The time down to the second is in the name, so a file written later does not replace this
    // one.
    const QString path = QDir(folder).filePath(
        QStringLiteral("richiami_sms_%1.csv")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    // QSaveFile writes to a temporary file and gives it the final name in commit(), so a failure
    // on the way leaves no half-written list under that name.
    QSaveFile file(path);
    // The steps depend on their order: permissions are narrowed before the first number is
    // written, and a short write stops the chain before commit().
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(csv) != csv.size() || !file.commit()) {
        Messages::error(QStringLiteral("Il file per gli SMS non è stato scritto: %1\n%2")
                            .arg(path, file.errorString()));
        return;
    }
    // Marking starts once the file is in place, so a file that could not be written leaves no
    // recall recorded as notified.
    int marked = 0;
    for (const OwnerRecalls &owner : owners) {
        // An owner without a mobile number gets no SMS, and so neither a mark nor a place in the
        // count.
        if (owner.first().mobile.isEmpty())
            continue;
        if (!mark(owner, QStringLiteral("SMS")))
            break;
        ++marked;
    }
    refresh();
    QString report =
        QStringLiteral("File per il servizio SMS salvato:\n%1\nClienti: %2").arg(path).arg(marked);
    if (!toCall.isEmpty())
        report += QStringLiteral("\nSenza cellulare (da chiamare, Lista Chiamate):\n- ") +
                  toCall.join(QStringLiteral("\n- "));
    if (!withoutPhone.isEmpty())
        report +=
            QStringLiteral("\nSenza telefono:\n- ") + withoutPhone.join(QStringLiteral("\n- "));
    Messages::notice(report);
}

void RichiamiScadenza::markCalled()
{
    const int row = m_list->selectedRow();
    if (row < 0) {
        Messages::error(QStringLiteral("Selezionare un Richiamo dalla lista"));
        return;
    }
    // The recall's code follows the last heading's value in each row: with ten headings, numbered
    // 0 to 9, it is at index 10.
    const qint64 code =
        m_list->text(row, static_cast<int>(Recalls::dueHeadings().size())).toLongLong();
    // Column 7 holds the state. A recall done or cancelled is refused here, as the search below
    // goes through open ones and would end without a word.
    if (!Recalls::isOpen(m_list->text(row, 7))) {
        Messages::error(
            QStringLiteral("Il Richiamo scelto è %1: non va avvisato").arg(m_list->text(row, 7)));
        return;
    }
    // One call covers the owner and not just the chosen animal, so the listed open recalls are
    // grouped and the whole group that holds the chosen code goes to mark().
    std::vector<DueRecall> open;
    std::copy_if(m_due.cbegin(), m_due.cend(), std::back_inserter(open),
                 [](const DueRecall &due) { return Recalls::isOpen(due.recall.state); });
    for (const OwnerRecalls &owner : Recalls::byOwner(open)) {
        for (const DueRecall &recall : owner.recalls) {
            if (recall.recall.code != code)
                continue;
            if (!mark(owner, QStringLiteral("telefono")))
                return;
            // Shows the new state and notice count, and may drop rows that no longer match the
            // filter.
            refresh();
            Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
            return;
        }
    }
}
