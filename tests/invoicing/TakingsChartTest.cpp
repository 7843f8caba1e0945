/*
 * Checks the two screens that chart a day's invoices, GiornaliereS and AlladataS, from the date
 * typed to the line drawn and the sums shown. A typical test stores invoices, opens a screen,
 * presses "Command1" and then reads the chart's segments and labels in chart units, with the
 * takings in "Text2" and the cancelled sum in "Text3". One test goes further and looks at the
 * painted pixels, using the chart's own conversion from chart units to widget positions. The date
 * parser of the at-date screen is also tested directly, without a screen. No state is kept in the
 * class: folder, fixed day and message log are locals, made before the screen that needs them.
 */
#include "invoicing/TakingsChart.h"
#include "invoicing/AlladataS.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

using Fixtures::Invoice;

namespace {

// Looks the chart up by both type and object name, so changing either in the screens makes this
// return null.
TakingsChart *chartOf(QWidget *screen)
{
    return screen->findChild<TakingsChart *>("Picture1");
}

// Turns the chart's own segments into QLineF, which QCOMPARE can compare as a list. The
// coordinates are chart units, with the amount as y, not pixels.
QList<QLineF> segmentsOf(QWidget *screen)
{
    QList<QLineF> lines;
    for (const TakingsChart::Segment &segment : chartOf(screen)->segments())
        lines << QLineF(segment.from, segment.to);
    return lines;
}

// Writes each label as "text@x,y", for example "122@100,122", so one comparison covers both the
// words and where they stand.
QStringList labelsOf(QWidget *screen)
{
    QStringList labels;
    for (const TakingsChart::Label &label : chartOf(screen)->labels())
        labels << QStringLiteral("%1@%2,%3").arg(label.text).arg(label.at.x()).arg(label.at.y());
    return labels;
}

// Whether a pixel near `at` has every channel at least `floor` (or, with dark, at most it).
bool pixelNear(const QImage &image, QPointF at, int floor, bool dark = false)
{
    // Searches a square of 5 by 5 pixels, so rounding and smoothed edges do not make a thin line
    // or letter count as missing.
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint p(qRound(at.x()) + dx, qRound(at.y()) + dy);
            // A point at the chart's edge has neighbours outside the image; they are skipped, as
            // pixelColor() has no valid colour for them.
            if (!image.rect().contains(p))
                continue;
            const QColor c = image.pixelColor(p);
            // All three channels must pass, so a strong colour in one channel is taken neither for
            // white nor for black. With dark set, floor works as an upper limit instead.
            const bool hit = dark ? (c.red() <= floor && c.green() <= floor && c.blue() <= floor)
                                  : (c.red() >= floor && c.green() >= floor && c.blue() >= floor);
            if (hit)
                return true;
        }
    }
    return false;
}

} // namespace

class TakingsChartTest : public QObject
{
    Q_OBJECT

private slots:
    void opensOnToday_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("title");
        QTest::newRow("daily") << "GiornaliereS"
                               << "Fatture Giornaliere";
        QTest::newRow("at a date") << "AlladataS"
                                   << "Fatture alla data";
    }
    void opensOnToday()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, title);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        QWidget *screen = Ui::open(screenName);
        QCOMPARE(screen->windowTitle(), title);
        QCOMPARE(Ui::text(screen, "Text1"), QString("07/04/26"));
        // The takings stay empty until the first run: opening fills in the date but charts
        // nothing.
        QCOMPARE(Ui::text(screen, "Text2"), QString());
        QVERIFY(screen->findChild<QLineEdit *>("Text2")->isReadOnly());
        QVERIFY(chartOf(screen)->segments().isEmpty());
        // The width is given in units of 1440 to the inch and follows the screen's resolution. At
        // 96 dots per inch it is 9720 * 96 / 1440 = 648 pixels.
        QCOMPARE(chartOf(screen)->width(), 9720 * chartOf(screen)->logicalDpiX() / 1440);
    }

    void dailyScreenHasAFixedBorder()
    {
        WorkFolder folder;
        QWidget *daily = Ui::open("GiornaliereS");
        QVERIFY(!(daily->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(daily->windowFlags() & Qt::WindowMaximizeButtonHint));
        daily->show();
        // Equal minimum and maximum sizes mean the window cannot be resized. The sizes are read
        // after show(), and the at-date screen below serves as the opposite case.
        QCOMPARE(daily->minimumSize(), daily->maximumSize());
        QWidget *atDate = Ui::open("AlladataS");
        atDate->show();
        QVERIFY(atDate->minimumSize() != atDate->maximumSize());
    }

    // Three invoices of the day, the middle one cancelled: it was never paid, so it is neither
    // drawn nor counted in the takings, and its sum is shown apart.
    void chartsEveryInvoiceOfTheDay_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::newRow("daily") << "GiornaliereS";
        QTest::newRow("at a date") << "AlladataS";
    }
    void chartsEveryInvoiceOfTheDay()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::invoice({.number = 1, .total = 122});
        Fixtures::invoice({.number = 2, .total = 50, .state = "Annullata"});
        Fixtures::invoice({.number = 3, .total = 300});
        // Dated the next day and with a large sum, so it would be obvious in both chart and total
        // if the date were ignored.
        Fixtures::invoice({.number = 4, .total = 999, .date = "08/04/26"});
        QWidget *screen = Ui::open(screenName);

        // The line starts at the origin, the first invoice stands at x 100 and each later one 50
        // further, with the total as y. The cancelled invoice leaves no gap: the third takes x
        // 150, not 200. The takings are 122 + 300 = 422, and the 50 goes to the other box.
        const QList<QLineF> expected = {QLineF(0, 0, 100, 122), QLineF(100, 122, 150, 300)};
        for (int run = 1; run <= 2; ++run) { // a second run draws the same chart afresh
            Ui::click(screen, "Command1");
            QCOMPARE(log.takeSummary(), QStringList());
            QCOMPARE(segmentsOf(screen), expected);
            QCOMPARE(labelsOf(screen), (QStringList{"122@100,122", "300@150,300"}));
            QCOMPARE(Ui::text(screen, "Text2"), QString("422"));
            QCOMPARE(Ui::text(screen, "Text3"), QString("50"));
        }
    }

    // A day of cancelled invoices alone took nothing: no line, takings 0, the cancelled sum
    // apart; a day without cancelled ones shows 0 beside its takings.
    void takingsOfCancelledAndIssuedAlone_data()
    {
        // Both rows use the same amounts, 100 and 50, so the state alone decides whether the 150
        // lands in the takings or in the cancelled sum.
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("cancelled");
        QTest::newRow("cancelled alone") << QStringList{"Annullata", "Annullata"} << 0 << "0"
                                         << "150";
        QTest::newRow("issued alone") << QStringList{"Attiva", "Attiva"} << 2 << "150"
                                      << "0";
    }
    void takingsOfCancelledAndIssuedAlone()
    {
        QFETCH(QStringList, states);
        QFETCH(int, segments);
        QFETCH(QString, taken);
        QFETCH(QString, cancelled);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::invoice({.number = 1, .total = 100, .state = states[0]});
        Fixtures::invoice({.number = 2, .total = 50, .state = states[1]});
        QWidget *screen = Ui::open("GiornaliereS");
        QVERIFY(screen->findChild<QLineEdit *>("Text3")->isReadOnly());
        // Empty before the first run, so a "0" read afterwards is a computed result and not a
        // value the box began with.
        QCOMPARE(Ui::text(screen, "Text3"), QString());
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(segmentsOf(screen).size(), segments);
        QCOMPARE(Ui::text(screen, "Text2"), taken);
        QCOMPARE(Ui::text(screen, "Text3"), cancelled);
    }

    void chartLooksRightOnScreen()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        // The amounts all stay below 1000 and the four points reach only x 250, so the whole line
        // lies inside the visible part and every segment's middle can be looked up in the image.
        Fixtures::invoice({.number = 1, .total = 122});
        Fixtures::invoice({.number = 2, .total = 50});
        Fixtures::invoice({.number = 3, .total = 300});
        Fixtures::invoice({.number = 4, .total = 810.5});
        QWidget *screen = Ui::open("GiornaliereS");
        Ui::click(screen, "Command1");
        TakingsChart *chart = chartOf(screen);
        // grab() paints the widget into a pixmap, so other windows on the desktop cannot spoil the
        // picture.
        const QImage image = chart->grab().toImage();
        // Setting this variable saves the painted chart for a person to look at; the checks below
        // run the same either way.
        if (const QByteArray path = qgetenv("ZAMPALOG_CHART_PNG"); !path.isEmpty())
            image.save(QString::fromLocal8Bit(path));

        // y grows upwards: the origin is the bottom left corner, (1000, 1000) the top right.
        QCOMPARE(chart->toWidget({0, 0}), QPointF(0, chart->height()));
        QCOMPARE(chart->toWidget({1000, 1000}), QPointF(chart->width(), 0));
        // Three pixels in from the top right corner, far from the line and its labels, so the
        // plain background must show.
        QCOMPARE(image.pixelColor(chart->width() - 3, 3), TakingsChart::Background);
        // White lines: in the middle of each segment, and not where no line runs.
        for (const TakingsChart::Segment &segment : chart->segments()) {
            // Averaging the two ends in chart units gives the middle: the first segment, from (0,
            // 0) to (100, 122), is checked at (50, 61).
            const QPointF middle = chart->toWidget((segment.from + segment.to) / 2);
            QVERIFY2(pixelNear(image, middle, 250), qPrintable(QString::number(middle.x())));
        }
        // The line ends at x 250, so nothing is drawn near (600, 900). This also shows that the
        // background itself would not pass as white, which the checks above rely on.
        QVERIFY(!pixelNear(image, chart->toWidget({600, 900}), 250));
        // Each amount is written in black just below and to the right of its point.
        const QFontMetrics metrics(chart->font());
        for (const TakingsChart::Label &label : chart->labels()) {
            const QPointF corner = chart->toWidget(label.at);
            // boundingRect() measures from the baseline, so its top is above zero height. Moving
            // it down by the ascent places the text's top, not its baseline, at the label's point.
            const QRect text = metrics.boundingRect(label.text)
                                   .translated(corner.toPoint())
                                   .translated(0, metrics.ascent());
            bool dark = false;
            // Walks along the middle row of the text and stops at the first dark pixel. One is
            // enough, since gaps within and between the characters are expected.
            for (int x = text.left(); x <= text.right() && !dark; x += 1)
                dark = pixelNear(image, QPointF(x, text.center().y()), 60, true);
            QVERIFY2(dark, qPrintable(label.text));
        }
    }

    void moreThanAHundredInvoicesAllCount()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::invoices(130, 10.5, "07/04/26");
        QWidget *screen = Ui::open("GiornaliereS");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        const QList<QLineF> lines = segmentsOf(screen);
        // 130 invoices are more than fit across the chart, and each still needs its own segment
        // and label. The total is 130 * 10.5 = 1365.
        QCOMPARE(lines.size(), 130);
        // The nineteenth point is at 100 + 18 * 50 = 1000, the chart's right edge. Later points
        // are kept although they lie beyond it, the last at 100 + 129 * 50 = 6550.
        QCOMPARE(lines[18].p2(), QPointF(1000, 10.5)); // the nineteenth point is on the edge
        QCOMPARE(lines.last().p2(), QPointF(100 + 129 * 50, 10.5));
        QCOMPARE(chartOf(screen)->labels().size(), 130);
        QCOMPARE(Ui::text(screen, "Text2"), QString("1365"));

        // Amounts in cents make a total in cents, however many there are.
        TestDb::exec("UPDATE Fatture SET totale_complessivo = 0.1");
        // 0.1 has no exact binary form, so adding it 130 times as a double can drift in the last
        // digits. The box must still read exactly 13, and the second press must take the changed
        // amounts from the database.
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text2"), QString("13"));
    }

    void nothingOnThatDate_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::newRow("daily") << "GiornaliereS";
        QTest::newRow("at a date") << "AlladataS";
    }
    void nothingOnThatDate()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::invoice({.total = 122});
        QWidget *screen = Ui::open(screenName);
        Ui::click(screen, "Command1");
        // Proves that there is a chart and a total to clear before the date is changed.
        QCOMPARE(Ui::text(screen, "Text2"), QString("122"));
        // Another day: the earlier chart and total do not stay beside the message.
        Ui::setText(screen, "Text1", "08/04/26");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Fattura trovata"});
        QVERIFY(chartOf(screen)->segments().isEmpty());
        QVERIFY(chartOf(screen)->labels().isEmpty());
        // The box is empty here and not "0", which keeps a day without invoices apart from a day
        // of cancelled ones alone, where the takings read "0".
        QCOMPARE(Ui::text(screen, "Text2"), QString());
    }

    // The at-date screen brings what was typed into "dd/mm/yy"; the daily one takes it as is.
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("foundAtDate");
        QTest::addColumn<bool>("foundDaily");
        // The one form found by both screens, because it is written exactly as the invoice's date
        // is stored.
        QTest::newRow("stored form") << "07/04/26" << true << true;
        QTest::newRow("four-digit year") << "07/04/2026" << true << false;
        QTest::newRow("no leading zeros") << "7/4/26" << true << false;
        QTest::newRow("neither") << "7/4/2026" << true << false;
        QTest::newRow("blanks around") << " 7/4/2026 " << true << false;
        QTest::newRow("dashes") << "7-4-2026" << true << false;
        QTest::newRow("dots") << "07.04.26" << true << false;
        QTest::newRow("year first") << "2026-04-07" << true << false;
        // The missing year is taken from the fixed day, so "7/4" becomes 07/04/26.
        QTest::newRow("no year: this year") << "7/4" << true << false;
        // This row and the next are real dates without invoices, so both screens answer with the
        // notice that nothing was found, not with an error.
        QTest::newRow("another day") << "8/4/2026" << false << false;
        QTest::newRow("another year") << "7/4/2025" << false << false;
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(bool, foundAtDate);
        QFETCH(bool, foundDaily);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::invoice({.total = 122, .date = "07/04/26"});
        // Both screens search the same invoice in one run. Reading the log empties it, so the
        // second screen is judged on its own messages alone.
        for (const char *name : {"AlladataS", "GiornaliereS"}) {
            const bool found = QString(name) == "AlladataS" ? foundAtDate : foundDaily;
            QWidget *screen = Ui::open(name);
            Ui::setText(screen, "Text1", typed);
            Ui::click(screen, "Command1");
            QCOMPARE(log.takeSummary(),
                     found ? QStringList()
                           : QStringList{"Notice:Zampalog:Nessuna Fattura trovata"});
            QCOMPARE(Ui::text(screen, "Text2"), found ? QString("122") : QString());
        }
    }

    void shortDateForm_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty string here stands for a refusal, because the test turns a missing result into
        // one with value_or().
        QTest::addColumn<QString>("stored");
        QTest::newRow("as stored") << "07/04/26"
                                   << "07/04/26";
        // Day comes first, and single digits are padded in all three parts, the year included.
        QTest::newRow("all short") << "1/2/3"
                                   << "01/02/03";
        QTest::newRow("end of year") << "31/12/1999"
                                     << "31/12/99";
        // Passes only if "00" is read as 2000, a leap year; 1900 had no 29 February, so that
        // reading would be refused.
        QTest::newRow("leap day 2000") << "29/2/00"
                                       << "29/02/00";
        QTest::newRow("leap day 2024") << "29/02/2024"
                                       << "29/02/24";
        QTest::newRow("no leap day 2026") << "29/02/2026"
                                          << "";
        QTest::newRow("day 32") << "32/01/2026"
                                << "";
        QTest::newRow("month 13") << "01/13/2026"
                                  << "";
        // Years of one, two and four digits are accepted in the rows above, but three digits are
        // refused even though "026" could be read as a number.
        QTest::newRow("three-digit year") << "01/02/026"
                                          << "";
        // The year-first form is accepted with dashes throughout, as typedDates() shows, but not
        // when the separators differ.
        QTest::newRow("mixed separators, year first") << "2026-04/07"
                                                      << "";
        QTest::newRow("words") << "oggi"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void shortDateForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The day is fixed because the parser may need today's year; no screen or work folder is
        // needed to call it.
        FixedDay day(QDate(2026, 4, 7));
        QCOMPARE(AlladataS::shortDateOf(typed).value_or(QString()), stored);
    }

    void atDateRefusesWhatIsNotADate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Empty and blank input share one message asking for a date, while something typed that is
        // no real date, such as 31 February, gets the other message with an example.
        QTest::newRow("empty") << ""
                               << "Inserire la Data di Riferimento";
        QTest::newRow("blank") << "   "
                               << "Inserire la Data di Riferimento";
        QTest::newRow("not a date") << "31/02/2026"
                                    << "Data di Riferimento non valida: scriverla come "
                                       "giorno/mese/anno, per esempio 07/04/2026";
    }
    void atDateRefusesWhatIsNotADate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::invoice({.total = 122});
        QWidget *screen = Ui::open("AlladataS");
        // Keyboard focus is checked further down, and QApplication::focusWidget() reports a widget
        // only while one of the program's windows is active, hence the wait and the activation.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        // A first run with the date filled in at opening leaves a chart and a total of 122, so
        // their absence at the end shows that the refusal cleared them.
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text2"), QString("122"));
        Ui::setText(screen, "Text1", typed);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:" + message});
        // After a refusal the cursor must be back in the date box, ready for the correction.
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>("Text1"));
        QVERIFY(chartOf(screen)->segments().isEmpty());
        QCOMPARE(Ui::text(screen, "Text2"), QString());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated .moc has to be included here,
// after the class.
ZAMPALOG_TEST(TakingsChartTest)
#include "TakingsChartTest.moc"
