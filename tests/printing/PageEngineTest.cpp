/*
 * Checks page printing at three levels: the positions, fonts and units a page records, the rows
 * the layout code places on it, and whole documents printed from screens. The lower tests draw
 * straight on a RecordingPage and compare its texts and lines in centimetres. The document tests
 * set up a work folder and a letterhead first, then click a print button. With a
 * Printing::Recorder alive they inspect the captured page; without one they look at the PDF files
 * in "stampe" and the messages in a MessageLog.
 */
#include "support/PrintCheck.h"

#include "core/Settings.h"
#include "core/tax/StudioData.h"
#include "printing/Layout.h"
#include "printing/Letterhead.h"
#include "printing/PainterPage.h"
#include "printing/Printing.h"
#include "printing/RecordingPage.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

namespace {

// The expected numbers rely on the default style being 12 points, neither bold nor italic.
const Page::Style Courier12 = {};

// Expected positions are built from the measured line height, since the font behind Courier
// differs between platforms and a fixed number would fail on some of them.
double lineHeight12()
{
    return Page::lineHeight(Courier12);
}

} // namespace

// Qt Test runs each private slot as a test and calls one ending in _data first, to fill the table
// for the slot of the same name. QFETCH finds a column by its name and type, so both slots must
// change together.
class PageEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void courierMetrics()
    {
        // "Courier New" (Liberation Mono on Linux): 0.6 em a character, about 1.13 em a line.
        QCOMPARE(QFontInfo(Page::font(Courier12)).fixedPitch(), true);
        // Ten characters of 7.2 points (0.6 × 12) make 72 points, that is one inch or 2.54 cm.
        QVERIFY(std::abs(Page::textWidth(QStringLiteral("0123456789"), Courier12) -
                         10 * 7.2 / 72 * 2.54) < 0.005);
        // 12 points × 1.13 is about 13.6 points, or 0.48 cm. The range leaves room for the metrics
        // of the substitute font.
        QVERIFY2(lineHeight12() > 0.45 && lineHeight12() < 0.52,
                 qPrintable(QString::number(lineHeight12())));
        Page::Style small = Courier12;
        small.points = 8;
        // Line height must scale with the size: 8/12 of about 0.48 cm is about 0.32 cm. The
        // tolerance covers rounding in the font metrics.
        QVERIFY(std::abs(Page::lineHeight(small) - lineHeight12() * 8 / 12) < 0.01);
    }

    // printAndStay moves only x, by the width of the text; printLine then continues from there,
    // returns x to 0 and goes one line down. The left edge is 0, not the x given to moveTo.
    void printLineAndPrintAndStay()
    {
        RecordingPage page;
        page.setUnit(Page::Unit::Centimetres);
        page.moveTo(2.0, 3.0);
        page.printAndStay(QStringLiteral("abcd"));
        const double afterFour = 2.0 + Page::textWidth(QStringLiteral("abcd"), Courier12);
        QCOMPARE(page.currentX(), afterFour);
        QCOMPARE(page.currentY(), 3.0);
        page.printLine(QStringLiteral("ef"));
        QCOMPARE(page.currentX(), 0.0);
        QCOMPARE(page.currentY(), 3.0 + lineHeight12());
        page.emptyLine();
        QCOMPARE(page.currentY(), 3.0 + 2 * lineHeight12());
        page.printLine(QString()); // draws nothing, still moves
        QCOMPARE(page.currentY(), 3.0 + 3 * lineHeight12());
        page.printLine(QStringLiteral("gh"));

        // Three texts remain from five printing calls: emptyLine and the empty printLine move the
        // position but record nothing, which is why "gh" stands three lines below 3.0.
        const auto &texts = page.recording().texts;
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[0].text, QString("abcd"));
        QCOMPARE(texts[1].x, afterFour);
        QCOMPARE(texts[1].y, 3.0);
        QCOMPARE(texts[2].x, 0.0);
        QCOMPARE(texts[2].y, 3.0 + 3 * lineHeight12());
    }

    // The three cases expect the same result, so CR LF has to count as one break; taken as two, it
    // would push "due" a line too low.
    void lineBreaksContinueAtTheLeftEdge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF") << "uno\r\ndue\r\ntre";
        QTest::newRow("LF") << "uno\ndue\ntre";
        QTest::newRow("CR") << "uno\rdue\rtre";
    }
    void lineBreaksContinueAtTheLeftEdge()
    {
        QFETCH(QString, text);
        RecordingPage page;
        page.setUnit(Page::Unit::Centimetres);
        page.setBold(true);
        page.moveTo(6.0, 23.0);
        page.printLine(text);
        const auto &texts = page.recording().texts;
        QCOMPARE(texts.size(), 3);
        // Only the first piece keeps x 6.0. The following ones start at 0, one line height apart,
        // and keep the bold setting.
        const double h = lineHeight12();
        const QList<std::tuple<QString, double, double>> expected = {
            {"uno", 6.0, 23.0}, {"due", 0.0, 23.0 + h}, {"tre", 0.0, 23.0 + 2 * h}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(texts[i].text, std::get<0>(expected[i]));
            QCOMPARE(texts[i].x, std::get<1>(expected[i]));
            QVERIFY(std::abs(texts[i].y - std::get<2>(expected[i])) < 1e-9);
            QVERIFY(texts[i].bold);
        }
        // The position ends below the last piece, three lines down rather than one, so text
        // printed next does not cover the block.
        QVERIFY(std::abs(page.currentY() - (23.0 + 3 * h)) < 1e-9);
    }

    void unitsLinesAndTheEnd()
    {
        RecordingPage page(QStringLiteral("Prova"));
        // 1440 twips make an inch, so this point is 2.54 cm across and 5.08 cm down. The recording
        // holds centimetres whichever unit was set while drawing.
        page.moveTo(1440, 2880); // twips until centimetres are chosen
        page.printLine(QStringLiteral("x"));
        page.setUnit(Page::Unit::Centimetres);
        page.setLineWidth(4);
        page.setPaperA4();
        page.drawLine(0.5, 15, 10, 15);
        // Held by reference: the same object must show ended turning from false to true after
        // endDocument.
        const auto &recording = page.recording();
        QVERIFY(std::abs(recording.texts[0].x - 2.54) < 1e-9);
        QVERIFY(std::abs(recording.texts[0].y - 5.08) < 1e-9);
        QCOMPARE(recording.lines.size(), 1);
        QCOMPARE(recording.lines[0].x1, 0.5);
        QCOMPARE(recording.lines[0].x2, 10.0);
        QCOMPARE(recording.lines[0].y2, 15.0);
        QCOMPARE(recording.lines[0].widthPixels, 4);
        QVERIFY(recording.a4);
        QVERIFY(!recording.ended);
        QVERIFY(page.endDocument());
        QVERIFY(recording.ended);
        QVERIFY(!page.endDocument()); // a page is released once
    }

    // An empty value prints nothing at all, while an empty line inside a value draws nothing but
    // still takes up its space.
    void textBlock_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("three lines") << "uno\ndue\ntre" << QStringList{"uno", "due", "tre"};
        QTest::newRow("CR LF") << "uno\r\ndue" << QStringList{"uno", "due"};
        QTest::newRow("empty box") << "" << QStringList{};
        QTest::newRow("empty middle line") << "uno\n\ntre" << QStringList{"uno", "", "tre"};
    }
    void textBlock()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, lines);
        RecordingPage page;
        page.setUnit(Page::Unit::Centimetres);
        const QList<Layout::Row> rows = {
            Layout::textBlock(1.5, 16, 12, Layout::Regular, QStringLiteral("Referto:")),
            Layout::text(14.0, 24.0, 12, Layout::Bold, QStringLiteral("DR")),
        };
        // The callback supplies the value for a row at printing time. The "Referto:" given to the
        // block is not expected on the page.
        Layout::print(page, rows, {}, [&value](const Layout::Row &) { return value; });
        const auto &texts = page.recording().texts;
        // Lines of a block stand 1 cm apart, not one font line height: "uno", "due" and "tre" fall
        // at 16, 17 and 18. With an empty middle line "tre" still falls at 18.
        QList<ExpectedText> expected;
        for (int k = 0; k < lines.size(); ++k)
            if (!lines[k].isEmpty())
                expected.append({1.5, 16.0 + k, 12, "", lines[k]});
        expected.append({14.0, 24.0, 12, "B", "DR"}); // the row after the block stays in place
        const QString difference = firstDifference(texts, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void followingValuesCopiesAndCross()
    {
        RecordingPage page;
        page.setUnit(Page::Unit::Centimetres);
        // For a value row the first string is a label drawn before the value, in one text with it,
        // and the second is the key the callback sees as row.text.
        const QList<Layout::Row> copy = {
            Layout::value(2.0, 3.0, 12, Layout::Regular, QStringLiteral("Totale  "),
                          QStringLiteral("total")),
            Layout::following(
                Layout::value(2.5, 9.0, 10, Layout::Bold, QString(), QStringLiteral("date"))),
            Layout::following(Layout::text(4.0, 0, 12, Layout::Italic, QStringLiteral("fine"))),
        };
        QList<Layout::Row> rows = copy;
        // Shifting the first row is enough to carry its followers along: 3.0 becomes 13.0 and the
        // rows hanging from it also end up 10 cm lower.
        rows += Layout::shifted(copy, 10.0);
        rows += Layout::cross(0.5, 1.0, 20.0, 25.0);
        Layout::print(page, rows, {}, [](const Layout::Row &row) {
            return row.text == QLatin1String("total") ? QStringLiteral("127,5")
                                                      : QStringLiteral("05/03/26");
        });
        Page::Style bold10;
        bold10.points = 10;
        bold10.bold = true;
        // A following row stands one line of the row before it lower, whatever its own y.
        const double second = 3.0 + lineHeight12();
        // The step down uses the style of the row above, here 10 points bold, although "fine"
        // itself is 12 points. The y of 0 given to "fine" has no effect.
        const double third = second + Page::lineHeight(bold10);
        const QList<ExpectedText> expected = {
            {2.0, 3.0, 12, "", "Totale  127,5"},     {2.5, second, 10, "B", "05/03/26"},
            {4.0, third, 12, "I", "fine"},           {2.0, 13.0, 12, "", "Totale  127,5"},
            {2.5, second + 10, 10, "B", "05/03/26"}, {4.0, third + 10, 12, "I", "fine"},
        };
        const QString difference = firstDifference(page.recording().texts, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // A cross is two diagonals of the same rectangle. y grows downwards, so the first line
        // rises from bottom left to top right and the second falls from top left to bottom right.
        const auto &lines = page.recording().lines;
        QCOMPARE(lines.size(), 2);
        QCOMPARE(QList<double>({lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}),
                 QList<double>({0.5, 25.0, 20.0, 1.0}));
        QCOMPARE(QList<double>({lines[1].x1, lines[1].y1, lines[1].x2, lines[1].y2}),
                 QList<double>({0.5, 1.0, 20.0, 25.0}));
    }

    void letterheadLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\nd\r\n")
                               << QStringList{"a", "b", "c", "d"};
        QTest::newRow("no final line end")
            << QByteArray("a\r\nb\r\nc\r\nd") << QStringList{"a", "b", "c", "d"};
        // Only the first four lines count; anything after them is dropped without a message.
        QTest::newRow("more than four")
            << QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("CR alone") << QByteArray("a\rb\rc\rd\r") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("LF alone") << QByteArray("a\nb\nc\nd\n") << QStringList{"a", "b", "c", "d"};
        // The empty line must be kept, or "c" would move up into second place and a line would be
        // missing.
        QTest::newRow("empty second line")
            << QByteArray("a\r\n\r\nc\r\nd\r\n") << QStringList{"a", "", "c", "d"};
        QTest::newRow("UTF-8") << QByteArray(
                                      "Citt\xc3\xa0\r\nNiccol\xc3\xb2\r\n\xe2\x82\xac 5\r\nd\r\n")
                               << QStringList{"Città", "Niccolò", "€ 5", "d"};
        // The literal is split after the byte order mark because a hex escape takes as many hex
        // digits as follow, and the "a" would become part of it. The mark must not show up in the
        // first line.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf"
                                                      "a\r\nb\r\nc\r\nd\r\n")
                                        << QStringList{"a", "b", "c", "d"};
        // These bytes are not valid UTF-8, so they must be read as Windows-1252. The euro sign and
        // the curly quotes tell it from Latin-1, where 0x80, 0x93 and 0x94 are control codes.
        QTest::newRow("Windows-1252")
            << QByteArray("Citt\xe0\r\nNiccol\xf2\r\n\x80 5 \x93x\x94\r\nd\r\n")
            << QStringList{"Città", "Niccolò", "€ 5 “x”", "d"};
    }
    void letterheadLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        LetterheadFolder folder(bytes);
        MessageLog log;
        const auto read = Letterhead::read(Letterhead::reportsFile());
        QVERIFY(read.has_value());
        QCOMPARE(*read, lines);
        QVERIFY(log.all().isEmpty());
    }

    void letterheadBlockOnTheDocument()
    {
        WorkFolder work;
        LetterheadFolder folder;
        // The recorder has to exist before the click so that the page lands in it.
        Printing::Recorder recorder;
        QWidget *screen = Ui::open("Trattpers");
        Ui::click(screen, "Command1");
        QCOMPARE(recorder.count(), qsizetype(1));
        const auto &page = recorder.last();
        QVERIFY(page.ended);
        QVERIFY(page.a4);
        const QString difference =
            firstDifference(page.texts.mid(0, 4), LetterheadFolder::defaultBlock());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void letterheadWithEmptySecondLineAndEditsBetweenPrints()
    {
        WorkFolder work;
        LetterheadFolder folder("Uno\r\n\r\nTre\r\nQuattro\r\nCinque\r\n");
        Printing::Recorder recorder;
        QWidget *screen = Ui::open("ProcedureDia");
        Ui::click(screen, "Command1");
        // Each letterhead line has its own fixed place. The empty second line is not drawn, yet
        // "Tre" stays at 1.8 instead of moving up.
        QList<ExpectedText> block = {
            {6.0, 1.0, 12, "B", "Uno"},
            {8.0, 1.8, 8, "B", "Tre"},
            {6.0, 2.2, 8, "B", "Quattro"},
        };
        QString difference = firstDifference(recorder.last().texts.mid(0, 3), block);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(recorder.last().texts[3].y > 3.0); // nothing of "Cinque"

        folder.write("Nuovo\r\nDue\r\nTre\r\nQuattro\r\n"); // read afresh at every print
        Ui::click(screen, "Command1");
        QCOMPARE(recorder.count(), qsizetype(2));
        QCOMPARE(recorder.last().texts[0].text, QString("Nuovo"));
        QCOMPARE(recorder.last().texts[1].text, QString("Due"));
    }

    // Without the clinic's own letterhead file the documents take the studio's data; the
    // sample file that comes with the program prints only while the studio has no name, and
    // then says "ESEMPIO" at the foot of the page, below everything else.
    void letterheadOfTheStudio_data()
    {
        // "first" is the expected top line of the page; it stays empty for the sample alone, where
        // the block is checked with isSample instead.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("studio");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("sample");
        QTest::newRow("no file") << "none" << true << "Dott. Anna Neri - Medico Veterinario"
                                 << false;
        QTest::newRow("sample, studio's data")
            << "sample" << true << "Dott. Anna Neri - Medico Veterinario" << false;
        QTest::newRow("sample alone") << "sample" << false << QString() << true;
        QTest::newRow("clinic's own file")
            << "own" << true << "Ambulatorio Veterinario Pratoverde" << false;
    }
    void letterheadOfTheStudio()
    {
        QFETCH(QString, file);
        QFETCH(bool, studio);
        QFETCH(QString, first);
        QFETCH(bool, sample);
        WorkFolder work;
        Settings::useFile(work.filePath("impostazioni.ini"));
        // A failing QVERIFY returns from the slot at once, so the guard is what puts the settings
        // back for the later tests. Declared after work, it also runs before work is destroyed.
        const auto ownSettings = qScopeGuard([] { Settings::useFile(QString()); });
        // Starts with the clinic's own letterhead, which the "own" case leaves in place; the other
        // cases remove or overwrite it below.
        LetterheadFolder folder;
        if (file == "none") {
            folder.remove();
        } else if (file == "sample") {
            QFile shipped(QCoreApplication::applicationDirPath() + "/PTV-referti.txt");
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            folder.write(shipped.readAll());
        }
        if (studio) {
            // The top line puts the name before the surname and adds the profession; post code,
            // town and province are joined into one line, "56125 Pisa (PI)".
            StudioData data;
            data.surname = "Neri";
            data.name = "Dott. Anna";
            data.address = "Corso Italia 3";
            data.postCode = "56125";
            data.town = "Pisa";
            data.province = "PI";
            data.vatNumber = "12345678903";
            QVERIFY(Studio::save(data));
        }
        MessageLog log;
        Printing::Recorder recorder;
        QWidget *screen = Ui::open("Trattpers");
        Ui::click(screen, "Command1");
        QCOMPARE(recorder.count(), qsizetype(1));
        const QList<RecordingPage::Text> &texts = recorder.last().texts;
        QStringList block;
        for (const RecordingPage::Text &text : texts.mid(0, 4))
            block << text.text;
        if (sample)
            QVERIFY(Letterhead::isSample(block));
        else
            QCOMPARE(block.first(), first);
        if (file == "none")
            QCOMPARE(block.mid(1),
                     QStringList({"Corso Italia 3", "56125 Pisa (PI)", "P.IVA 12345678903"}));
        // The notice is looked for as the last text drawn, and must then also stand lower than
        // every other text.
        const bool noticed = texts.last().text == Letterhead::SampleNotice;
        QCOMPARE(noticed, sample);
        if (noticed) {
            for (const RecordingPage::Text &text : texts.mid(0, texts.size() - 1))
                QVERIFY(text.y < texts.last().y);
        }
        // Falling back to the studio's data or to the sample is a normal case and must not raise a
        // message.
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void noLetterheadNoPage_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file")
            << true << QByteArray() << "Impossibile leggere il file dell'intestazione \"%1\"";
        QTest::newRow("three lines") << false << QByteArray("a\r\nb\r\nc\r\n")
                                     << "Il file dell'intestazione \"%1\" ha meno di quattro righe";
        QTest::newRow("empty file")
            << false << QByteArray() << "Il file dell'intestazione \"%1\" ha meno di quattro righe";
    }
    // No studio data is saved here, so nothing can stand in for an unusable letterhead. Printing
    // must stop with one error and leave no file behind.
    void noLetterheadNoPage()
    {
        QFETCH(bool, missing);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        WorkFolder work;
        LetterheadFolder folder(bytes);
        if (missing)
            folder.remove();
        MessageLog log;
        QWidget *screen = Ui::open("RefertoUrine");
        Ui::click(screen, "Command1"); // destination: PDF files, as in every test
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].kind, Message::Error);
        QCOMPARE(messages[0].title, QString("ERRORE"));
        QCOMPARE(messages[0].icon, QMessageBox::Critical);
        // Compares only the beginning, so more detail may follow the path. The path is expected
        // with the platform's own separators.
        QVERIFY2(messages[0].text.startsWith(
                     message.arg(QDir::toNativeSeparators(folder.reportsPath()))),
                 qPrintable(messages[0].text));
        QVERIFY(QDir(work.filePath("stampe")).entryList(QDir::Files).isEmpty());
    }

    void pdfFilesAreNeverOverwritten()
    {
        WorkFolder work;
        LetterheadFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("Trattpers");
        // Three quick prints can fall within the same second, giving the same time in the name;
        // the optional number at the end of the pattern keeps such files apart.
        for (int i = 0; i < 3; ++i)
            Ui::click(screen, "Command1");
        const QStringList files = QDir(work.filePath("stampe")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3);
        // Each page is reported with its own file.
        QStringList notices;
        for (const QString &file : files)
            notices << "Notice:Zampalog:" + PainterPage::fileWritten(QDir::toNativeSeparators(
                                                work.filePath("stampe/" + file)));
        QStringList reported = log.takeSummary();
        // Both lists are sorted because the order of printing need not match the order of the file
        // names.
        reported.sort();
        notices.sort();
        QCOMPARE(reported, notices);
        for (const QString &file : files)
            QVERIFY2(QRegularExpression("^Trattpers_\\d{8}_\\d{6}(_\\d+)?\\.pdf$")
                         .match(file)
                         .hasMatch(),
                     qPrintable(file));
    }

    void unwritablePdfFolderIsReported()
    {
        WorkFolder work;
        LetterheadFolder folder;
        MessageLog log;
        // The file occupies the folder's name, so the folder cannot be created; this works the
        // same on all platforms, without changing permissions.
        QFile blocker(work.filePath("stampe")); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QWidget *screen = Ui::open("Trattpers");
        Ui::click(screen, "Command1");
        const QStringList summary = log.takeSummary();
        // Exactly one entry: the failure is reported once and no notice claims that a file was
        // written.
        QCOMPARE(summary.size(), 1);
        QVERIFY2(summary[0].startsWith("Error:ERRORE:Impossibile scrivere il file di stampa"),
                 qPrintable(summary[0]));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class.
ZAMPALOG_TEST(PageEngineTest)
#include "PageEngineTest.moc"
