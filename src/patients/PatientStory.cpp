/*
 * Builds the vaccination booklet and the clinical history as lists of layout rows, one list for
 * each sheet, and prints them. A Sheets object carries the writing position down the page and
 * begins a new sheet when the next row would pass the foot. Both documents open with the same
 * description of the animal, then add their sections, and number the sheets last, when the total
 * is known. A failed read abandons the whole document, so a partial one never reaches the printer.
 */
#include "patients/PatientStory.h"

#include "core/Surname.h"
#include "core/stores/Attachments.h"
#include "core/stores/Clients.h"
#include "core/stores/PatientHistory.h"
#include "core/stores/PetRegistry.h"
#include "patients/WeightChart.h"
#include "printing/Page.h"

#include <algorithm>

using Layout::Row;

namespace PatientStory {

namespace {

// Below the letterhead block, and above the foot that carries the sheet's number.
constexpr double Top = 3.5;
// The sheet number is written at 27.9, below this limit, so rows that go through room() stay clear
// of it.
constexpr double Bottom = 26.8;
constexpr double Left = 0.5;
constexpr double Size = 10;
const QString DayFormat = QStringLiteral("dd/MM/yyyy");

// An invalid date gives an empty text, which field() then leaves out together with its caption.
QString dayText(const QDate &day)
{
    return day.isValid() ? day.toString(DayFormat) : QString();
}

// Rows placed one below the other, a new sheet begun when the next would pass the foot.
class Sheets
{
public:
    // A line of text at x, cut to the page's width.
    void line(double x, const QString &text, int style = Layout::Regular, double size = Size)
    {
        const Page::Style shape = Layout::styleOf(size, style);
        const double height = Page::lineHeight(shape);
        // Room is asked for piece by piece, so a long paragraph can begin on one sheet and end on
        // the next.
        for (const QString &piece : Layout::wrap(text, Layout::RightEdge - x, shape)) {
            room(height);
            m_pages.last().append(Layout::text(x, m_y, size, style, piece));
            m_y += height;
        }
    }
    // A caption and its value, the value's further lines under its first.
    void field(const QString &caption, const QString &value)
    {
        // A blank value drops the caption too, so callers can pass every field without testing it
        // first.
        if (value.trimmed().isEmpty())
            return;
        const Page::Style plain = Layout::styleOf(Size, Layout::Regular);
        // Values start right after their own caption, so the indent differs from field to field,
        // and the wrapping width shrinks with it.
        const double indent = Left + 0.5 + Page::textWidth(caption + QLatin1Char(' '), plain);
        const QStringList lines = Layout::wrap(value, Layout::RightEdge - indent, plain);
        const double height = Page::lineHeight(plain);
        for (qsizetype k = 0; k < lines.size(); ++k) {
            room(height);
            // The caption goes with the first line only; if the value runs on to another sheet it
            // isn't repeated there.
            if (k == 0)
                m_pages.last().append(Layout::text(Left + 0.5, m_y, Size, Layout::Italic, caption));
            m_pages.last().append(Layout::text(indent, m_y, Size, Layout::Regular, lines[k]));
            m_y += height;
        }
    }
    void heading(const QString &text)
    {
        gap(0.3);
        // A heading never stands alone at the foot of a sheet.
        room(Page::lineHeight(Layout::styleOf(12, Layout::Bold)) * 3);
        line(Left, text, Layout::Bold | Layout::Underlined, 12);
        gap(0.15);
    }
    // A heading, then `none` under it when its list is empty; true when there is one to list.
    bool section(const QString &text, bool empty, const QString &none)
    {
        // The heading is written in both cases. The result only tells the caller whether there are
        // items to list under it.
        heading(text);
        if (empty)
            line(Left, none);
        return !empty;
    }
    // Moves the position without looking at the foot; the next call to room() notices if it has
    // gone too far.
    void gap(double height) { m_y += height; }
    // A block of that height on one sheet; where it starts.
    double block(double height)
    {
        // The block must be lower than a whole sheet, 26.8 - 3.5 = 23.3 cm, since room() starts at
        // most one new sheet and doesn't split anything.
        room(height);
        const double at = m_y;
        m_y += height;
        return at;
    }
    // The rows keep the positions they were given and land on the current sheet. Call it right
    // after block(), before other text can begin a new sheet.
    void add(const QList<Row> &rows) { m_pages.last().append(rows); }
    // The sheets, each with "Pagina k di n" at its foot.
    QList<QList<Row>> numbered() const
    {
        // Works on a copy, so the numbers are not left in the sheets being built. With three
        // sheets the first reads "Pagina 1 di 3".
        QList<QList<Row>> pages = m_pages;
        for (qsizetype k = 0; k < pages.size(); ++k)
            pages[k].append(
                Layout::text(16.0, 27.9, 8, Layout::Regular,
                             QStringLiteral("Pagina %1 di %2").arg(k + 1).arg(pages.size())));
        return pages;
    }

private:
    void room(double height)
    {
        // At 26.5 a row 0.5 high would end at 27.0, past 26.8, so it goes to the top of a new
        // sheet at 3.5. A row that ends exactly on the limit stays.
        if (m_y + height > Bottom) {
            m_pages.append(QList<Row>());
            m_y = Top;
        }
    }

    // Starts with one empty sheet: the writing methods use last(), which needs a list that isn't
    // empty.
    QList<QList<Row>> m_pages{QList<Row>()};
    double m_y = Top;
};

// The animal and its owner, at the top of both documents.
bool describe(Sheets &sheets, const Connection &db, const Patient &patient, const QString &title,
              bool *failed)
{
    // Writes the title and the patient's own fields first, then reads the registry entry and the
    // owner. False means that a read failed, and the caller must drop the sheets.
    sheets.line(6.0, title, Layout::Bold | Layout::Underlined, 14);
    sheets.gap(0.3);
    sheets.field(QStringLiteral("Paziente:"),
                 QStringLiteral("%1 (codice %2)").arg(patient.name).arg(patient.code));
    sheets.field(QStringLiteral("Specie:"), patient.species);
    sheets.field(QStringLiteral("Razza:"), patient.breed);
    sheets.field(QStringLiteral("Sesso:"), patient.sex);
    sheets.field(QStringLiteral("Età:"), patient.age);
    sheets.field(QStringLiteral("Peso:"), patient.weight);
    sheets.field(QStringLiteral("Numero tatuaggio:"), patient.tattoo);
    sheets.field(QStringLiteral("Numero microchip:"), patient.microchip);
    // A local flag, because `failed` may be null and the outcome of each read still has to be
    // known.
    bool wrong = false;
    const std::optional<RegistryEntry> entry = PetRegistry::ofPatient(db, patient.code, &wrong);
    if (wrong) {
        if (failed)
            *failed = true;
        return false;
    }
    // An animal without a registry entry is no failure: these four lines are just left out. The
    // same goes for an owner who isn't found.
    if (entry) {
        sheets.field(QStringLiteral("Data impianto microchip:"), dayText(entry->chipImplantedOn));
        sheets.field(QStringLiteral("Registrazione SINAC:"), dayText(entry->registeredOn));
        sheets.field(QStringLiteral("Stato SINAC:"), entry->state);
        sheets.field(QStringLiteral("Numero passaporto:"), entry->passport);
    }
    const std::optional<Client> owner = Clients::byCode(db, patient.ownerCode, &wrong);
    if (wrong) {
        if (failed)
            *failed = true;
        return false;
    }
    if (owner)
        sheets.field(QStringLiteral("Proprietario:"),
                     QStringLiteral("%1 %2 (codice %3)")
                         .arg(Surname::fromStorage(owner->surname), owner->firstName)
                         .arg(owner->code));
    return true;
}

// Shared by both documents, so a change here shows in the booklet and in the history.
void listDoses(Sheets &sheets, const QList<Vaccination> &doses)
{
    if (!sheets.section(QStringLiteral("VACCINAZIONI"), doses.isEmpty(),
                        QStringLiteral("Nessuna vaccinazione registrata")))
        return;
    for (const Vaccination &dose : doses) {
        sheets.line(Left, QStringLiteral("%1 - %2").arg(dayText(dose.day), dose.product),
                    Layout::Bold);
        sheets.field(QStringLiteral("Lotto:"), dose.lot);
        sheets.field(QStringLiteral("Scadenza lotto:"), dayText(dose.lotExpiry));
        sheets.field(QStringLiteral("Medico:"), dose.vet);
        sheets.field(QStringLiteral("Prossima dose:"), dayText(dose.nextDue));
    }
}

} // namespace

QList<Row> chartRows(const QList<Weight> &weights, const QRectF &area)
{
    const Page::Style small = Layout::styleOf(8, Layout::Regular);
    // The left margin is as wide as a weight with four whole digits and three decimals, so labels
    // up to that size stay clear of the axis.
    const double labels = Page::textWidth(QStringLiteral("0000,000 kg "), small);
    // Shrinks the area to the plot itself: weight labels go on the left, the dates in the strip
    // under the horizontal axis.
    const QRectF plot = area.adjusted(labels, 0.2, -0.5, -Page::lineHeight(small) - 0.1);
    QList<Row> rows{Layout::line(plot.left(), plot.top(), plot.left(), plot.bottom()),
                    Layout::line(plot.left(), plot.bottom(), plot.right(), plot.bottom())};
    // Without weighings only the two axes remain. The steps below need at least one item, since
    // they dereference the smallest and largest elements.
    if (weights.isEmpty())
        return rows;
    const QList<QPointF> at = WeightChart::points(weights, plot);
    // Joins each point to the one before it: four weighings give three segments, a single one
    // gives none.
    for (qsizetype k = 1; k < at.size(); ++k)
        rows << Layout::line(at[k - 1].x(), at[k - 1].y(), at[k].x(), at[k].y());
    // A lone weighing is a short mark.
    if (at.size() == 1)
        rows << Layout::line(at[0].x() - 0.1, at[0].y(), at[0].x() + 0.1, at[0].y());
    const auto [lightest, heaviest] =
        std::minmax_element(weights.cbegin(), weights.cend(),
                            [](const Weight &a, const Weight &b) { return a.kg < b.kg; });
    const double lineHeight = Page::lineHeight(small);
    // The heaviest stands highest on the page, the lightest lowest.
    const auto [top, bottom] = std::minmax_element(
        at.cbegin(), at.cend(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    // Heights on the page grow downwards, so the smallest y belongs to the highest point.
    const double highY = top->y();
    const double lowY = bottom->y();
    // Raised by half a line, so the middle of the label is level with its point.
    rows << Layout::text(area.left(), highY - lineHeight / 2, 8, Layout::Regular,
                         Weights::kgText(heaviest->kg) + QStringLiteral(" kg"));
    // The lower label appears only if it clears the upper one by more than a line. When all
    // weights are equal the two would coincide, and one label is printed.
    if (lowY - highY > lineHeight)
        rows << Layout::text(area.left(), lowY - lineHeight / 2, 8, Layout::Regular,
                             Weights::kgText(lightest->kg) + QStringLiteral(" kg"));
    // First and last are found by date, so the labels under the axis don't depend on the order of
    // the list.
    const auto [first, last] =
        std::minmax_element(weights.cbegin(), weights.cend(),
                            [](const Weight &a, const Weight &b) { return a.day < b.day; });
    rows << Layout::text(plot.left(), plot.bottom() + 0.1, 8, Layout::Regular, dayText(first->day));
    if (last->day != first->day) {
        const QString lastText = dayText(last->day);
        // Moved left by its own width, so the date ends where the axis ends.
        rows << Layout::text(plot.right() - Page::textWidth(lastText, small), plot.bottom() + 0.1,
                             8, Layout::Regular, lastText);
    }
    return rows;
}

QList<QList<Row>> bookletPages(const Connection &db, const Patient &patient, bool *failed)
{
    // Cleared at the start, so a value left from an earlier call can't be taken for a failure of
    // this one.
    if (failed)
        *failed = false;
    Sheets sheets;
    if (!describe(sheets, db, patient, QStringLiteral("LIBRETTO VACCINALE"), failed))
        return {};
    bool wrong = false;
    const QList<Vaccination> doses = Vaccinations::ofPatient(db, patient.code, &wrong);
    if (wrong) {
        if (failed)
            *failed = true;
        return {};
    }
    listDoses(sheets, doses);
    sheets.gap(0.8);
    sheets.line(12.0, QStringLiteral("TIMBRO E FIRMA DEL VETERINARIO"), Layout::Italic);
    return sheets.numbered();
}

QList<QList<Row>> historyPages(const Connection &db, const Patient &patient, bool *failed)
{
    if (failed)
        *failed = false;
    // Sets the caller's flag, if there is one, and gives the empty result that every failed read
    // below returns.
    const auto fail = [failed] {
        if (failed)
            *failed = true;
        return QList<QList<Row>>();
    };
    Sheets sheets;
    // describe() has already set the flag when it returns false, so fail() isn't needed here.
    if (!describe(sheets, db, patient, QStringLiteral("STORIA CLINICA"), failed))
        return {};
    bool wrong = false;

    const QList<RecordCard> cards = PatientHistory::cards(db, patient.code, &wrong);
    if (wrong)
        return fail();
    // The result can be ignored: for an empty list the loop below does nothing.
    sheets.section(QStringLiteral("SCHEDE CLINICHE"), cards.isEmpty(),
                   QStringLiteral("Nessuna scheda registrata"));
    for (const RecordCard &card : cards) {
        sheets.gap(0.15);
        QString title = QStringLiteral("Scheda n. %1 del %2").arg(card.number).arg(card.date);
        if (!card.doctor.trimmed().isEmpty())
            title += QStringLiteral(" - Dott. ") + card.doctor.trimmed();
        sheets.line(Left, title, Layout::Bold);
        sheets.field(QStringLiteral("Anamnesi recente:"), card.recentHistory);
        sheets.field(QStringLiteral("Anamnesi remota:"), card.pastHistory);
        sheets.field(QStringLiteral("Temperatura:"), card.temperature);
        sheets.field(QStringLiteral("Mucose:"), card.mucousMembranes);
        sheets.field(QStringLiteral("Linfonodi:"), card.lymphNodes);
        sheets.field(QStringLiteral("Respiro:"), card.breathing);
        sheets.field(QStringLiteral("Polso:"), card.pulse);
        sheets.field(QStringLiteral("Auscultazione:"), card.auscultation);
        sheets.field(QStringLiteral("Cute:"), card.skin);
        sheets.field(QStringLiteral("Stato di idratazione:"), card.hydration);
        sheets.field(QStringLiteral("App. muscolo scheletrico:"), card.musculoskeletal);
        sheets.field(QStringLiteral("Apparato urogenitale:"), card.urogenital);
        sheets.field(QStringLiteral("Palpazione addome:"), card.abdomen);
        sheets.field(QStringLiteral("Stato del sensorio:"), card.sensorium);
        sheets.field(QStringLiteral("Piano diagnostico:"), card.diagnosticPlan);
        sheets.field(QStringLiteral("Terapia:"), card.therapy);
    }

    const QList<Weight> weights = Weights::ofPatient(db, patient.code, &wrong);
    if (wrong)
        return fail();
    // Here the result matters, because the chart would draw its bare axes for an empty list.
    if (sheets.section(QStringLiteral("PESI"), weights.isEmpty(),
                       QStringLiteral("Nessun peso registrato"))) {
        // The chart is 5.6 high in a block of 6.0, which leaves 0.4 cm before the list of
        // weighings. Reserving the block first keeps the chart whole on one sheet.
        const double top = sheets.block(6.0);
        sheets.add(chartRows(weights, QRectF(Left, top, Layout::RightEdge - Left - 1.0, 5.6)));
        for (const Weight &weight : weights)
            sheets.line(Left + 0.5,
                        QStringLiteral("%1 - %2 kg%3")
                            .arg(dayText(weight.day), Weights::kgText(weight.kg),
                                 weight.by.isEmpty()
                                     ? QString()
                                     : QStringLiteral(" (") + weight.by + QLatin1Char(')')));
    }

    const QList<Vaccination> doses = Vaccinations::ofPatient(db, patient.code, &wrong);
    if (wrong)
        return fail();
    listDoses(sheets, doses);

    bool isNumber = false;
    const qint64 owner = patient.ownerCode.toLongLong(&isNumber);
    // The owner's code is held as text. If it isn't a number no query is made, `wrong` stays false
    // and the section says that there are no sales.
    const QList<DrugSale> sales =
        isNumber ? PatientHistory::drugSales(db, owner, &wrong) : QList<DrugSale>();
    if (wrong)
        return fail();
    sheets.section(QStringLiteral("FARMACI VENDUTI AL PROPRIETARIO"), sales.isEmpty(),
                   QStringLiteral("Nessuna vendita registrata"));
    // The sales are looked up by owner alone, so they aren't limited to this animal. The four
    // texts are put in by one call, so a percent sign in a drug's name is left as it is.
    for (const DrugSale &sale : sales)
        sheets.line(Left + 0.5, QStringLiteral("%1 - %2 - quantità %3 - prezzo %4")
                                    .arg(sale.date, sale.drug, sale.quantity, sale.price));

    const QList<Attachment> files = Attachments::ofPatient(db, patient.code, &wrong);
    if (wrong)
        return fail();
    sheets.section(QStringLiteral("ALLEGATI"), files.isEmpty(), QStringLiteral("Nessun allegato"));
    // A card number above 0 names the visit the file belongs to; otherwise the line says "senza
    // visita".
    for (const Attachment &file : files)
        sheets.line(Left + 0.5,
                    QStringLiteral("%1 - %2 - %3 - %4 byte - %5%6")
                        .arg(dayText(file.day), file.fileName, file.kind)
                        .arg(file.size)
                        .arg(file.cardNumber > 0
                                 ? QStringLiteral("scheda n. %1").arg(file.cardNumber)
                                 : QStringLiteral("senza visita"),
                             file.by.isEmpty() ? QString() : QStringLiteral(" (") + file.by + ')'));
    return sheets.numbered();
}

namespace {

bool print(const QString &document, const QList<QList<Row>> &pages)
{
    // The rows already hold their final text, so the function passed here returns an empty text
    // for every row.
    return Layout::printPages(document, pages, [](const Row &) { return QString(); });
}

} // namespace

bool printBooklet(const Connection &db, const Patient &patient)
{
    bool failed = false;
    const QList<QList<Row>> pages = bookletPages(db, patient, &failed);
    // A failed read ends here with false, and print() isn't called.
    return !failed && print(QStringLiteral("LibrettoVaccinale"), pages);
}

bool printHistory(const Connection &db, const Patient &patient)
{
    bool failed = false;
    const QList<QList<Row>> pages = historyPages(db, patient, &failed);
    return !failed && print(QStringLiteral("StoriaClinica"), pages);
}

} // namespace PatientStory
