/*
 * Lays out and prints a credit note on one page. rows() decides which lines appear and where,
 * values() gives the texts by key, and print() joins the two while it sends the rows to the page.
 * A value row and its text meet through the key alone, so a key changed in one of the two
 * functions must change in the other. The amounts are taken from note.figures as they stand, with
 * no sum done here.
 */
#include "invoicing/CreditNotePrint.h"

#include "core/Money.h"
#include "core/Surname.h"
#include "core/stores/FlatRate.h"
#include "core/stores/Invoices.h"
#include "printing/Letterhead.h"
#include "printing/Page.h"
#include "printing/Printing.h"

#include <memory>

namespace CreditNotePrint {

namespace {

using Layout::Bold;
using Layout::Italic;
using Layout::Regular;
using Layout::Row;

// Pads a label to 26 characters, so that in the fixed-width font the amounts start in one column:
// "Importo visita" has 14 characters and gets 12 spaces. A label longer than 26 would not be cut
// and would push its amount to the right.
QString caption(const char *label)
{
    return QString::fromUtf8(label).leftJustified(26, QLatin1Char(' '));
}

// The reason's lines after "Causale: ", as many as it needs: broken at spaces, a word longer
// than a line broken where the line ends. The page is printed in a fixed-width font.
constexpr int ReasonWidth = 66;
// Centimetres between two lines of the reason. rows() uses it both to place those lines and to
// move down what follows, so the two stay in step.
constexpr double ReasonLineHeight = 0.5;

// The list has at least one line, even for an empty reason. rows() counts on this when it shifts
// the rest by the number of lines less one, which must not go below zero.
QStringList reasonLines(const QString &reason)
{
    QStringList lines;
    for (const QString &paragraph : reason.split(QLatin1Char('\n'))) {
        QString words = paragraph.simplified();
        while (words.size() > ReasonWidth) {
            // The search goes backwards from index 66, one past the last column, so a line of
            // exactly 66 characters followed by a space is kept whole. With no space found the
            // result is -1, and the word is cut at 66.
            qsizetype cut = words.lastIndexOf(QLatin1Char(' '), ReasonWidth);
            if (cut <= 0)
                cut = ReasonWidth;
            lines << words.left(cut);
            words = words.mid(cut).trimmed();
        }
        // A blank paragraph is dropped, except when it comes first: then it gives the empty line
        // that keeps the list from being empty.
        if (!words.isEmpty() || lines.isEmpty())
            lines << words;
    }
    return lines;
}

} // namespace

QList<Row> rows(const CreditNote &note)
{
    using Layout::value;
    // The credited amounts have the same type as an invoice's, so the flat-rate test made for
    // invoices works on them too.
    const Invoice &f = note.figures;
    const bool flat = FlatRate::applies(f);
    QList<Row> rows{Layout::letterhead(0.5, 0, 12, Bold | Italic, 1)};
    for (int line = 2; line <= 4; ++line)
        rows.append(Layout::following(Layout::letterhead(0.5, 0, 12, Bold | Italic, line)));
    rows += {
        value(10, 0.5, 12, Regular, InvoicePrint::placeOfIssue() + QStringLiteral("  "),
              QStringLiteral("date")),
        Layout::wrapped(
            value(10, 1.0, 12, Regular, QStringLiteral("Cognome  "), QStringLiteral("surname"))),
        Layout::wrapped(
            value(10, 1.5, 12, Regular, QStringLiteral("Nome  "), QStringLiteral("name"))),
        value(10, 2.0, 12, Regular, QStringLiteral("Indirizzo  "), QStringLiteral("address")),
        value(10, 2.5, 12, Regular, QStringLiteral("Città "), QStringLiteral("city")),
        value(10, 3.0, 12, Regular, QStringLiteral("C.F.  "), QStringLiteral("taxCode")),
        value(10, 3.5, 12, Regular, QStringLiteral("P.I.V.A.  "), QStringLiteral("vatNumber")),
        Layout::text(0.5, 4.5, 12, Bold, CreditNotes::title(note)),
        value(0.5, 5.2, 12, Regular, QString(), QStringLiteral("invoice")),
    };
    // The first line stands at 5.7 after "Causale: "; the others begin with 9 spaces, the length
    // of that caption, so the text lines up below it.
    const QStringList reason = reasonLines(note.reason);
    for (qsizetype k = 0; k < reason.size(); ++k)
        rows.append(Layout::text(
            0.5, 5.7 + ReasonLineHeight * static_cast<double>(k), 12, Regular,
            (k == 0 ? QStringLiteral("Causale: ") : QString(9, QLatin1Char(' '))) + reason[k]));
    // What follows goes down by the reason's lines beyond the first.
    QList<Row> rest;
    // One amount line. The label is padded by caption(), and the key must be one that values()
    // fills.
    struct Amount
    {
        const char *label;
        const char *key;
        int style;
    };
    // The order of this list is the order on the page. The lines that depend on the note are added
    // after these, and the total must stay last.
    QList<Amount> shown = {
        {"Importo vaccini", "vaccines", Regular},  {"Importo visita", "visit", Regular},
        {"Importo chirurgia", "surgery", Regular}, {"Prestazioni mediche", "medical", Regular},
        {"Importo Terapia", "therapy", Regular},   {"Esami di Laboratorio", "laboratory", Regular},
        {"Totale Imponibile", "taxable", Regular}, {"Enpav 2%", "enpav", Regular},
    };
    // Under the flat rate the label names no percentage, as values() prints zero there. Otherwise
    // the old rate has its fixed label, and another rate is written in place of "%1" in the loop
    // below.
    if (flat)
        shown.append({"IVA", "vat", Regular});
    else
        shown.append({f.vatRate == Invoices::OldVatRate ? "Iva 20%" : "IVA %1%", "vat", Regular});
    if (f.withholding)
        shown.append(
            {flat ? "Ritenuta d'acconto" : "Ritenuta d'acconto 20%", "withholding", Regular});
    // The stamp is tested for being set, not for its amount. It has a line among the amounts just
    // when the client is charged for it.
    if (f.stamp && f.stampCharged)
        shown.append({"Imposta di bollo", "stamp", Regular});
    shown.append({"Totale stornato", "total", Bold});
    bool first = true;
    for (const Amount &amount : shown) {
        // The padding comes before the rate is put in. A rate of two digits is as long as "%1", so
        // the label keeps its 26 characters; one digit would leave 25 and move the amount one
        // column to the left.
        QString label = caption(amount.label);
        if (label.contains(QLatin1String("%1")))
            label = label.arg(f.vatRate);
        const Row row = value(0.5, 7.0, 12, amount.style, label, QString::fromLatin1(amount.key));
        rest.append(first ? row : Layout::following(row));
        first = false;
    }
    if (flat) {
        QStringList lines = FlatRate::wrapped(FlatRate::NoVatWording, 90) +
                            FlatRate::wrapped(FlatRate::NoWithholdingWording, 90);
        // Unlike the amount line, this wording appears whenever a stamp is set, and says whether
        // the client or the studio bears it.
        if (f.stamp)
            lines << QStringLiteral("Imposta di bollo %1 %2")
                         .arg(InvoicePrint::twoDecimals(*f.stamp),
                              f.stampCharged ? QStringLiteral("a carico del cliente")
                                             : QStringLiteral("a carico dello studio"));
        // Starting again makes the first of these lines a row with its own place at 14.5, instead
        // of one that follows the total.
        first = true;
        for (const QString &line : lines) {
            const Row row = Layout::text(0.5, 14.5, 10, Regular, line);
            rest.append(first ? row : Layout::following(row));
            first = false;
        }
    }
    // A reason of one line moves nothing. With three lines, at 5.7, 6.2 and 6.7, the shift is 0.5
    // × 2 = 1.0, so the amounts start at 8.0 instead of 7.0 and the flat-rate wording at 15.5
    // instead of 14.5.
    return rows + Layout::shifted(rest, ReasonLineHeight * static_cast<double>(reason.size() - 1));
}

QHash<QString, QString> values(const CreditNote &note, const InvoiceClient &client)
{
    // Entries may outnumber the rows: the stamp, for one, is here even when rows() gives it no
    // line, and is then never asked for. Under the flat rate the VAT and the withholding are zero
    // whatever the figures hold.
    const Invoice &f = note.figures;
    const bool flat = FlatRate::applies(f);
    return {
        {QStringLiteral("date"), f.date},
        {QStringLiteral("surname"), Surname::fromStorage(client.surname)},
        {QStringLiteral("name"), client.name},
        {QStringLiteral("address"), client.address},
        {QStringLiteral("city"), client.city},
        {QStringLiteral("taxCode"), client.taxCode},
        {QStringLiteral("vatNumber"), client.vatNumber},
        {QStringLiteral("invoice"), QStringLiteral("A storno della Fattura N° %1/%2 del %3")
                                        .arg(note.invoiceNumber)
                                        .arg(note.invoiceYear)
                                        .arg(note.invoiceDate)},
        {QStringLiteral("vaccines"), Money::text(f.vaccines)},
        {QStringLiteral("visit"), Money::text(f.visit)},
        {QStringLiteral("surgery"), Money::text(f.surgery)},
        {QStringLiteral("medical"), Money::text(f.medical)},
        {QStringLiteral("therapy"), Money::text(f.therapy)},
        {QStringLiteral("laboratory"), Money::text(f.laboratory)},
        {QStringLiteral("taxable"), Money::text(f.taxable)},
        {QStringLiteral("enpav"), Money::text(f.enpav)},
        {QStringLiteral("vat"), flat ? InvoicePrint::twoDecimals(0) : Money::text(f.vat)},
        {QStringLiteral("withholding"),
         flat ? InvoicePrint::twoDecimals(0) : Money::text(f.withholding)},
        {QStringLiteral("stamp"), f.stamp ? InvoicePrint::twoDecimals(*f.stamp) : QString()},
        {QStringLiteral("total"), Money::text(f.total)},
    };
}

bool print(const CreditNote &note, const InvoiceClient &client)
{
    // The letterhead is settled before the page is opened, so that without one no print job is
    // begun.
    const std::optional<Letterhead::Lines> letterhead = Letterhead::forInvoice();
    if (!letterhead)
        return false;
    const std::unique_ptr<Page> page = Printing::openPage(
        QStringLiteral("Nota di credito %1-%2").arg(note.figures.number).arg(note.figures.year));
    if (!page)
        return false;
    page->setFontName(QStringLiteral("Courier New"));
    page->setFontSize(12);
    page->setPaperA4();
    page->setUnit(Page::Unit::Centimetres);
    const QHash<QString, QString> shown = values(note, client);
    QList<Row> printed = rows(note);
    // The notice is added here and not in rows(), because it depends on the letterhead and not on
    // the note.
    if (letterhead->sample)
        printed.append(Layout::sampleNotice());
    // The text of a value row is its key in the hash. A key that is not there gives an empty
    // string, so a wrong key shows as a caption with nothing after it.
    Layout::print(*page, printed, letterhead->lines,
                  [&shown](const Row &row) { return shown.value(row.text); });
    page->setBold(false);
    page->setItalic(false);
    return page->endDocument();
}

} // namespace CreditNotePrint
