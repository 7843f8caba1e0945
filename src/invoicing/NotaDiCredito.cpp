/*
 * Drives two screens: one credits an invoice in whole or in part, the other lists a year's stored
 * notes and prints one again. On the first, a successful search keeps the invoice and what was
 * credited of it, which working out and saving the amounts both need; saving keeps the stored
 * note, which printing and the XML file need. Editing the number or the year drops both, and the
 * steps start over. The second screen remembers which year its list shows and reads the selected
 * note again before printing. Both share the year check and the printing helper.
 */
#include "invoicing/NotaDiCredito.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/Surname.h"
#include "core/stores/Clients.h"
#include "core/stores/FlatRate.h"
#include "core/tax/CreditNoteFile.h"
#include "invoicing/CreditNotePrint.h"
#include "invoicing/InvoiceByNumber.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Validation.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Form::Kind;

namespace {

// The boxes of the six fees to credit, in screen order.
const char *const FeeBoxes[CreditNotes::FeeCount] = {"Text7",  "Text8",  "Text9",
                                                     "Text10", "Text11", "Text12"};
// The boxes clearFound() empties: lookUp() fills Text3 to Text6, calculate() fills Text15 to
// Text20. The fees, the date and the reason are left out, so what the user typed there outlives a
// change of invoice number.
const char *const ShownBoxes[] = {"Text3",  "Text4",  "Text5",  "Text6",  "Text15",
                                  "Text16", "Text17", "Text18", "Text19", "Text20"};

// Accepts a year from 1900 to 9999 with blanks around it. Other text, such as "" or "24", is
// reported here and left selected for retyping, so a caller that gets std::nullopt just returns.
std::optional<int> typedYear(QLineEdit *box)
{
    bool isYear = false;
    const int year = box->text().trimmed().toInt(&isYear);
    if (isYear && year >= 1900 && year <= 9999)
        return year;
    Messages::error(QStringLiteral("Anno non valido: scrivere l'anno della numerazione, per "
                                   "esempio %1")
                        .arg(Clock::currentYear()));
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    Messages::beep();
    return std::nullopt;
}

// Prints a stored note with its client's data as they are now.
void printNote(const CreditNote &note)
{
    const Connection db;
    bool failed = false;
    const std::optional<InvoiceClient> client =
        InvoicePrint::fetchClient(db, note.figures.clientCode, &failed);
    // Tested before the client is used, because an empty result alone does not tell a failed read
    // from a code that has no client.
    if (failed)
        return;
    // With no client under the code, the note still prints, with the client's details empty.
    CreditNotePrint::print(note, client.value_or(InvoiceClient()));
}

} // namespace

// m_year is read from the clock once and serves twice: as the first value of "Anno" and, in
// save(), as the year the note is numbered in. Typing another year in the box changes which
// invoice is looked up, not the numbering.
NotaDiCredito::NotaDiCredito()
    : Screen(QStringLiteral("NotaDiCredito"), QStringLiteral("Nota di credito")),
      m_year(Clock::currentYear())
{
    // The sections create the boxes under the names given here. box() finds them by those names,
    // so the calls to it at the end of the constructor must come after the sections; connecting
    // last also keeps the starting values from triggering clearFound().
    Form::Builder form(this);
    form.section(QStringLiteral("Fattura"),
                 {
                     {"Numero Fattura", "Text1", Kind::Line, {}, {}, true},
                     {"Anno", "Text2", Kind::Line, QString::number(m_year), {}, true},
                 },
                 2);
    form.section(QStringLiteral("Dati fattura"),
                 {
                     {"Cliente", "Text3", Kind::ReadOnly},
                     {"Data Fattura", "Text4", Kind::ReadOnly},
                     {"Totale Complessivo", "Text5", Kind::ReadOnly},
                     {"Già stornato", "Text6", Kind::ReadOnly},
                 },
                 2);
    form.section(QStringLiteral("Importi da stornare"),
                 {
                     {"Importo Visita", "Text7", Kind::Line, "0"},
                     {"Importo Vaccini", "Text8", Kind::Line, "0"},
                     {"Importo Chirurgia", "Text9", Kind::Line, "0"},
                     {"Prestazioni Mediche", "Text10", Kind::Line, "0"},
                     {"Esami di Laboratorio", "Text11", Kind::Line, "0"},
                     {"Importo terapia", "Text12", Kind::Line, "0"},
                     {"Data Nota", "Text13", Kind::Line, Form::Today, {}, true},
                     {"Causale", "Text14", Kind::Line, {}, {}, true},
                 },
                 2);
    form.section(QStringLiteral("Dati Calcolati della Nota"),
                 {
                     {"Totale Imponibile", "Text15", Kind::ReadOnly},
                     {"IVA", "Text16", Kind::ReadOnly},
                     {"Empav 2%", "Text17", Kind::ReadOnly},
                     {"Ritenuta d'acconto", "Text18", Kind::ReadOnly},
                     {"Imposta di bollo", "Text19", Kind::ReadOnly},
                     {"Totale stornato", "Text20", Kind::ReadOnly},
                 },
                 2);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Cerca")), &QPushButton::clicked,
            this, &NotaDiCredito::lookUp);
    connect(form.button(QStringLiteral("Command4"), QStringLiteral("Calcola")),
            &QPushButton::clicked, this, &NotaDiCredito::calculate);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &NotaDiCredito::save);
    connect(form.button(QStringLiteral("Command5"), QStringLiteral("Stampa")),
            &QPushButton::clicked, this, &NotaDiCredito::print);
    connect(form.button(QStringLiteral("Command6"), QStringLiteral("File XML")),
            &QPushButton::clicked, this, &NotaDiCredito::writeFile);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    // No more reason than the printed page holds.
    box("Text14")->setMaxLength(CreditNotes::ReasonLength);
    // Another number or year is another invoice: what was found no longer stands for it.
    for (const char *name : {"Text1", "Text2"})
        connect(box(name), &QLineEdit::textChanged, this, &NotaDiCredito::clearFound);
}

// `name` must be one of those given to the form in the constructor. They are plain ASCII, so
// fromLatin1() carries them over unchanged.
QLineEdit *NotaDiCredito::box(const char *name) const
{
    return control<QLineEdit>(QString::fromLatin1(name));
}

// Forgets the invoice and the saved note together, so that neither "Salva" nor "Stampa" can act on
// an invoice that the number and year no longer name. m_already may keep its old values: it is
// read only while m_invoice is set, and lookUp() sets the two together.
void NotaDiCredito::clearFound()
{
    m_invoice.reset();
    m_saved.reset();
    // Text1 and Text2 are not in this list; clearing them here would fire textChanged and call
    // this method again.
    for (const char *name : ShownBoxes)
        box(name)->clear();
}

// Clears first and sets m_invoice last, after the reads have succeeded. A return on the way
// therefore leaves the screen with no invoice found, never with the previous one.
void NotaDiCredito::lookUp()
{
    clearFound();
    const std::optional<qint64> number = InvoiceByNumber::typedNumber(box("Text1"));
    if (!number)
        return;
    const std::optional<int> year = typedYear(box("Text2"));
    if (!year)
        return;
    const Connection db;
    bool failed = false;
    const std::optional<Invoice> invoice = Invoices::fetch(db, *number, *year, &failed);
    // Comes before the test for an empty result, so a failed read is not announced as an invoice
    // that does not exist.
    if (failed)
        return;
    if (!invoice) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        box("Text1")->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without the amounts credited earlier, what is left of each fee cannot be worked out, so an
    // empty result ends the search.
    const std::optional<CreditNotes::Fees> already =
        CreditNotes::credited(db, invoice->year, invoice->number);
    if (!already)
        return;
    const std::optional<Client> client = Clients::byCode(db, invoice->clientCode, &failed);
    if (failed)
        return;
    // trimmed() drops the blank left over when the surname or the first name is empty. An invoice
    // whose client is not found shows the bare client code instead.
    box("Text3")->setText(
        client ? (Surname::fromStorage(client->surname) + QLatin1Char(' ') + client->firstName)
                     .trimmed()
               : invoice->clientCode);
    box("Text4")->setText(invoice->date);
    box("Text5")->setText(Money::text(invoice->total));
    // Adds up the fees already credited: 10 and 5.5, with the others at 0, give 15.5.
    double creditedSum = 0;
    for (double fee : *already)
        creditedSum += fee;
    box("Text6")->setText(Money::format(creditedSum, 2));
    // What is left of each fee, to credit it all unless the user types less.
    const CreditNotes::Fees invoiced = CreditNotes::feesOf(*invoice);
    // The same index stands for the same fee in FeeBoxes, `invoiced` and `*already`. A fee
    // invoiced at 50 with 20 credited offers 30; one credited in full offers 0, and max() keeps
    // the difference from going below 0.
    for (int i = 0; i < CreditNotes::FeeCount; ++i)
        box(FeeBoxes[i])->setText(Money::format(std::max(0.0, invoiced[i] - (*already)[i]), 2));
    // From here on calculate() and save() accept the invoice.
    m_invoice = invoice;
    m_already = *already;
    // An invoice in another state keeps its figures on screen, and the user learns of the refusal
    // now instead of after filling in the note.
    if (invoice->state != Invoices::Issued)
        Messages::error(CreditNotes::refusal(*invoice, *already, invoiced));
}

// Reads the fee boxes in screen order and stops at the first that is not a number, naming that fee
// and selecting its text; no partly filled array is returned. Being a number is the one thing
// checked here: the amounts go on to figures() and store() as typed.
std::optional<CreditNotes::Fees> NotaDiCredito::typedFees()
{
    CreditNotes::Fees fees{};
    for (int i = 0; i < CreditNotes::FeeCount; ++i) {
        QLineEdit *fee = box(FeeBoxes[i]);
        const std::optional<double> value = Money::parse(fee->text());
        if (!value) {
            Messages::error(CreditNotes::feeNames()[i] +
                            QStringLiteral(" non valido: scrivere un numero, per esempio 12,50"));
            fee->setFocus(Qt::OtherFocusReason);
            fee->selectAll();
            Messages::beep();
            return std::nullopt;
        }
        fees[i] = *value;
    }
    return fees;
}

// Works out the note's amounts and shows them, storing nothing, so it can be repeated after each
// change to the fees. save() calls it too.
void NotaDiCredito::calculate()
{
    if (!m_invoice) {
        Messages::error(QStringLiteral("Cercare prima la fattura con il pulsante Cerca"));
        box("Text1")->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::optional<CreditNotes::Fees> fees = typedFees();
    if (!fees)
        return;
    const Invoice note = CreditNotes::figures(*m_invoice, *fees, m_already);
    const bool flat = FlatRate::applies(note);
    box("Text15")->setText(Money::format(note.taxable.value_or(0), 2));
    // Under the flat-rate regime the box carries the regime's wording with 0,00 in place of a
    // computed IVA.
    box("Text16")->setText(flat ? FlatRate::RegimeWords + QStringLiteral(": 0,00")
                                : Money::format(note.vat.value_or(0), 2));
    box("Text17")->setText(Money::format(note.enpav.value_or(0), 2));
    // An absent withholding or stamp duty leaves its box empty, which the user can tell from an
    // amount of zero. The other figures fall back to 0.
    box("Text18")->setText(note.withholding ? Money::format(*note.withholding, 2) : QString());
    box("Text19")->setText(note.stamp ? Money::format(*note.stamp, 2) : QString());
    box("Text20")->setText(Money::format(note.total.value_or(0), 2));
}

// Goes from the cheap checks to the store: already saved, invoice found, date and reason filled
// in, fees readable. Each failure returns with the form as typed, so the user can correct it and
// press "Salva" again.
void NotaDiCredito::save()
{
    // Keeps a second press of "Salva" from storing the same note twice. "Cerca" lifts the block
    // through clearFound() and reads the credited amounts afresh.
    if (m_saved) {
        Messages::notice(QStringLiteral("Nota di credito N° %1/%2 già registrata: per stornare "
                                        "altro della fattura premere Cerca")
                             .arg(m_saved->figures.number)
                             .arg(m_saved->figures.year));
        return;
    }
    if (!m_invoice) {
        Messages::error(QStringLiteral("Cercare prima la fattura con il pulsante Cerca"));
        box("Text1")->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!Validation::require({{box("Text13"), QStringLiteral("Inserire Data Nota")},
                              {box("Text14"), QStringLiteral("Inserire Causale")}},
                             Validation::Beep::Yes))
        return;
    const std::optional<CreditNotes::Fees> fees = typedFees();
    if (!fees)
        return;
    // Brings the shown amounts in line with the fees about to be stored, in case one was edited
    // after the last "Calcola". The boxes have just passed typedFees(), so reading them again
    // raises no second message. store() receives the fees, not these figures.
    calculate();
    const Connection db;
    // Two years are passed: m_year for the note's own number and the invoice's year to identify
    // the invoice. On a screen opened in 2025, crediting invoice 12 of 2024 passes 2025, 12 and
    // 2024.
    const CreditNotes::Stored stored =
        CreditNotes::store(db, m_year, m_invoice->number, m_invoice->year, *fees,
                           box("Text13")->text().trimmed(), box("Text14")->text());
    if (!stored.refusal.isEmpty()) {
        Messages::error(stored.refusal);
        Messages::beep();
        return;
    }
    // No refusal and no number either: there is no note to read back or confirm.
    if (stored.number == 0)
        return;
    bool failed = false;
    m_saved = CreditNotes::fetch(db, stored.number, m_year, &failed);
    Messages::confirmation(QStringLiteral("Nota di credito N° %1/%2 della fattura N° %3/%4 "
                                          "registrata")
                               .arg(stored.number)
                               .arg(m_year)
                               .arg(m_invoice->number)
                               .arg(m_invoice->year));
}

// Prints from m_saved and not from the boxes, so fees or a reason edited after saving do not reach
// the page.
void NotaDiCredito::print()
{
    if (!m_saved) {
        Messages::error(QStringLiteral("Salvare prima la nota di credito"));
        return;
    }
    printNote(*m_saved);
}

// Hands over just the number and year of the saved note, so later edits in the boxes play no part
// here either.
void NotaDiCredito::writeFile()
{
    if (!m_saved) {
        Messages::error(QStringLiteral("Salvare prima la nota di credito"));
        return;
    }
    const ElectronicInvoice::Outcome outcome =
        CreditNoteFile::generate(m_saved->figures.number, m_saved->figures.year);
    // An empty path is the sign that no file was written; `problems` then gives the reasons, shown
    // one to a line.
    if (outcome.path.isEmpty()) {
        Messages::error(QStringLiteral("Nota di credito elettronica non generata:\n\n- ") +
                        outcome.problems.join(QStringLiteral("\n- ")));
        return;
    }
    Messages::notice(QStringLiteral("Nota di credito elettronica scritta nel file\n%1\n\nFirma "
                                    "e invio non sono fatti dal programma: caricare il file sul "
                                    "portale Fatture e Corrispettivi o consegnarlo "
                                    "all'intermediario.")
                         .arg(outcome.path));
}

// The list starts empty, as nothing is read until the user presses the search button.
ElencoNoteDiCredito::ElencoNoteDiCredito()
    : Screen(QStringLiteral("ElencoNoteDiCredito"), QStringLiteral("Elenco note di credito"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Note di credito"),
                 {{"Anno", "Text1", Kind::Line, QString::number(Clock::currentYear()), {}, true}},
                 1);
    auto *notes = new QGroupBox(QStringLiteral("Elenco note di credito"));
    auto *notesLayout = new QVBoxLayout(notes);
    m_list = new ResultList(QStringLiteral("ListView1"));
    m_list->setColumns({
        {QStringLiteral("Numero"), 1200},
        {QStringLiteral("Data"), 1400},
        {QStringLiteral("Fattura"), 1600},
        {QStringLiteral("Codice Cliente"), 1600},
        {QStringLiteral("Totale stornato"), 1800},
        {QStringLiteral("Causale"), 3600},
    });
    // A twip is 1/1440 of an inch, so 2000 are about 1.39 inches, or 133 pixels at 96 dpi.
    m_list->setMinimumHeight(ResultList::twipsToPixels(2000, m_list));
    notesLayout->addWidget(m_list);
    form.add(notes);
    m_yearBox = control<QLineEdit>(QStringLiteral("Text1"));
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Ricerca…")),
            &QPushButton::clicked, this, &ElencoNoteDiCredito::search);
    // A double click on a note prints it again, as "Stampa" does.
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Stampa"), Form::Role::Detail),
            &QPushButton::clicked, this, &ElencoNoteDiCredito::printSelected);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
}

// Replaces the list only after a successful read. A mistyped year or a failed read leaves the
// earlier rows in place, still matched by m_shownYear.
void ElencoNoteDiCredito::search()
{
    const std::optional<int> year = typedYear(m_yearBox);
    if (!year)
        return;
    const Connection db;
    bool failed = false;
    const QList<CreditNote> notes = CreditNotes::ofYear(db, *year, &failed);
    if (failed)
        return;
    // Kept apart from the year box, which can be edited without searching again. With the notes of
    // 2024 listed and 2025 typed, printSelected() must still look for a note of 2024.
    m_shownYear = *year;
    std::vector<QStringList> rows;
    // The number has to stay in the first column, because printSelected() takes it from column 0.
    for (const CreditNote &note : notes)
        rows.push_back({QString::number(note.figures.number), note.figures.date,
                        QStringLiteral("%1/%2").arg(note.invoiceNumber).arg(note.invoiceYear),
                        note.figures.clientCode, Money::text(note.figures.total), note.reason});
    if (m_list->showRows(std::move(rows)) == 0)
        Messages::notice(QStringLiteral("Nessuna nota di credito nell'anno %1").arg(*year));
}

// Uses the list only to identify the note, by number and m_shownYear, and fetches it again, since
// the columns do not hold all that the page needs.
void ElencoNoteDiCredito::printSelected()
{
    const int row = m_list->selectedRow();
    if (row < 0) {
        Messages::error(QStringLiteral("Selezionare nell'elenco la nota di credito da stampare"));
        return;
    }
    const Connection db;
    bool failed = false;
    const std::optional<CreditNote> note =
        CreditNotes::fetch(db, m_list->text(row, 0).toLongLong(), m_shownYear, &failed);
    if (failed)
        return;
    // The read worked but the note is no longer stored under that number and year: the user is
    // told, and nothing prints.
    if (!note) {
        Messages::notice(QStringLiteral("Nessuna nota di credito N° %1/%2")
                             .arg(m_list->text(row, 0))
                             .arg(m_shownYear));
        return;
    }
    printNote(*note);
}
