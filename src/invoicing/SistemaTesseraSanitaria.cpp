/*
 * Prepares and sends a year's invoices and credit notes to the Sistema Tessera Sanitaria, and
 * follows what became of them. The table is the centre: it is rebuilt from the database, and
 * marking an opposition or saving a receipt reads the chosen row back from its cells. Preparing,
 * sending and updating work on the whole year typed in the box, and rebuild the table before
 * reporting, so the message appears over current states. The Sts classes do the work; this screen
 * passes them the year and turns their results into messages.
 */
#include "invoicing/SistemaTesseraSanitaria.h"

#include "core/Clock.h"
#include "core/tax/StsCertificate.h"
#include "core/tax/StsFile.h"
#include "core/tax/StsRecords.h"
#include "core/tax/StsSending.h"
#include "ui/BoxText.h"
#include "ui/Form.h"
#include "ui/Messages.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>

using Form::Kind;

namespace {

// Gives the paragraph that callers append to their own message. With no refusals it is an empty
// string, so they can append it without testing; otherwise it opens with a blank line, then a
// heading and one "- " line for each refusal.
QString refusalsText(const QList<Sts::Refusal> &refusals)
{
    QStringList lines;
    for (const Sts::Refusal &refusal : refusals)
        lines << QStringLiteral("- ") + refusal.message;
    return lines.isEmpty()
               ? QString()
               : QStringLiteral("\n\nFatture non inviabili (le altre vanno avanti):\n") +
                     lines.join(QLatin1Char('\n'));
}

} // namespace

SistemaTesseraSanitaria::SistemaTesseraSanitaria()
    : Screen(QStringLiteral("SistemaTesseraSanitaria"), QStringLiteral("Sistema Tessera Sanitaria"))
{
    const int due = Sts::yearDueOn(Clock::today());
    Form::Builder form(this);
    form.section(QStringLiteral("Invio annuale delle spese veterinarie"),
                 {
                     {"Anno", "Text1", Kind::Line, QString::number(due), {}, true},
                     {"Scadenza", "Text2", Kind::ReadOnly},
                     {"Certificato", "Text3", Kind::Multi},
                 },
                 1);
    m_year = control<QLineEdit>(QStringLiteral("Text1"));
    m_deadline = control<QLineEdit>(QStringLiteral("Text2"));
    // A warning names the folder for the new certificate at its end: the box shows it whole.
    m_certificate = control<QPlainTextEdit>(QStringLiteral("Text3"));
    m_certificate->setReadOnly(true);
    Form::showLines(this, {QStringLiteral("Text3")}, 3);
    // The column order is relied on elsewhere: reload() fills the cells in this order,
    // toggleOpposition() reads columns 0 and 1, and receipt() reads column 6.
    m_list = new QTableWidget(0, 7, this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Numero"), QStringLiteral("Anno"),
                                       QStringLiteral("Data"), QStringLiteral("Cliente"),
                                       QStringLiteral("Importo"), QStringLiteral("Stato"),
                                       QStringLiteral("Protocollo")});
    // Whole rows, one at a time: the selected cells then belong to a single row, which lets
    // chosenRow() look at just the first.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells are read back as the invoice's number, year and protocol, so a cell edited by hand
    // would direct an action at another invoice.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setMinimumSize(760, 260);
    form.add(m_list);
    connect(form.button(QStringLiteral("Command7"), QStringLiteral("Mostra"), Form::Role::Search),
            &QPushButton::clicked, this, &SistemaTesseraSanitaria::reload);
    connect(form.button(QStringLiteral("Command5"), QStringLiteral("Opposizione")),
            &QPushButton::clicked, this, &SistemaTesseraSanitaria::toggleOpposition);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Prepara")),
            &QPushButton::clicked, this, &SistemaTesseraSanitaria::prepare);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Invia")), &QPushButton::clicked,
            this, &SistemaTesseraSanitaria::send);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Aggiorna esito")),
            &QPushButton::clicked, this, &SistemaTesseraSanitaria::updateOutcome);
    connect(form.button(QStringLiteral("Command4"), QStringLiteral("Ricevuta")),
            &QPushButton::clicked, this, &SistemaTesseraSanitaria::receipt);
    connect(form.button(QStringLiteral("Command6"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    // Has to come last, since it uses the year, deadline, certificate and table members set above.
    // It also means the screen opens with the due year already listed.
    reload();
}

// Returns a year from 2015 to 9999, or 0 for anything else: " 2024 " gives 2024, "24" and "" give
// 0. It shows no message; callers that get 0 go to reload(), which does.
int SistemaTesseraSanitaria::year() const
{
    bool isYear = false;
    const int typed = m_year->text().trimmed().toInt(&isYear);
    return isYear && typed >= 2015 && typed <= 9999 ? typed : 0;
}

// Refreshes the certificate before looking at the year, so its state is shown even when the year
// is not valid.
void SistemaTesseraSanitaria::reload()
{
    // Emptied before any return, so the rows of one year cannot stay on view under another. The
    // selection goes with the rows: after a reload the user has to choose again.
    m_list->setRowCount(0);
    const int chosen = year();
    const StsCertificate::Certificate certificate = StsCertificate::current();
    m_certificate->setPlainText(StsCertificate::description(certificate, Clock::today()));
    if (chosen == 0) {
        m_deadline->clear();
        Messages::error(QStringLiteral("Anno non valido: scrivere l'anno delle fatture, per "
                                       "esempio %1")
                            .arg(Sts::yearDueOn(Clock::today())));
        m_year->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_deadline->setText(Sts::deadline(chosen).toString(QStringLiteral("dd/MM/yyyy")));
    const Connection db;
    const std::optional<QList<Sts::Row>> rows = Sts::rows(db, chosen);
    // After a failed read the table stays empty beneath the deadline of the chosen year.
    if (!rows)
        return;
    // The rows must exist before setItem() can put a cell in them.
    m_list->setRowCount(static_cast<int>(rows->size()));
    for (int i = 0; i < rows->size(); ++i) {
        // A credit note comes with its number negated, so -3 is turned back into 3 for display.
        // The "NC" in front is what toggleOpposition() recognises it by.
        const Sts::Row &row = rows->at(i);
        // A credit note shows as "NC 3": its opposition is its invoice's.
        const QStringList cells = {row.creditNote ? QStringLiteral("NC %1").arg(-row.invoiceNumber)
                                                  : QString::number(row.invoiceNumber),
                                   QString::number(row.invoiceYear),
                                   row.date,
                                   row.client,
                                   row.amount,
                                   row.state,
                                   row.protocol};
        // The table takes ownership of each item and deletes it when its row is removed.
        for (int column = 0; column < cells.size(); ++column)
            m_list->setItem(i, column, new QTableWidgetItem(cells.at(column)));
    }
    m_list->resizeColumnsToContents();
}

// Gives -1 when nothing is selected; callers must test for it before asking the table for a cell.
int SistemaTesseraSanitaria::chosenRow() const
{
    const QList<QTableWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

// Reads the invoice's current opposition from the database and stores the opposite. Number and
// year come from the row, not from the year box, which may have been edited since the list was
// filled.
void SistemaTesseraSanitaria::toggleOpposition()
{
    const int row = chosenRow();
    if (row < 0) {
        Messages::error(QStringLiteral("Scegliere prima una fattura nell'elenco"));
        return;
    }
    // Must precede the conversion below: "NC 3" is not a number, and toLongLong() would return 0
    // for it.
    if (m_list->item(row, 0)->text().startsWith(QLatin1String("NC"))) {
        Messages::error(QStringLiteral("L'opposizione si segna sulla fattura: la nota di credito "
                                       "la segue"));
        return;
    }
    const qint64 number = m_list->item(row, 0)->text().toLongLong();
    const int invoiceYear = m_list->item(row, 1)->text().toInt();
    const Connection db;
    bool failed = false;
    const bool opposed = Sts::isOpposed(db, invoiceYear, number, &failed);
    // After a failed read `opposed` means nothing, so the || stops before anything is written. A
    // failed write returns as well, leaving the table and its selection as they were.
    if (failed || !Sts::setOpposed(db, invoiceYear, number, !opposed))
        return;
    reload();
}

// Ends in one of three ways: problems and no file, nothing to send, or the list of files written.
// The refused invoices are added to each of them, since they need the user's attention whatever
// became of the rest.
void SistemaTesseraSanitaria::prepare()
{
    // reload() reports the invalid year and puts the cursor back in its box.
    if (year() == 0)
        return reload();
    const StsFile::Outcome outcome = StsFile::prepare(year());
    reload();
    if (!outcome.problems.isEmpty()) {
        Messages::error(QStringLiteral("File non preparato:\n\n- ") +
                        outcome.problems.join(QStringLiteral("\n- ")) +
                        refusalsText(outcome.refusals));
        return;
    }
    // No paths and no problems is an ordinary result, hence a notice and not an error.
    if (outcome.paths.isEmpty()) {
        Messages::notice(QStringLiteral("Nessuna fattura del %1 da inviare").arg(year()) +
                         refusalsText(outcome.refusals));
        return;
    }
    // The refusals are joined on after the arg() calls, so a "%1" inside one of them is not taken
    // for a placeholder.
    Messages::notice(QStringLiteral("File preparati (%1 documenti):\n%2")
                         .arg(outcome.documents)
                         .arg(outcome.paths.join(QLatin1Char('\n'))) +
                     refusalsText(outcome.refusals));
}

void SistemaTesseraSanitaria::send()
{
    if (year() == 0)
        return reload();
    // While a file goes, Qt's events still run: the window repaints and "Interrompi" stops the
    // sending before the next file; the window itself takes no click until it ends.
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("Progress1"));
    progress.setWindowTitle(QStringLiteral("Invio al Sistema TS"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButtonText(QStringLiteral("Interrompi"));
    // Shows the dialog at once, without Qt's usual wait to see whether the work will be long.
    progress.setMinimumDuration(0);
    // With these two left on, reaching the maximum would reset and hide the dialog; it has to stay
    // up until close() below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setLabelText(QStringLiteral("Preparazione dei file in corso"));
    // A range of 0 to 0 makes a busy indicator, used until the callback learns how many files
    // there are.
    progress.setRange(0, 0);
    progress.show();
    // `sent` counts the files already gone, so the label adds one for the file in progress: 1 sent
    // of 3 reads "file 2 di 3". The dialog is modal, so setValue() also handles pending events,
    // and a click on "Interrompi" is seen by wasCanceled() right after. `progress` is captured by
    // reference and lives only as long as this method.
    const StsSending::Result result =
        StsSending::send(year(), StsFile::LargestZip, [&progress](int sent, int files) {
            progress.setRange(0, files);
            progress.setValue(sent);
            progress.setLabelText(
                QStringLiteral("Invio del file %1 di %2 in corso").arg(sent + 1).arg(files));
            return !progress.wasCanceled();
        });
    progress.close();
    // Needed after an incomplete sending too, as some files may have gone before it stopped.
    reload();
    const QString done = result.lines.join(QLatin1Char('\n'));
    if (!result.problems.isEmpty()) {
        // What was done comes first, then a blank line and the problems, so a sending that stopped
        // halfway reports both parts.
        Messages::error((done.isEmpty() ? QString() : done + QStringLiteral("\n\n")) +
                        QStringLiteral("Invio non completato:\n\n- ") +
                        result.problems.join(QStringLiteral("\n- ")) +
                        refusalsText(result.refusals));
        return;
    }
    Messages::notice(done + refusalsText(result.refusals));
}

// Lines and problems can come back together here as well; with problems present, the whole message
// is shown as an error.
void SistemaTesseraSanitaria::updateOutcome()
{
    if (year() == 0)
        return reload();
    const StsSending::Result result = StsSending::updateOutcomes(year());
    reload();
    const QString done = result.lines.join(QLatin1Char('\n'));
    if (!result.problems.isEmpty()) {
        Messages::error((done.isEmpty() ? QString() : done + QStringLiteral("\n\n")) +
                        result.problems.join(QLatin1Char('\n')));
        return;
    }
    Messages::notice(done);
}

void SistemaTesseraSanitaria::receipt()
{
    const int row = chosenRow();
    // No selection and a row without a protocol both end as an empty string, so one message covers
    // the two cases.
    const QString protocol = row < 0 ? QString() : m_list->item(row, 6)->text();
    if (protocol.isEmpty()) {
        Messages::error(QStringLiteral("Scegliere nell'elenco una fattura inviata (con il suo "
                                       "protocollo)"));
        return;
    }
    const StsSending::Result result = StsSending::saveReceipt(year(), protocol);
    if (!result.problems.isEmpty()) {
        Messages::error(result.problems.join(QLatin1Char('\n')));
        return;
    }
    // On success `lines` holds the text for the saved file, which goes straight into the message.
    Messages::notice(
        QStringLiteral("Ricevuta salvata nel file\n%1").arg(result.lines.join(QLatin1Char('\n'))));
}
