/*
 * These tests cover the animal's story: the screen "StoriaP", the calculations behind its weights
 * and chart, and the booklet and history it prints. Screen tests create a WorkFolder and a
 * patient, load the patient by code with storyOf, then fill boxes and press buttons, checking
 * messages, lists and stored rows. The printed pages are checked as recorded or laid-out rows, or
 * as text read back from the PDF. Every case runs under one fixed day, set before it and released
 * after its screens are closed.
 */
#include "clients/RegisterFixtures.h"
#include "core/ShortDate.h"
#include "core/db/Database.h"
#include "core/stores/Patients.h"
#include "core/stores/PetRegistry.h"
#include "core/stores/Weights.h"
#include "patients/PatientStory.h"
#include "patients/WeightChart.h"
#include "printing/Printing.h"
#include "support/PrintCheck.h"
#include "support/PrintedPdf.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>

#include <optional>

using namespace Register;

namespace {

// The story's screen showing the patient with that code.
QWidget *storyOf(qint64 patient)
{
    // A search that succeeds adds no message, so callers can compare the log exactly after their
    // next action. An unknown code would leave a notice there.
    QWidget *screen = Ui::open("StoriaP");
    Ui::setText(screen, "Text1", QString::number(patient));
    Ui::click(screen, "Command1");
    return screen;
}

// Needs a patient already loaded on the screen. Whether the weight was accepted is read from the
// log and from the table Pesi.
bool addWeight(QWidget *screen, const QString &day, const QString &kg)
{
    Ui::setText(screen, "Text6", day);
    Ui::setText(screen, "Text7", kg);
    Ui::click(screen, "Command2");
    return true;
}

// Peso is compared as text, with its decimal comma: a patient from the fixtures starts at "12,5".
QString peso(qint64 patient)
{
    return TestDb::scalar("SELECT Peso FROM Animali WHERE Codice_paziente = ?", {patient})
        .toString();
}

// The weights differ only in day and kilograms, which is what the chart tests look at; the other
// fields get the same values each time. The order given is kept, so a test can pass days out of
// order.
QList<Weight> weighings(const QList<std::pair<QDate, double>> &days)
{
    QList<Weight> weights;
    for (const auto &[day, kg] : days)
        weights.append({0, 1, day, kg, QString()});
    return weights;
}

// The text of every page of a PDF, in order.
QStringList pdfPages(const QString &path)
{
    // The pages are separated by form feeds. Text that also ends with one, such as "a\fb\f",
    // splits into "a", "b" and an empty piece.
    QStringList pages = pdfText(path).split('\f');
    // Without this the page count would be one too high and the "Pagina 1 di 2" checks would fail.
    // Only one piece is dropped, so a blank sheet before it still counts.
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Card number n falls on the n-th day from 1 January 2026. With 40 cards the first one inserted is
// number 40, on 9 February, and the last is number 1, on 1 January.
void cards(qint64 owner, qint64 patient, int count)
{
    for (int k = 1; k <= count; ++k) {
        // Entered newest first: the history puts them back in the order of their days.
        const QDate day = QDate(2026, 1, 1).addDays(count - k);
        // The days are stored as dd/MM/yy text. Once the cards pass January, sorting that text
        // would put "01/02/26" before "02/01/26", so the history has to order them as dates.
        TestDb::exec("INSERT INTO SchedaPaziente (Codice_cliente, NomePaziente, codice_paziente, "
                     "nome_medico, data, Anamnesi_recente, Terapia) VALUES (?, 'Fido', ?, "
                     "'Verdi', ?, ?, ?)",
                     {QString::number(owner), QString::number(patient), day.toString("dd/MM/yy"),
                      QString("Visita numero %1 per zoppia anteriore").arg(count - k + 1),
                      QString("Riposo e antinfiammatorio per %1 giorni").arg(count - k + 1)});
    }
}

} // namespace

// The animal's story: weights and their chart, the registry's data, vaccinations, and the
// booklet and history printed.
class StoriaPTest : public QObject
{
    Q_OBJECT

private slots:
    // Every case on one day: two-digit years read alike whatever the clock says.
    void init() { m_day.emplace(QDate(2026, 6, 15)); }
    // Qt Test runs this after each case, even one that a failed check left early. The screens
    // close first, while the fixed day still holds.
    void cleanup()
    {
        Ui::closeAll();
        m_day.reset();
    }

    // The screen opens ready for the patient's code, the days of a weighing and a dose today.
    void opensReadyForTheCode()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("StoriaP");
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        QCOMPARE(screen->windowTitle(), QString("Storia Clinica Paziente"));
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QLineEdit *>("Text1"));
        // Today is the day fixed in init, 15 June 2026, so the expected text doesn't depend on
        // when the tests run.
        QCOMPARE(Ui::text(screen, "Text6"), QString("15/06/26"));
        QCOMPARE(Ui::text(screen, "Text11"), QString("15/06/26"));
        QCOMPARE(screen->findChild<QComboBox *>("Combo1")->currentText(), QString("Da registrare"));
        // The row's text is passed to QVERIFY2 so that a failure names the box.
        for (const char *shown : {"Text2", "Text3", "Text4", "Text5"})
            QVERIFY2(screen->findChild<QLineEdit *>(shown)->isReadOnly(), shown);
    }

    // "shown" is the form written back, not always the one typed: "12.50" is read as 12.5 and
    // shown as "12,5", with the comma and no trailing zero.
    void weightsAreTypedWithTheDecimalComma_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("kg");
        QTest::addColumn<QString>("shown");
        QTest::newRow("comma") << "12,5" << 12.5 << "12,5";
        QTest::newRow("point") << "12.50" << 12.5 << "12,5";
        QTest::newRow("whole") << " 30 " << 30.0 << "30";
        QTest::newRow("grams") << "0,035" << 0.035 << "0,035";
    }
    void weightsAreTypedWithTheDecimalComma()
    {
        QFETCH(QString, typed);
        QFETCH(double, kg);
        QFETCH(QString, shown);
        const std::optional<double> parsed = Weights::parseKg(typed);
        // The result is empty when the text is no weight, and reading an empty optional is
        // undefined, so this check must come first.
        QVERIFY(parsed);
        // QCOMPARE allows doubles a tiny relative difference, so 0.035 needn't match to the last
        // bit.
        QCOMPARE(*parsed, kg);
        QCOMPARE(Weights::kgText(*parsed), shown);
    }

    // The refused texts sit close to accepted ones: "12,5555" has one decimal more than the three
    // that "0,035" shows are allowed, and "2000,5" is just over the limit of 2000 kg. "1.000,5"
    // mixes a thousands point with the comma.
    void wrongWeightsAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char *typed :
             {"abc", "0", "0,0", "12,5555", "2000,5", "-3", "12,5 kg", "1.000,5"})
            QTest::newRow(typed) << QString(typed);
    }
    void wrongWeightsAreRefused()
    {
        QFETCH(QString, typed);
        WorkFolder folder;
        MessageLog log;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        QWidget *screen = storyOf(patient);
        addWeight(screen, "04/05/26", typed);
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Peso non valido: scrivere i chili con la virgola, per "
                             "esempio 12,5 (al massimo 2000 kg)"});
        // A refused weight leaves both places alone: no row in Pesi, and Peso still at the
        // fixture's value.
        QCOMPARE(count("Pesi"), 0);
        QCOMPARE(peso(patient), QString("12,5"));
    }

    // Each weighing is kept with its day and who added it; Peso shows the latest by day.
    void theLatestWeightIsThePatientsPeso()
    {
        WorkFolder folder;
        MessageLog log;
        // The name in this row is the one expected beside every weighing in the third column of
        // the list.
        TestDb::exec("INSERT INTO Accesso (riga, utente, hash) VALUES (1, 'dott.verdi', 'x')");
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        QWidget *screen = storyOf(patient);
        // The day is typed once with four digits for the year and twice with two; both forms must
        // give the same kind of date.
        addWeight(screen, "04/05/2026", "20,4");
        addWeight(screen, "01/06/26", "21");
        // An older weighing entered later leaves the latest as it is.
        addWeight(screen, "01/03/26", "19,75");
        QCOMPARE(log.takeSummary(), QStringList(3, "Confirmation:CONFERMA:Inserimento effettuato"));
        // The last weight entered is 19,75, but its day is in March. The one of 1 June is the
        // latest, so Peso is 21, in the table and on the screen alike.
        QCOMPARE(peso(patient), QString("21"));
        QCOMPARE(Ui::text(screen, "Text4"), QString("21"));
        // The list runs from the newest day to the oldest, whatever the order of entry.
        QCOMPARE(column(screen, 0), (QStringList{"01/06/2026", "04/05/2026", "01/03/2026"}));
        QCOMPARE(column(screen, 1), (QStringList{"21", "20,4", "19,75"}));
        QCOMPARE(column(screen, 2), QStringList(3, "dott.verdi"));
        // Ordered by codice the rows come back as they were entered, so rows[2] is the March
        // weighing. Its day is stored as yyyy-MM-dd, though typed as dd/MM/yy.
        const QList<QVariantMap> rows = TestDb::rows("SELECT data, peso FROM Pesi ORDER BY codice");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2]["data"].toString(), QString("2026-03-01"));
        QCOMPARE(rows[2]["peso"].toDouble(), 19.75);

        // The chart holds the weighings from the oldest, left to right.
        auto *chart = screen->findChild<WeightChart *>("Picture1");
        QVERIFY(chart);
        // The same three weighings, in the opposite order to the list.
        QCOMPARE(chart->weights().size(), 3);
        QCOMPARE(chart->weights().first().day, QDate(2026, 3, 1));
        QCOMPARE(chart->weights().last().day, QDate(2026, 6, 1));
    }

    // Each refusal is tried on one screen in turn: no search made, an unknown code, a day that
    // doesn't exist, no day at all. The count at the end covers them all.
    void aWeightNeedsAPatientAndADay()
    {
        WorkFolder folder;
        MessageLog log;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        // storyOf isn't used here because the first weight must be entered before any patient is
        // loaded.
        QWidget *screen = Ui::open("StoriaP");
        addWeight(screen, "04/05/26", "12");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Ricercare il Paziente"});
        Ui::setText(screen, "Text1", "999");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Paziente trovato"});
        Ui::setText(screen, "Text1", QString::number(patient));
        Ui::click(screen, "Command1");
        // February has no 31st. Only the number of messages is checked, and taking them empties
        // the log for the next comparison.
        addWeight(screen, "31/02/26", "12");
        QCOMPARE(log.takeSummary().size(), 1);
        // The box opens with today's day in it, so it must be cleared to reach this case.
        addWeight(screen, "", "12");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Inserire la Data della pesata"});
        QCOMPARE(count("Pesi"), 0);
    }

    // The points stand in the order of their days and at the height of their weights.
    void theChartPlacesEachWeighing()
    {
        // The last two days are swapped on purpose: the points must come back in the order of the
        // input, each placed by its day and not by its position in the list.
        const QList<Weight> weights = weighings({{QDate(2026, 1, 1), 10},
                                                 {QDate(2026, 1, 11), 12},
                                                 {QDate(2026, 1, 31), 11},
                                                 {QDate(2026, 1, 21), 14}});
        const QRectF plot(100, 50, 300, 200);
        const QList<QPointF> at = WeightChart::points(weights, plot);
        QCOMPARE(at.size(), 4);
        QCOMPARE(at[0], QPointF(100, 250)); // the oldest and lightest: bottom left
        // From 1 to 31 January there are 30 days over a width of 300, so 11 January lies 100 from
        // the left, at x = 200. From 10 to 14 kg there are 4 kg over a height of 200, so 12 kg
        // lies 100 above the bottom, at y = 150.
        QCOMPARE(at[1], QPointF(200, 250 - 200 * 2.0 / 4));
        QCOMPARE(at[2], QPointF(400, 250 - 200 * 1.0 / 4)); // the latest: right edge
        QCOMPARE(at[3], QPointF(300, 50));                  // the heaviest: top
        // One weighing stands in the middle.
        QCOMPARE(WeightChart::points(weighings({{QDate(2026, 1, 1), 8}}), plot).first(),
                 plot.center());
    }

    // What the chart draws is its data: the line's colour at every point, none far from them.
    void theDrawnChartShowsItsData()
    {
        const QList<Weight> weights =
            weighings({{QDate(2026, 1, 1), 10}, {QDate(2026, 2, 1), 14}, {QDate(2026, 3, 1), 12}});
        // A new QImage holds undefined pixels, so the white fill must come before any drawing: the
        // checks for bare paper rely on it.
        QImage image(600, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The font decides how much room the labels take. The plot area is worked out below from
        // the same font; with another one the points looked up would miss the line drawn.
        painter.setFont(QFont("DejaVu Sans", 10));
        WeightChart::draw(painter, QRectF(image.rect()), weights);
        const QRectF plot =
            WeightChart::plotArea(QRectF(image.rect()), QFontMetricsF(painter.font()));
        painter.end();
        // Looks at the pixel nearest to the point. The margin of 40 in red and blue accepts a line
        // pixel partly blended with the paper.
        const auto isLine = [&image](QPointF point) {
            const QColor colour = image.pixelColor(point.toPoint());
            return qAbs(colour.red() - WeightChart::LineColour.red()) < 40 &&
                   qAbs(colour.blue() - WeightChart::LineColour.blue()) < 40;
        };
        // The points are calculated again from the same weights and plot area as the drawing, so a
        // line drawn elsewhere is caught at once.
        for (const QPointF &point : WeightChart::points(weights, plot))
            QVERIFY2(isLine(point), qPrintable(QString("%1,%2").arg(point.x()).arg(point.y())));
        // Above the heaviest point, halfway along, only paper.
        const QList<QPointF> at = WeightChart::points(weights, plot);
        // at[1] is the heaviest weighing and stands at the top of the plot, so near the bottom
        // edge at the same x there must be no line.
        QVERIFY(!isLine(QPointF(at[1].x(), plot.bottom() - 2)));
        // Halfway from 10 to 14 kg the line passes at 12 kg, half the height of the plot, well
        // clear of the top edge.
        QVERIFY(!isLine(QPointF((at[0].x() + at[1].x()) / 2, plot.top() + 2)));
    }

    // The first expected message also tells the test whether the data should have been saved: a
    // confirmation means yes, an error no.
    void theRegistryIsCheckedAndKept_data()
    {
        QTest::addColumn<QString>("implanted");
        QTest::addColumn<QString>("registered");
        QTest::addColumn<QString>("passport");
        QTest::addColumn<QStringList>("messages");
        // The passport number is typed in lower case with spaces and must be stored as
        // IT123456789.
        QTest::newRow("whole") << "02/03/26"
                               << "05/03/2026"
                               << "it 123 456 789"
                               << QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"};
        // All three boxes may be left empty: the state alone can be saved.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"};
        // Each day is valid by itself; the order is wrong, with the chip on 5 March and the
        // registration on 2 March.
        QTest::newRow("registered before the chip")
            << "05/03/26"
            << "02/03/26"
            << ""
            << QStringList{"Error:ERRORE:La registrazione SINAC non può precedere l'impianto del "
                           "microchip"};
        // The expected wording is built by the same function as for other days, with this box's
        // own label.
        QTest::newRow("no day") << "32/01/26"
                                << ""
                                << ""
                                << QStringList{"Error:ERRORE:" +
                                               ShortDate::invalidText("Data impianto microchip")};
        // Six digits without the two letters of the country in front.
        QTest::newRow("passport of another form")
            << ""
            << ""
            << "123456"
            << QStringList{"Error:ERRORE:Numero passaporto non valido: due lettere del paese (IT) "
                           "e da 6 a 13 lettere o cifre"};
    }
    void theRegistryIsCheckedAndKept()
    {
        QFETCH(QString, implanted);
        QFETCH(QString, registered);
        QFETCH(QString, passport);
        QFETCH(QStringList, messages);
        WorkFolder folder;
        MessageLog log;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        QWidget *screen = storyOf(patient);
        Ui::setText(screen, "Text8", implanted);
        Ui::setText(screen, "Text9", registered);
        Ui::choose(screen, "Combo1", "Registrato");
        Ui::setText(screen, "Text10", passport);
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), messages);
        // Read once, after the press. The checks on Peso and the microchip number at the end use
        // this same copy.
        const QVariantMap row = TestDb::rows("SELECT * FROM Animali").constFirst();
        const bool saved = messages.constFirst().startsWith("Confirmation");
        // "Registrato" is chosen in every row, so an empty state after an error shows that one
        // wrong box stops the whole save, not just its own column.
        QCOMPARE(row["stato_sinac"].toString(), saved ? QString("Registrato") : QString());
        // The row with empty boxes is saved too, but has no days or passport to compare.
        if (saved && !implanted.isEmpty()) {
            QCOMPARE(row["data_impianto_microchip"].toString(), QString("2026-03-02"));
            QCOMPARE(row["data_registrazione_sinac"].toString(), QString("2026-03-05"));
            QCOMPARE(row["numero_passaporto"].toString(), QString("IT123456789"));
            // Shown again as the next opening reads it.
            Ui::closeAll();
            // A new screen has to read its boxes from the database. The day typed as 02/03/26
            // comes back with the full year, which text left over from typing would not show.
            QWidget *again = storyOf(patient);
            QCOMPARE(Ui::text(again, "Text8"), QString("02/03/2026"));
            QCOMPARE(Ui::text(again, "Text10"), QString("IT123456789"));
            QCOMPARE(again->findChild<QComboBox *>("Combo1")->currentText(), QString("Registrato"));
        }
        // The patient's own columns stay as they were.
        QCOMPARE(row["Peso"].toString(), QString("12,5"));
        QCOMPARE(row["Numero_microchip"].toString(), QString("M-Fido"));
    }

    void vaccinationsAreListed()
    {
        WorkFolder folder;
        MessageLog log;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        QWidget *screen = storyOf(patient);
        Ui::setText(screen, "Text11", "10/04/26");
        Ui::setText(screen, "Text12", "Nobivac DHPPi");
        Ui::setText(screen, "Text13", "A123");
        Ui::setText(screen, "Text14", "01/12/27");
        Ui::setText(screen, "Text15", "Verdi");
        // The next dose is set a year before the vaccination of 10/04/26, to be refused.
        Ui::setText(screen, "Text16", "10/04/25");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:La prossima dose deve venire dopo la vaccinazione"});
        // Only this box is corrected, so the second press succeeds only if the refusal left the
        // other boxes as typed.
        Ui::setText(screen, "Text16", "10/04/27");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        auto *doses = screen->findChild<ResultList *>("ListView2");
        QCOMPARE(doses->count(), 1);
        // Column 1 of the list is the product and column 5 the next dose, shown with a four-digit
        // year.
        QCOMPARE(doses->text(0, 1), QString("Nobivac DHPPi"));
        QCOMPARE(doses->text(0, 5), QString("10/04/2027"));
        const QVariantMap row = TestDb::rows("SELECT * FROM Vaccinazioni").constFirst();
        // The three days are stored as yyyy-MM-dd, unlike the form typed and the one listed.
        QCOMPARE(row["data"].toString(), QString("2026-04-10"));
        QCOMPARE(row["scadenza_lotto"].toString(), QString("2027-12-01"));
        QCOMPARE(row["prossima_dose"].toString(), QString("2027-04-10"));
        QCOMPARE(row["codice_paziente"].toLongLong(), patient);
        Ui::setText(screen, "Text12", "");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Inserire il Prodotto"});
        // The attempt without a product adds no row beside the first.
        QCOMPARE(count("Vaccinazioni"), 1);
    }

    // The booklet lists every dose, on the letterhead, each sheet numbered.
    void theBookletListsTheDoses()
    {
        WorkFolder folder;
        MessageLog log;
        LetterheadFolder letterhead;
        // While the recorder is there the print is kept as rows of text that can be examined one
        // by one, and no message about a file is expected.
        Printing::Recorder recorder;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        // One dose a month from 1 January 2020: the thirtieth, with k = 29, falls on 1 June 2022.
        // Thirty are enough to run past one sheet.
        for (int k = 0; k < 30; ++k)
            TestDb::exec("INSERT INTO Vaccinazioni (codice_paziente, data, prodotto, lotto) "
                         "VALUES (?, ?, ?, 'L1')",
                         {patient, QDate(2020, 1, 1).addMonths(k).toString(Qt::ISODate),
                          QString("Vaccino %1").arg(k + 1)});
        QWidget *screen = storyOf(patient);
        Ui::click(screen, "Command5");
        QCOMPARE(recorder.count(), 1);
        const RecordingPage::Recording &page = recorder.last();
        QStringList texts;
        for (const RecordingPage::Text &text : page.texts)
            texts << text.text;
        // contains on a list of strings wants a whole entry equal to the text, so these checks
        // also fix what each printed line says in full.
        QVERIFY(texts.contains("LIBRETTO VACCINALE"));
        QVERIFY(texts.contains("Rossi Anna (codice 1)"));
        QVERIFY(texts.contains("01/01/2020 - Vaccino 1"));
        QVERIFY(texts.contains("01/06/2022 - Vaccino 30"));
        // The breaks lie between the sheets: two breaks make three sheets.
        const qsizetype sheets = page.pageBreaks.size() + 1;
        QVERIFY(sheets > 1);
        QVERIFY(texts.contains(QString("Pagina 1 di %1").arg(sheets)));
        // arg fills in both places marked %1, so with three sheets this looks for "Pagina 3 di 3".
        QVERIFY(texts.contains(QString("Pagina %1 di %1").arg(sheets)));
        // No text below the foot.
        for (const RecordingPage::Text &text : page.texts)
            QVERIFY2(text.y < 28.5, qPrintable(text.text));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The booklet on paper: every dose, in order, across its sheets.
    void theBookletReadsBackFromThePdf()
    {
        WorkFolder folder;
        MessageLog log;
        LetterheadFolder letterhead;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        // Each next dose is a year after its own: the last, of 1 June 2022, is due on 1 June 2023,
        // the day looked for further down.
        for (int k = 0; k < 30; ++k)
            TestDb::exec("INSERT INTO Vaccinazioni (codice_paziente, data, prodotto, lotto, "
                         "prossima_dose) VALUES (?, ?, ?, 'L1', ?)",
                         {patient, QDate(2020, 1, 1).addMonths(k).toString(Qt::ISODate),
                          QString("Vaccino %1").arg(k + 1),
                          QDate(2021, 1, 1).addMonths(k).toString(Qt::ISODate)});
        QWidget *screen = storyOf(patient);
        Ui::click(screen, "Command5");
        QCOMPARE(log.take().size(), 1); // the file written, offered to open
        const QStringList files = printedPdfFiles();
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().contains("LibrettoVaccinale"));
        const QStringList pages = pdfPages(files.first());
        QVERIFY(pages.size() > 1);
        const QString all = pages.join('\n');
        QVERIFY(pages.first().contains("LIBRETTO VACCINALE"));
        QVERIFY(pages.first().contains("Rossi Anna (codice 1)"));
        qsizetype from = 0;
        for (int k = 1; k <= 30; ++k) {
            // The line break at the end keeps "Vaccino 1" from being found inside "Vaccino 10".
            const QString dose = QString("Vaccino %1\n").arg(k);
            const qsizetype at = all.indexOf(dose, from);
            // A missing dose gives -1, which is less than any start, so one check catches both a
            // dose left out and one printed before its predecessor.
            QVERIFY2(at >= from, qPrintable(dose));
            from = at;
        }
        QVERIFY(all.contains("Prossima dose: 01/06/2023"));
        // The list counts from 0 and the printed numbers from 1. The total must equal the pages
        // really found in the PDF.
        for (qsizetype k = 0; k < pages.size(); ++k)
            QVERIFY(pages[k].contains(QString("Pagina %1 di %2").arg(k + 1).arg(pages.size())));
        QVERIFY(pages.last().contains("TIMBRO E FIRMA DEL VETERINARIO"));
    }

    // An animal with nothing recorded: under each heading of its history, the line that says
    // so, in the heading's order.
    void anEmptyHistorySaysSoUnderEachHeading()
    {
        WorkFolder folder;
        const qint64 code = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        const Connection db;
        const std::optional<Patient> patient = Patients::byCode(db, code);
        QVERIFY(patient);
        // Starts as true so that the check below passes only if historyPages sets it to false
        // itself.
        bool failed = true;
        const QList<QList<Layout::Row>> pages = PatientStory::historyPages(db, *patient, &failed);
        QVERIFY(!failed);
        QCOMPARE(pages.size(), 1);
        QStringList texts;
        for (const Layout::Row &row : pages.first()) {
            // Each text becomes one string with its left position, style and words, so a single
            // comparison covers all three. Rows that aren't text are skipped.
            if (row.content == Layout::Content::Text)
                texts << QString("%1 %2 %3").arg(row.x).arg(row.style).arg(row.text);
        }
        // The styles are flags joined with |, so a heading must be bold and underlined at once, at
        // the same left position as the plain line below it.
        const QString heading = QString("0.5 %1 ").arg(Layout::Bold | Layout::Underlined);
        const QString plain = QString("0.5 %1 ").arg(Layout::Regular);
        const QStringList expected{heading + "SCHEDE CLINICHE",
                                   plain + "Nessuna scheda registrata",
                                   heading + "PESI",
                                   plain + "Nessun peso registrato",
                                   heading + "VACCINAZIONI",
                                   plain + "Nessuna vaccinazione registrata",
                                   heading + "FARMACI VENDUTI AL PROPRIETARIO",
                                   plain + "Nessuna vendita registrata",
                                   heading + "ALLEGATI",
                                   plain + "Nessun allegato"};
        // Other texts may come before the first heading, so the comparison starts where it is
        // found. From there the ten entries must follow one another with nothing between them.
        const qsizetype first = texts.indexOf(expected.first());
        QVERIFY2(first >= 0, qPrintable(texts.join('\n')));
        QCOMPARE(texts.mid(first, expected.size()), expected);
    }

    // The history of an animal with many cards, read back from the PDF across its sheets.
    void theHistoryReadsBackAcrossSheets()
    {
        WorkFolder folder;
        MessageLog log;
        LetterheadFolder letterhead;
        const qint64 owner = Fixtures::client("D_Angelo", "Anna");
        const qint64 patient = Fixtures::patient("Fido", owner);
        // Forty cards fill at least the three sheets required below and carry the days over into
        // February.
        cards(owner, patient, 40);
        TestDb::exec("INSERT INTO Pesi (codice_paziente, data, peso, registrato_da) VALUES (?, "
                     "'2026-01-05', 20.5, 'verdi'), (?, '2026-02-05', 21.25, 'verdi')",
                     {patient, patient});
        // The sale is tied to the owner and not to the animal, as the heading of that section
        // says.
        TestDb::exec("INSERT INTO Farmaci (Nome_farmaco, \"quantità_venduta\", data_vendita, "
                     "prezzo_di_vendita, Codice_cliente) VALUES ('Rimadyl', '1', '05/01/26', "
                     "'12,50', ?)",
                     {owner});
        // The size given matches the three bytes of content, and the row names no visit: the
        // printed line must end with "3 byte - senza visita".
        TestDb::exec("INSERT INTO Allegati (codice_paziente, nome_file, tipo, dimensione, data, "
                     "contenuto) VALUES (?, 'lastra torace.png', 'image/png', 3, '2026-01-05', ?)",
                     {patient, QByteArray("\x01\x02\x03")});
        QWidget *screen = storyOf(patient);
        Ui::click(screen, "Command6");
        QCOMPARE(log.take().size(), 1); // the file written, offered to open
        const QStringList files = printedPdfFiles();
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().contains("StoriaClinica"));
        const QStringList pages = pdfPages(files.first());
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        QString all;
        // Every page must carry its own number before its text is joined to the rest, so a failure
        // shows the page concerned.
        for (qsizetype k = 0; k < pages.size(); ++k) {
            QVERIFY2(pages[k].contains(QString("Pagina %1 di %2").arg(k + 1).arg(pages.size())),
                     qPrintable(pages[k]));
            all += pages[k];
        }
        QVERIFY(pages.first().contains("STORIA CLINICA"));
        QVERIFY(pages.first().contains("D'Angelo Anna"));
        // Every card once, in the order of their days.
        qsizetype from = 0;
        for (int k = 1; k <= 40; ++k) {
            // The words after the number keep card 1 from matching card 10, which the count of
            // exactly one relies on.
            const QString title = QString("Visita numero %1 per zoppia anteriore").arg(k);
            const qsizetype at = all.indexOf(title, from);
            QVERIFY2(at >= from, qPrintable(title));
            QCOMPARE(all.count(title), 1);
            from = at;
        }
        // The search runs from the start of the text, so the first "PESI" anywhere must come after
        // the title of the last card.
        QVERIFY(all.indexOf("PESI") > from);
        QVERIFY(all.contains("21,25 kg"));
        QVERIFY(all.contains("Rimadyl"));
        QVERIFY(all.contains("Nessuna vaccinazione registrata"));
        // The attachments close the history.
        QVERIFY(all.indexOf("ALLEGATI") > all.indexOf("Rimadyl"));
        QVERIFY(all.contains("05/01/2026 - lastra torace.png - image/png - 3 byte - senza visita"));
    }

    // The weights' chart on paper: its line from point to point, as on the screen.
    void theChartOnPaperJoinsThePoints()
    {
        const QList<Weight> weights =
            weighings({{QDate(2026, 1, 1), 10}, {QDate(2026, 2, 1), 14}, {QDate(2026, 3, 1), 12}});
        // The rows are laid out within a rectangle of the page, with y growing downwards: a rising
        // weight gives a smaller y at the end of its segment.
        const QList<Layout::Row> rows = PatientStory::chartRows(weights, QRectF(1, 10, 18, 5));
        QList<Layout::Row> lines;
        // Only the lines are kept; their order matters, because the checks below take the segments
        // by position, after the axes.
        for (const Layout::Row &row : rows) {
            if (row.content == Layout::Content::Line)
                lines << row;
        }
        QCOMPARE(lines.size(), 2 + 2); // the two axes, then the two segments
        QVERIFY(lines[2].x2 > lines[2].x && lines[2].y2 < lines[2].y); // up to 14 kg
        QVERIFY(lines[3].x2 > lines[3].x && lines[3].y2 > lines[3].y); // down to 12 kg
        // The first segment must end exactly where the second begins, at the weighing of 14 kg, or
        // the line would break on paper.
        QCOMPARE(lines[2].x2, lines[3].x);
        QCOMPARE(lines[2].y2, lines[3].y);
    }

private:
    // Optional so that the fixed day lasts for one case only: init creates it and cleanup destroys
    // it.
    std::optional<FixedDay> m_day;
};

ZAMPALOG_TEST(StoriaPTest)
#include "StoriaPTest.moc"
