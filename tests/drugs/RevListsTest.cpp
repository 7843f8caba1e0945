/*
 * Checks the two lists drawn from the stock's movements, the packs handed to owners in a period
 * and the packs left on a day, first as RevLists returns them and then as the screen prints or
 * saves them. fortnight records a fixed set of movements that most tests count on. Tests that need
 * a folder or a day make them as locals before recording anything. Printing goes to a Recorder
 * while one exists and to a PDF file otherwise. A list that was made leaves a row in ElenchiREV,
 * and a made alignment silences the reminder for its deadline.
 */
#include "DrugFixtures.h"
#include "support/Fixtures.h"
#include "support/PrintCheck.h"
#include "support/TestMain.h"

#include "core/ShortDate.h"
#include "core/stores/DrugCatalogue.h"
#include "core/stores/DrugStock.h"
#include "core/stores/RevLists.h"
#include "printing/Printing.h"

#include <QDir>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// The movements of a fortnight, counted by hand below.
//   AMOXIVET 104512018: loads 10 (L1, 01/05), 5 (L2, 03/05); to owners 2 (04/05), 3 (08/05),
//     1 (11/05); in clinic 1 (06/05)                                 -> left on 10/05: 9
//   FIPROSPOT 104990012: load 4 (F1, 01/05); to owners 4 (07/05)    -> left on 10/05: 0
//   MELOXIDOL 106780015: load 6 (M1, 02/05); destroyed 2 (09/05); to an owner 1 (12/05)
//                                                                  -> left on 10/05: 4
// Handed to owners from 04/05 to 10/05: AMOXIVET 5, FIPROSPOT 4.
void fortnight()
{
    // Callers have made their WorkFolder by now, before this connection is opened.
    const Connection db;
    QVERIFY(DrugCatalogue::importText(db, DrugFixtures::Catalogue).imported());
    struct Move
    {
        const char *aic;
        const char *lot;
        MovementKind kind;
        int packs;
        const char *day;
    };
    // In order of day, so that each lot is loaded before packs are taken from it. Packs are
    // positive in every row: the kind decides whether they enter or leave.
    const Move moves[] = {
        {"104512018", "L1", MovementKind::Load, 10, "2026-05-01"},
        {"104990012", "F1", MovementKind::Load, 4, "2026-05-01"},
        {"106780015", "M1", MovementKind::Load, 6, "2026-05-02"},
        {"104512018", "L2", MovementKind::Load, 5, "2026-05-03"},
        {"104512018", "L1", MovementKind::ToOwner, 2, "2026-05-04"},
        {"104512018", "L1", MovementKind::InClinic, 1, "2026-05-06"},
        {"104990012", "F1", MovementKind::ToOwner, 4, "2026-05-07"},
        {"104512018", "L2", MovementKind::ToOwner, 3, "2026-05-08"},
        {"106780015", "M1", MovementKind::Destroyed, 2, "2026-05-09"},
        {"104512018", "L1", MovementKind::ToOwner, 1, "2026-05-11"},
        {"106780015", "M1", MovementKind::ToOwner, 1, "2026-05-12"},
    };
    for (const Move &move : moves) {
        StockMovement movement;
        movement.aic = move.aic;
        movement.lot = move.lot;
        movement.kind = move.kind;
        movement.packs = move.packs;
        movement.day = move.day;
        movement.expiry = "2027-12-31";
        QVERIFY(DrugStock::record(db, movement).ok());
    }
}

// Puts a list in a form that is short to compare, such as "104512018 5"; the drug's name is left
// to the tests of the CSV and of the print.
QStringList shown(const std::vector<RevLine> &lines)
{
    QStringList texts;
    for (const RevLine &line : lines)
        texts << QString("%1 %2").arg(line.aic).arg(line.packs);
    return texts;
}

// Gives null when the screen does not open or show in time, which callers check first.
QWidget *openLists()
{
    QWidget *screen = Ui::open("ElenchiREV");
    return screen && QTest::qWaitForWindowExposed(screen) ? screen : nullptr;
}

} // namespace

// The two lists for the REV against figures counted by hand, printed and written, and the
// reminder of the alignment.
class RevListsTest : public QObject
{
    Q_OBJECT

private slots:
    // Only the windows are left to close here: folder and day belong to the single tests and end
    // with them.
    void cleanup() { Ui::closeAll(); }

    void listsAgainstHandCountedFigures_data()
    {
        // True asks for the packs handed to owners from one day to the other, false for the stock
        // on the day in "from"; the stock rows leave "to" as a null date.
        QTest::addColumn<bool>("weekly");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("lines");
        // AMOXIVET counts 2 + 3 = 5. The pack used in clinic on 06/05 and the MELOXIDOL destroyed
        // on 09/05 fall in the week but were not handed to an owner.
        QTest::newRow("week to owners") << true << QDate(2026, 5, 4) << QDate(2026, 5, 10)
                                        << QStringList{"104512018 5", "104990012 4"};
        QTest::newRow("the next week") << true << QDate(2026, 5, 11) << QDate(2026, 5, 17)
                                       << QStringList{"104512018 1", "106780015 1"};
        // Both ends belong to the period, so the same day twice gives that day's packs.
        QTest::newRow("one day") << true << QDate(2026, 5, 8) << QDate(2026, 5, 8)
                                 << QStringList{"104512018 3"};
        // An empty list is a good result and not a failure: the test also requires the flag to be
        // false.
        QTest::newRow("a week before any")
            << true << QDate(2026, 4, 20) << QDate(2026, 4, 26) << QStringList();
        // FIPROSPOT is missing because 4 loaded less 4 handed out leaves none, and a drug with no
        // packs gets no line.
        QTest::newRow("stock on 10/05")
            << false << QDate(2026, 5, 10) << QDate() << QStringList{"104512018 9", "106780015 4"};
        // The load of lot L2 on 03/05 comes a day later and must not count, so AMOXIVET is at 10.
        QTest::newRow("stock on 02/05")
            << false << QDate(2026, 5, 2) << QDate()
            << QStringList{"104512018 10", "104990012 4", "106780015 6"};
        // After the last movement: 15 - 2 - 1 - 3 - 1 = 8 for AMOXIVET and 6 - 2 - 1 = 3 for
        // MELOXIDOL.
        QTest::newRow("stock at the end")
            << false << QDate(2026, 12, 31) << QDate() << QStringList{"104512018 8", "106780015 3"};
    }
    void listsAgainstHandCountedFigures()
    {
        QFETCH(bool, weekly);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, lines);
        WorkFolder folder;
        // Some movements and periods lie after this day: the lists go by the days passed to them.
        FixedDay day(QDate(2026, 5, 4));
        fortnight();
        const Connection db;
        // Starts as true, so the check below passes only if the call itself reports success.
        bool failed = true;
        const std::vector<RevLine> list = weekly ? RevLists::weeklyUnload(db, from, to, &failed)
                                                 : RevLists::stockAlignment(db, from, &failed);
        QVERIFY(!failed);
        QCOMPARE(shown(list), lines);
    }

    void csvHasAHeadingAndQuotesWhatNeedsIt()
    {
        // The second name has both a semicolon, which would split the field, and quotes, which are
        // doubled inside the quoted field. Each line ends with CR LF, the last one too.
        const std::vector<RevLine> lines{{"104512018", "AMOXIVET 250 mg - 10 compresse", 5},
                                         {"105230011", "CLAVUDOG; 50 mg \"appetibili\"", 2}};
        QCOMPARE(RevLists::csv(lines),
                 QByteArray("codice_aic;medicinale;confezioni\r\n"
                            "104512018;AMOXIVET 250 mg - 10 compresse;5\r\n"
                            "105230011;\"CLAVUDOG; 50 mg \"\"appetibili\"\"\";2\r\n"));
    }

    void alignmentDeadlines_data()
    {
        // The deadlines are 5 January and 5 July. One is returned from 7 days before it up to the
        // day itself, and a null date at other times.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("deadline");
        QTest::newRow("8 days before") << QDate(2026, 12, 28) << QDate();
        // 29 December plus 7 days is 5 January, so the deadline belongs to the following year.
        QTest::newRow("7 days before, over the new year")
            << QDate(2026, 12, 29) << QDate(2027, 1, 5);
        QTest::newRow("1 January") << QDate(2027, 1, 1) << QDate(2027, 1, 5);
        QTest::newRow("the day itself") << QDate(2027, 1, 5) << QDate(2027, 1, 5);
        QTest::newRow("the day after") << QDate(2027, 1, 6) << QDate();
        QTest::newRow("28 June") << QDate(2026, 6, 28) << QDate(2026, 7, 5);
        QTest::newRow("27 June") << QDate(2026, 6, 27) << QDate();
        // 5 April is only four days away, but no deadline falls in spring.
        QTest::newRow("spring") << QDate(2026, 4, 1) << QDate();
    }
    void alignmentDeadlines()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, deadline);
        QCOMPARE(RevLists::alignmentDeadline(today), deadline);
    }

    // The reminder shows in the week before a deadline, for a clinic that keeps its stock here,
    // until the alignment was made.
    void theReminderStopsOnceTheAlignmentIsMade()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 7, 1));
        const Connection db;
        // The day lies in the week before 5 July, yet nothing is asked while no stock has been
        // recorded.
        QCOMPARE(RevLists::alignmentReminder(db, QDate(2026, 7, 1)), QString());
        fortnight();
        const QString reminder = "Entro il 05/07/2026 va fatto nel REV l'allineamento delle "
                                 "giacenze dei farmaci: l'elenco delle confezioni è in \"Elenchi "
                                 "REV\", \"Allineamento giacenze\".";
        QCOMPARE(RevLists::alignmentReminder(db, QDate(2026, 7, 1)), reminder);
        // 15 days before the deadline it is too early, even with drugs in stock.
        QCOMPARE(RevLists::alignmentReminder(db, QDate(2026, 6, 20)), QString());
        // Having made the weekly list does not count as the alignment: the reminder stays.
        QVERIFY(RevLists::markMade(db, RevLists::Kind::WeeklyUnload, QDate(2026, 6, 24),
                                   QDate(2026, 6, 30), "Medico"));
        QCOMPARE(RevLists::alignmentReminder(db, QDate(2026, 7, 1)), reminder);
        // An alignment describes one day, so both dates are the same. Made on 30/06, inside the
        // week before 5 July, it covers that deadline up to the day itself.
        QVERIFY(RevLists::markMade(db, RevLists::Kind::StockAlignment, QDate(2026, 6, 30),
                                   QDate(2026, 6, 30), "Medico"));
        QCOMPARE(RevLists::alignmentReminder(db, QDate(2026, 7, 1)), QString());
        QCOMPARE(RevLists::alignmentReminder(db, QDate(2026, 7, 5)), QString());
        // The next deadline asks again.
        QCOMPARE(RevLists::alignmentReminder(db, QDate(2026, 12, 30)).left(20),
                 QString("Entro il 05/01/2027 "));
    }

    // The printed list: its heading, a line per AIC, the total; and the list is remembered.
    void theWeeklyUnloadPrints()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 10));
        LetterheadFolder letterhead;
        fortnight();
        MessageLog log;
        QWidget *screen = openLists();
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QString("Elenchi REV"));
        // With today at 10/05/2026 the screen proposes the seven days that end today. The boxes
        // show two-digit years, the printed heading four.
        QCOMPARE(Ui::text(screen, "Text1"), QString("04/05/26"));
        QCOMPARE(Ui::text(screen, "Text2"), QString("10/05/26"));
        // Has to exist before the click: it receives the pages, so no file is written and no
        // message follows.
        Printing::Recorder recorder;
        Ui::click(screen, "Command2");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(recorder.count(), 1);
        QList<RecordingPage::Text> printed = recorder.page(0).texts;
        // The letterhead's four texts come first on the page; without them the list starts at its
        // heading.
        printed.erase(printed.begin(), printed.begin() + 4); // the letterhead block
        // Each entry is the position across and down, the size, the style and the text. Lines
        // follow each other at 0.5, and the total, 5 + 4 = 9, stands a little apart from the last.
        // An empty answer means no difference.
        QCOMPARE(firstDifference(printed,
                                 {{1, 3.6, 12, "B",
                                   "Scarico settimanale dal 04/05/2026 al 10/05/2026 - "
                                   "pagina 1 di 1"},
                                  {1, 4.4, 10, "B", "AIC"},
                                  {3.6, 4.4, 10, "B", "Medicinale"},
                                  {16.5, 4.4, 10, "B", "Confezioni"},
                                  {1, 5.0, 10, "", "104512018"},
                                  {3.6, 5.0, 10, "", "AMOXIVET 250 mg - 10 compresse divisibili"},
                                  {16.5, 5.0, 10, "", "5"},
                                  {1, 5.5, 10, "", "104990012"},
                                  {3.6, 5.5, 10, "", "FIPROSPOT 50 mg - 1 pipetta da 0,5 ml"},
                                  {16.5, 5.5, 10, "", "4"},
                                  {3.6, 6.2, 10, "B", "Totale confezioni"},
                                  {16.5, 6.2, 10, "B", "9"}}),
                 QString());
        // Printing also remembers the list, with its name, its period and the user who made it.
        const QList<QVariantMap> made = TestDb::rows("SELECT * FROM ElenchiREV");
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0].value("elenco").toString(), QString("Scarico settimanale"));
        QCOMPARE(made[0].value("dal").toString(), QString("2026-05-04"));
        QCOMPARE(made[0].value("al").toString(), QString("2026-05-10"));
        QVERIFY(!made[0].value("utente").toString().isEmpty());
    }

    // A list longer than a page goes on over more pages, the total on the last.
    void aLongListTakesPages()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 10));
        LetterheadFolder letterhead;
        {
            const Connection db;
            // Forty drugs with names from FARMACO 00 to FARMACO 39; the two digits keep the order
            // by name the same as the order by AIC. They are written straight into the catalogue,
            // as the list needs more drugs than the other tests use.
            for (int i = 0; i < 40; ++i) {
                const QString aic = QString::number(100000100 + i);
                TestDb::exec("INSERT INTO CatalogoFarmaci (codice_aic, medicinale_veterinario, "
                             "ritirato) VALUES (?, ?, 0)",
                             {aic, QString("FARMACO %1").arg(i, 2, 10, QChar('0'))});
                StockMovement load;
                load.aic = aic;
                load.lot = "L";
                load.expiry = "2027-01-31";
                // Gives 1, 2, 3, 1, 2, 3 and so on, so the total differs from the number of lines.
                load.packs = 1 + i % 3;
                load.day = "2026-05-01";
                QVERIFY(DrugStock::record(db, load).ok());
            }
        }
        MessageLog log;
        QWidget *screen = openLists();
        QVERIFY(screen);
        // Switches from the weekly list to the stock alignment.
        screen->findChild<QRadioButton *>("Option2")->setChecked(true);
        Printing::Recorder recorder;
        Ui::click(screen, "Command2");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(recorder.count(), 2);
        // Collects a page's texts in the order they were drawn. Searching this list compares whole
        // texts, so a drug's name has to match in full.
        const auto texts = [&recorder](int page) {
            QStringList all;
            for (const RecordingPage::Text &text : recorder.page(page).texts)
                all << text.text;
            return all;
        };
        QVERIFY(texts(0).contains("Allineamento giacenze al 10/05/2026 - pagina 1 di 2"));
        QVERIFY(texts(1).contains("Allineamento giacenze al 10/05/2026 - pagina 2 di 2"));
        // The first page takes 32 drugs, 00 to 31, and the other 8 go on the second.
        QVERIFY(texts(0).contains("FARMACO 31"));
        QVERIFY(!texts(0).contains("FARMACO 32"));
        QVERIFY(texts(1).contains("FARMACO 32"));
        QVERIFY(texts(1).contains("FARMACO 39"));
        QVERIFY(!texts(0).contains("Totale confezioni"));
        // 14 packs of 1, 13 of 2 and 13 of 3.
        QCOMPARE(texts(1).mid(texts(1).indexOf("Totale confezioni") + 1, 1), QStringList{"79"});
    }

    // On paper: the alignment's page as a PDF file, read back.
    void theAlignmentPrintsOnPaper()
    {
        // The test needs an outside program to read the PDF; on a machine without it the test is
        // skipped and not failed.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is missing (poppler-utils)");
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 10));
        LetterheadFolder letterhead;
        fortnight();
        MessageLog log;
        QWidget *screen = openLists();
        QVERIFY(screen);
        screen->findChild<QRadioButton *>("Option2")->setChecked(true);
        // No Recorder exists here, so the print goes the real way and ends as a PDF file in
        // "stampe".
        Ui::click(screen, "Command2");
        QCOMPARE(log.take().size(), 1); // the file written, offered to open
        const QStringList files = QDir("stampe").entryList({"ElenchiREV_*.pdf"});
        // Makes sure there is exactly one file before the first is taken below.
        QCOMPARE(files.size(), 1);
        QProcess pdftotext;
        // The layout option keeps a line of the list on one line of text, so the patterns below
        // can match a drug with its packs; the final dash sends the text to standard output.
        pdftotext.start("pdftotext", {"-layout", QDir("stampe").filePath(files[0]), "-"});
        // If the program does not start or takes more than 30 seconds, the wait gives false and
        // the exit code is not looked at.
        QVERIFY(pdftotext.waitForFinished(30000) && pdftotext.exitCode() == 0);
        const QString page = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(page.contains("Allineamento giacenze al 10/05/2026 - pagina 1 di 1"),
                 qPrintable(page));
        // The gap between the columns can be of varying width, hence one or more spaces.
        QVERIFY(page.contains(QRegularExpression("104512018 +AMOXIVET 250 mg - 10 compresse "
                                                 "divisibili +9")));
        QVERIFY(page.contains(QRegularExpression("106780015 +MELOXIDOL .* +4")));
        // FIPROSPOT has no packs left on 10/05, so it is not printed, and the total is 9 + 4 = 13.
        QVERIFY(!page.contains("104990012"));
        QVERIFY(page.contains(QRegularExpression("Totale confezioni +13")));
    }

    void theListIsWrittenAsCsv()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 10));
        fortnight();
        MessageLog log;
        QWidget *screen = openLists();
        QVERIFY(screen);
        // Replaces the proposed week with the next one, in which one pack each of AMOXIVET and
        // MELOXIDOL was handed out.
        Ui::setText(screen, "Text1", "11/05/2026");
        Ui::setText(screen, "Text2", "17/05/2026");
        Ui::click(screen, "Command4");
        // The file's name carries the period, each day written as year, month and day.
        const QString path =
            QDir("stampe").absoluteFilePath("scarico_settimanale_20260511_20260517.csv");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:File CSV salvato:\n" +
                                                QDir::toNativeSeparators(path)});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The comma in "1,5 mg/ml" is enough for a name to be quoted, though the fields are
        // separated by semicolons.
        QCOMPARE(file.readAll(),
                 QByteArray("codice_aic;medicinale;confezioni\r\n"
                            "104512018;AMOXIVET 250 mg - 10 compresse divisibili;1\r\n"
                            "106780015;\"MELOXIDOL 1,5 mg/ml sospensione orale - flacone da 32 "
                            "ml\";1\r\n"));
        // The mask keeps the bits of user, group and others and drops the separate owner bits. The
        // user may read and write; the others have no access.
        QCOMPARE(QFile::permissions(path) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Saving the CSV remembers the list just as printing does.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM ElenchiREV").toInt(), 1);
    }

    void checksTheDays_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("messages");
        // February has no day 31. The wanted message is built with the same function of ShortDate,
        // so only the box's name is fixed here.
        QTest::newRow("no day") << "31/02/2026"
                                << "07/05/2026"
                                << QStringList{"Error:ERRORE:" + ShortDate::invalidText("Dal")};
        QTest::newRow("backwards")
            << "10/05/2026"
            << "04/05/2026"
            << QStringList{R"(Error:ERRORE:Il giorno "Al" viene prima del giorno "Dal")"};
        // Both days are good, but the first movement is of 01/05: the user gets a notice and not
        // an error.
        QTest::newRow("nothing handed out")
            << "01/04/2026"
            << "07/04/2026"
            << QStringList{"Notice:Zampalog:Nessuna confezione consegnata nel periodo"};
    }
    void checksTheDays()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, messages);
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 10));
        fortnight();
        MessageLog log;
        QWidget *screen = openLists();
        QVERIFY(screen);
        Ui::setText(screen, "Text1", from);
        Ui::setText(screen, "Text2", to);
        // In place before the click, so that a page printed by mistake would be counted.
        Printing::Recorder recorder;
        Ui::click(screen, "Command2");
        QCOMPARE(log.takeSummary(), messages);
        QCOMPARE(recorder.count(), 0);
        // Where nothing is printed, nothing may be remembered as made either.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM ElenchiREV").toInt(), 0);
    }
};

ZAMPALOG_TEST(RevListsTest)

#include "RevListsTest.moc"
