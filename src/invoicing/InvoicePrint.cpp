/*
 * Lays an invoice out as a list of rows and prints it in two copies, one above the other. Value
 * rows hold a position, a caption and a key, while the texts sit apart in a hash built by
 * values(); print() joins the two when Layout asks for a row's text. The standard rows and texts
 * are built first, and showFlatRate() then changes both for a flat-rate invoice. Only issued and
 * cancelled invoices are printed, and only when a letterhead and a page can be had.
 */
#include "invoicing/InvoicePrint.h"

#include "core/Money.h"
#include "core/Surname.h"
#include "core/stores/Clients.h"
#include "core/stores/FlatRate.h"
#include "core/stores/Invoices.h"
#include "core/tax/ElectronicInvoice.h"
#include "core/tax/StudioData.h"
#include "printing/Layout.h"
#include "printing/Letterhead.h"
#include "printing/Page.h"
#include "printing/Printing.h"

#include <QHash>

#include <memory>

namespace InvoicePrint {

namespace {

using Layout::Bold;
using Layout::Italic;
using Layout::Regular;
using Layout::Row;

// Counted in characters. The longest caption, "Ritenuta d'acconto 20%", takes 22, so at least four
// spaces part a caption from its amount.
constexpr int AmountLabelWidth = 26;
// The upper letterhead stands half a twip from the left edge.
constexpr double UpperLetterheadX = 0.5 / 1440 * 2.54;

// A caption longer than the width is not cut; it would push its amount out of the column.
QString amountCaption(const char *label)
{
    return QString::fromUtf8(label).leftJustified(AmountLabelWidth, QLatin1Char(' '));
}

// The four letterhead lines one below the other, the first at (x, y).
QList<Row> letterheadLines(double x, double y, int style)
{
    // Only the first line is given y. The others pass 0 and get their place from
    // Layout::following().
    QList<Row> rows{Layout::letterhead(x, y, 12, style, 1)};
    for (int line = 2; line <= 4; ++line)
        rows.append(Layout::following(Layout::letterhead(x, 0, 12, style, line)));
    return rows;
}

// The client's block and the number line of the upper copy. A name too long for the page goes
// on below, at the column of the name.
QList<Row> clientAndNumber(const QString &numberLabel, const QString &place)
{
    using Layout::value;
    using Layout::wrapped;
    // Each row has its own y, so the order here does not set the order on paper: the number and
    // the payment come last in the list but print at the top, at y 0.
    return {
        value(10, 0.5, 12, Regular, place + QStringLiteral("  "), QStringLiteral("date")),
        wrapped(
            value(10, 1.0, 12, Regular, QStringLiteral("Cognome  "), QStringLiteral("surname"))),
        wrapped(value(10, 1.5, 12, Regular, QStringLiteral("Nome  "), QStringLiteral("name"))),
        value(10, 2.0, 12, Regular, QStringLiteral("Indirizzo  "), QStringLiteral("address")),
        value(10, 2.5, 12, Regular, QStringLiteral("Città "), QStringLiteral("city")),
        value(10, 3.0, 12, Regular, QStringLiteral("C.F.  "), QStringLiteral("taxCode")),
        value(10, 3.5, 12, Regular, QStringLiteral("P.I.V.A.  "), QStringLiteral("vatNumber")),
        value(10, 0, 12, Bold, numberLabel, QStringLiteral("number")),
        value(14.5, 0, 12, Regular, QStringLiteral("Pagamento   "), QStringLiteral("payment")),
    };
}

// The amounts of the upper copy, one line below the other from y = 7.
// The IVA row names the invoice's own rate: "IVA 22%" on an invoice computed at 22%, "IVA 21%"
// at 21%.
QList<Row> amounts(bool cancelled, int vatRate)
{
    struct Amount
    {
        const char *label;
        // Has to be a key that values() fills. The lookup in print() gives an empty text for an
        // unknown key, so a misspelt one prints a caption with no amount.
        const char *key;
        int style;
    };
    QList<Amount> shown = {
        {"Importo vaccini", "vaccines", Regular},  {"Importo visita", "visit", Regular},
        {"Importo chirurgia", "surgery", Regular}, {"Prestazioni mediche", "medical", Regular},
        {"Importo Terapia", "therapy", Regular},
    };
    // The cancelled form has always left the laboratory row out.
    if (!cancelled)
        shown.append({"Esami di Laboratorio", "laboratory", Regular});
    // Added after the laboratory row, so that this row, when present, still stands among the fees
    // and above the taxable amount.
    shown += QList<Amount>{
        {"Totale Imponibile", "taxable", Regular},
        {"Enpav 2%", "enpav", Regular},
        {vatRate == Invoices::OldVatRate ? "Iva 20%" : "IVA %1%", "vat", Regular},
        {"Ritenuta d'acconto 20%", "withholding", Regular},
        {"Totale", "total", Bold},
    };
    QList<Row> rows;
    for (const Amount &amount : shown) {
        // Padding comes before the rate is put in. "%1" and a rate such as 22 both take two
        // characters, so the caption keeps its 26 and the amount stays in its column.
        QString caption = amountCaption(amount.label);
        if (caption.contains(QLatin1String("%1")))
            caption = caption.arg(vatRate);
        Row row =
            Layout::value(0.5, 7.0, 12, amount.style, caption, QString::fromLatin1(amount.key));
        // Only the first row keeps y 7.0; each later one is placed below the row before it, so
        // leaving a row out closes the gap.
        rows.append(rows.isEmpty() ? row : Layout::following(row));
    }
    return rows;
}

const QStringList ConsentLines = {
    QStringLiteral("Il sottoscritto concede la propria"),
    QStringLiteral("autorizzazione al trattamento dei dati"),
    QStringLiteral("contenuti nella presente fattura,"),
    QStringLiteral("riservandosi di esercitare tutti i diritti"),
    QStringLiteral("di cui agli artt. 15-22 del Reg. UE 2016/679"),
    QStringLiteral("e al D.lgs 196/2003 (mod. D.lgs 101/2018),"),
    QStringLiteral("e quindi di conoscere, cancellare,"),
    QStringLiteral("rettificare e aggiornare i dati contenuti"),
    QStringLiteral("nonchè opporsi al loro utilizzo."),
};

// The page: the upper copy, a dashed cut line, and the lower copy 13 cm further down (its
// amounts 11 cm further) with the consent and the signature line. The letterhead is bold only
// on an issued invoice; a cancelled one is crossed out.
QList<Row> pageRows(bool cancelled, const QString &numberLabel, int vatRate)
{
    const int letterheadStyle = cancelled ? Italic : Bold | Italic;
    const QString place = placeOfIssue();
    QList<Row> rows = letterheadLines(UpperLetterheadX, 0, letterheadStyle);
    rows += clientAndNumber(numberLabel, place);
    rows += amounts(cancelled, vatRate);
    rows.append(Layout::text(0.5, 12.2, 17, Regular, QString(67, QLatin1Char('-'))));
    rows += letterheadLines(0.5, 13.0, letterheadStyle);
    // The shift is added to each row's own y: the number line goes from 0 to 13.0 and the date
    // from 0.5 to 13.5.
    rows += Layout::shifted(clientAndNumber(numberLabel, place), 13.0);
    // The amounts start at 7.0, so 11.0 more puts them at 18.0, level with the first line of the
    // consent on their right.
    rows += Layout::shifted(amounts(cancelled, vatRate), 11.0);
    if (cancelled)
        rows += Layout::cross(0.5, 0, 20, 25);
    for (const QString &line : ConsentLines) {
        const Row row = Layout::text(10, 18.0, 10, Regular, line);
        // The first line is recognised by its text. A later line with the same words would also be
        // set at 18.0, on top of the first, so the lines have to differ from it.
        rows.append(line == ConsentLines.first() ? row : Layout::following(row));
    }
    // The leading spaces move the caption to the right of the column where the consent starts.
    rows.append(Layout::text(10, 22.0, 10, Regular,
                             QString(23, QLatin1Char(' ')) + QStringLiteral("Firma del Cliente")));
    return rows;
}

// What the value rows print, by key.
QHash<QString, QString> values(const Invoice &invoice, const InvoiceClient &client)
{
    // One hash serves both copies, whose rows use the same keys. It is filled in full whatever the
    // form: the laboratory amount is there for a cancelled invoice too, though no row asks for it.
    return {
        {QStringLiteral("date"), invoice.date},
        {QStringLiteral("surname"), Surname::fromStorage(client.surname)},
        {QStringLiteral("name"), client.name},
        {QStringLiteral("address"), client.address},
        {QStringLiteral("city"), client.city},
        {QStringLiteral("taxCode"), client.taxCode},
        {QStringLiteral("vatNumber"), client.vatNumber},
        {QStringLiteral("number"), ElectronicInvoice::numberText(invoice)},
        {QStringLiteral("payment"), invoice.paymentType},
        {QStringLiteral("vaccines"), Money::text(invoice.vaccines)},
        {QStringLiteral("visit"), Money::text(invoice.visit)},
        {QStringLiteral("surgery"), Money::text(invoice.surgery)},
        {QStringLiteral("medical"), Money::text(invoice.medical)},
        {QStringLiteral("therapy"), Money::text(invoice.therapy)},
        {QStringLiteral("laboratory"), Money::text(invoice.laboratory)},
        {QStringLiteral("taxable"), Money::text(invoice.taxable)},
        {QStringLiteral("enpav"), Money::text(invoice.enpav)},
        {QStringLiteral("vat"), Money::text(invoice.vat)},
        {QStringLiteral("withholding"), Money::text(invoice.withholding)},
        {QStringLiteral("total"), Money::text(invoice.total)},
    };
}

// What a flat-rate invoice adds, beside the amounts of each copy in small print: the wording
// (no IVA, no withholding), the stamp duty and, on the copy the studio keeps, that the stamp
// was put on the original.
QList<Row> flatRateRows(const Invoice &invoice)
{
    // In characters. At size 10 Courier New takes 6 points for each, so 46 come to 276 points,
    // about 9.7 cm, and a line starting at 10 cm ends before 20 cm.
    constexpr int Width = 46;
    QStringList lines = FlatRate::wrapped(FlatRate::NoVatWording, Width) +
                        FlatRate::wrapped(FlatRate::NoWithholdingWording, Width);
    QStringList kept;
    // Without a stamp both the duty line and the note about the original are left out, and the two
    // copies get the same wording.
    if (invoice.stamp) {
        lines += FlatRate::wrapped(QStringLiteral("Imposta di bollo %1 %2")
                                       .arg(twoDecimals(*invoice.stamp),
                                            invoice.stampCharged
                                                ? QStringLiteral("a carico del cliente, nel totale")
                                                : QStringLiteral("a carico dello studio")),
                                   Width);
        kept << FlatRate::StampOnOriginal;
    }
    QList<Row> rows;
    const auto block = [&rows](const QStringList &text, double top) {
        for (const QString &line : text) {
            const Row row = Layout::text(10, top, 10, Regular, line);
            rows.append(line == text.first() ? row : Layout::following(row));
        }
    };
    block(lines, 7.0);
    // The lower block starts at 22.6 to clear the signature caption at 22.0. It alone carries the
    // lines in kept, as the lower copy is the one the studio keeps.
    block(lines + kept, 22.6);
    return rows;
}

} // namespace

QString placeOfIssue()
{
    // Trimmed first, so a town made only of spaces also falls back to "Roma".
    const QString town = Studio::load().town.trimmed();
    return town.isEmpty() ? QStringLiteral("Roma") : town;
}

// Works on the finished results of pageRows() and values(), so it has to be called after both and
// before printing. The list holds both copies, so one pass changes the captions of each.
void showFlatRate(const Invoice &invoice, QList<Layout::Row> *rows, QHash<QString, QString> *shown)
{
    // No IVA and no withholding: both rows say 0,00 under a caption without a rate.
    for (Row &row : *rows) {
        // Only in value rows is the text a key; elsewhere it is the wording to print and must not
        // be compared with one.
        if (row.content != Layout::Content::Value)
            continue;
        if (row.text == QLatin1String("vat"))
            row.caption = amountCaption("IVA");
        else if (row.text == QLatin1String("withholding"))
            row.caption = amountCaption("Ritenuta d'acconto");
    }
    // Inserting under an existing key replaces its text, so these zeros take the place of the
    // amounts that values() put there.
    shown->insert(QStringLiteral("vat"), twoDecimals(0));
    shown->insert(QStringLiteral("withholding"), twoDecimals(0));
    *rows += flatRateRows(invoice);
}

// Gives a decimal comma and no thousands separator: 2 becomes "2,00" and 1234.5 becomes "1234,50".
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// An empty result can mean an unknown code or a failed search; the caller has to look at failed to
// tell them apart.
std::optional<InvoiceClient> fetchClient(const Connection &db, const QString &clientCode,
                                         bool *failed)
{
    const std::optional<Client> client = Clients::byCode(db, clientCode, failed);
    if (!client)
        return std::nullopt;
    // Filled by position, so the order has to follow the fields of InvoiceClient. A change there
    // could print one text under another's caption without a compile error.
    return InvoiceClient{client->surname, client->firstName, client->address,
                         client->city,    client->taxCode,   client->vatNumber};
}

bool print(const Invoice &invoice, const InvoiceClient &client, const QString &cancelledLabel)
{
    const bool cancelled = invoice.state == Invoices::Cancelled;
    if (!cancelled && invoice.state != Invoices::Issued)
        return false;
    // Fetched before the page is opened, so that without a letterhead no document is started.
    const std::optional<Letterhead::Lines> letterhead = Letterhead::forInvoice();
    if (!letterhead)
        return false;
    const std::unique_ptr<Page> page =
        Printing::openPage(QStringLiteral("Fattura %1-%2").arg(invoice.number).arg(invoice.year));
    if (!page)
        return false;
    // The amounts line up only in a fixed-width font, because their captions are padded with
    // spaces.
    page->setFontName(QStringLiteral("Courier New"));
    page->setFontSize(12);
    if (!cancelled)
        page->setPaperA4();
    page->setLineWidth(4);
    // The rows give their positions in centimetres, so the unit has to be set before they are
    // printed.
    page->setUnit(Page::Unit::Centimetres);
    QHash<QString, QString> shown = values(invoice, client);
    QList<Row> rows =
        pageRows(cancelled, cancelled ? cancelledLabel : ByClientLabel, invoice.vatRate);
    // Needs the complete rows and texts, since it rewrites some of them and adds its own at the
    // end.
    if (FlatRate::applies(invoice))
        showFlatRate(invoice, &rows, &shown);
    if (letterhead->sample)
        rows.append(Layout::sampleNotice());
    // For a value row, row.text is the key and the function returns the text to print beside the
    // caption.
    Layout::print(*page, rows, letterhead->lines,
                  [&shown](const Row &row) { return shown.value(row.text); });
    page->setBold(false);
    page->setItalic(false);
    page->setUnderline(false);
    // The result is that of closing the document; the earlier exits return false before a page is
    // open.
    return page->endDocument();
}

} // namespace InvoicePrint
