/*
 * Prints filled-in screens to PDF files and reads the pages back with poppler's command-line tools
 * to see where words and table rules land. The main test runs once per screen name and prints each
 * screen twice: first under a recorder, whose words become the expectation, then into the "stampe"
 * folder of a temporary work folder, whose PDF must show the same words in the same places. The
 * second test needs no recording, as it looks for accented words by their text and for the table's
 * rules by the darkness of rendered pixels.
 */
#include "PdfWords.h"
#include "support/PrintCheck.h"

#include "printing/PainterPage.h"
#include "printing/Printing.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocumentFragment>

using namespace PdfWords;

namespace {

// The recorder is only tested for null and never called: the caller's object has to exist before
// the button is clicked. With one, the result is empty and the page is read from the recorder
// instead.
QString printToPdf(const QString &screen, const WorkFolder &work, Printing::Recorder *recorder)
{
    QWidget *window = Ui::open(screen);
    fillEveryField(window);
    Ui::setText(window, "Text2", QStringLiteral("Niccolò Bàrtoli d'Àrezzo"));
    if (recorder) {
        Ui::click(window, "Command1");
        return {};
    }
    Ui::click(window, "Command1");
    const QStringList files = QDir(work.filePath("stampe")).entryList(QDir::Files);
    // No file, or more than one, gives an empty path, which the caller's check for one PDF per
    // page turns into a failure.
    return files.size() == 1 ? work.filePath("stampe/" + files[0]) : QString();
}

} // namespace

class PdfTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *tool : {"pdftotext", "pdftoppm"})
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     "poppler-utils is needed to read the pages back");
    }

    void wordsStandWhereTheTableSays_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *screen :
             {"Trattpers", "ProcedureDia", "RefertoUrine", "AttestatoMicrochip", "Preventivo",
              "RefertoCoprologico", "RefertoCitologico", "RefertoVisitaOrtopedia", "RefertoVisita",
              "CertRabbia", "CertificatoMorte", "dimissione"})
            QTest::newRow(screen) << screen;
    }
    void wordsStandWhereTheTableSays()
    {
        QFETCH(QString, screen);
        WorkFolder work;
        LetterheadFolder folder("Ambulatorio Veterinario Città Felice\r\nDott.ssa Niccolò\r\n"
                                "Via Garibaldi 1\r\nTel. 051 123456\r\n");
        MessageLog log;
        // The same page, once recorded and once on paper.
        QList<Word> expected;
        {
            // The recorder lives only in this block, so it is gone before the second printing, and
            // its words must be copied out before the block ends.
            Printing::Recorder recorder;
            printToPdf(screen, work, &recorder);
            QCOMPARE(recorder.count(), qsizetype(1));
            expected = wordsOf(recorder.last());
        }
        Ui::closeAll();
        const QString pdf = printToPdf(screen, work, nullptr);
        QVERIFY2(!pdf.isEmpty(), "one PDF file per page");
        // One word after the page: where it went, with the offer to open it.
        QCOMPARE(log.takeSummary(),
                 QStringList("Notice:Zampalog:" +
                             PainterPage::fileWritten(QDir::toNativeSeparators(pdf))));

        const QList<Word> found = wordsOf(pdf);
        // Two empty lists would count as a match in firstMismatch, so a page that reads back
        // nearly blank has to fail here.
        QVERIFY(found.size() > 20);
        const QString mismatch = firstMismatch(expected, found);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void accentedLettersAndTheRuledTable()
    {
        WorkFolder work;
        LetterheadFolder folder;
        MessageLog log;
        const QString pdf = printToPdf(QStringLiteral("Preventivo"), work, nullptr);
        QCOMPARE(log.takeSummary(),
                 QStringList("Notice:Zampalog:" +
                             PainterPage::fileWritten(QDir::toNativeSeparators(pdf))));
        QStringList texts;
        for (const Word &word : wordsOf(pdf))
            texts << word.text;
        for (const char *word : {"Niccolò", "Bàrtoli", "d'Àrezzo", "altresì"})
            QVERIFY2(texts.contains(QString::fromUtf8(word)), word);

        // The rules of the table, seen on the page at 100 dpi.
        const QString png = work.filePath("page");
        // With -singlefile the tool adds ".png" to the given name and no page number, so the image
        // is found at a known path.
        QCOMPARE(QProcess::execute("pdftoppm", {"-png", "-r", "100", "-singlefile", pdf, png}), 0);
        const QImage image(png + ".png");
        QVERIFY(!image.isNull());
        // Positions on the page, measured from where a PDF file's page starts.
        const auto dark = [&image](double x, double y) {
            // Centimetres become pixels at 100 per inch: x = 3.0 gives (3.0 + 0.423) / 2.54 * 100
            // = 134.8, so column 135.
            const int px = qRound((x + PdfFileOrigin) / 2.54 * 100);
            const int py = qRound((y + PdfFileOrigin) / 2.54 * 100);
            // One dark pixel among the nine around the point is enough, which absorbs rounding and
            // thin lines. A negated check therefore needs all nine to be light.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (qGray(image.pixel(px + dx, py + dy)) < 128)
                        return true;
            return false;
        };
        for (const double y : {15.0, 20.0, 25.0}) {
            QVERIFY(dark(3.0, y));
            QVERIFY(dark(12.0, y));
            QVERIFY(!dark(10.25, y)); // the gap between the two halves
        }
        // At 15.7 the probe lies between the horizontal rules at 15.0 and 20.0, so only vertical
        // rules can darken it.
        for (const double x : {0.5, 5.0, 7.5, 10.0, 10.5, 15.0, 17.5, 20.0})
            QVERIFY2(dark(x, 15.7), qPrintable(QString::number(x)));
        QVERIFY(!dark(3.0, 25.4));
    }
};

ZAMPALOG_TEST(PdfTest)
#include "PdfTest.moc"
