#include "PrintCheck.h"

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

namespace {

constexpr double PointsPerCentimetre = 72 / 2.54;
constexpr double PageWidth = 21.0;
constexpr double Tolerance = 0.05; // half a millimetre

struct Word
{
    double x;
    double y;
    double height;
    double width;
    QString text;
};

// The words of the PDF's first page as pdftotext -bbox reads them, in centimetres.
QList<Word> wordsOf(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(pdf));
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">(.*?)</word>"));
    QList<Word> words;
    for (const QRegularExpressionMatch &match : word.globalMatch(html)) {
        const double xMin = match.captured(1).toDouble();
        const double yMin = match.captured(2).toDouble();
        words.append({xMin / PointsPerCentimetre, yMin / PointsPerCentimetre,
                      (match.captured(4).toDouble() - yMin) / PointsPerCentimetre,
                      (match.captured(3).toDouble() - xMin) / PointsPerCentimetre,
                      QTextDocumentFragment::fromHtml(match.captured(5)).toPlainText()});
    }
    return words;
}

// The words that the recorded page puts on paper, each at the start of its character cell.
QList<Word> wordsOf(const RecordingPage::Recording &page)
{
    QList<Word> words;
    for (const RecordingPage::Text &text : page.texts) {
        Page::Style style;
        style.points = text.points;
        const double cell = Page::textWidth(QStringLiteral("M"), style);
        qsizetype start = -1;
        for (qsizetype i = 0; i <= text.text.size(); ++i) {
            const bool blank = i == text.text.size() || text.text[i] == QLatin1Char(' ');
            if (!blank && start < 0)
                start = i;
            if (blank && start >= 0) {
                words.append({text.x + static_cast<double>(start) * cell, text.y,
                              Page::lineHeight(style), static_cast<double>(i - start) * cell,
                              text.text.mid(start, i - start)});
                start = -1;
            }
        }
    }
    // Texts that touch on one line read back as one word, as they look on paper ("Tel:" runs
    // into the value at 11.0).
    std::stable_sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    QList<Word> joined;
    for (const Word &word : words) {
        if (!joined.isEmpty()) {
            Word &last = joined.last();
            if (last.y == word.y && last.height == word.height &&
                word.x - (last.x + last.width) < 0.04) {
                last.width = word.x + word.width - last.x;
                last.text += word.text;
                continue;
            }
        }
        joined.append(word);
    }
    return joined;
}

QString describe(const Word &word)
{
    return QStringLiteral("\"%1\" at (%2, %3)").arg(word.text).arg(word.x).arg(word.y);
}

QString printToPdf(const QString &screen, const WorkFolder &work, Printing::Recorder *recorder)
{
    QWidget *window = Ui::open(screen);
    fillEveryField(window);
    Ui::setText(window, "Text2", QStringLiteral("Niccolò Bàrtoli d'Àrezzo"));
    if (recorder) {
        Ui::click(window, "Command1");
        return QString();
    }
    Ui::click(window, "Command1");
    const QStringList files = QDir(work.filePath("stampe")).entryList(QDir::Files);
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
             {"Trattpers", "ProcedureDia", "RefertoUrine", "AttestatoMicrochip", "Preventivo"})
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
            Printing::Recorder recorder;
            printToPdf(screen, work, &recorder);
            QCOMPARE(recorder.count(), qsizetype(1));
            expected = wordsOf(recorder.last());
        }
        Ui::closeAll();
        const QString pdf = printToPdf(screen, work, nullptr);
        QVERIFY2(!pdf.isEmpty(), "one PDF file per page");
        QVERIFY(log.all().isEmpty());

        QList<Word> found = wordsOf(pdf);
        QVERIFY(found.size() > 20);
        int matched = 0;
        for (const Word &word : expected) {
            const bool onPaper = word.x + word.width <= PageWidth;
            qsizetype at = -1;
            for (qsizetype i = 0; i < found.size() && at < 0; ++i)
                if ((found[i].text == word.text ||
                     (!onPaper && word.text.startsWith(found[i].text))) &&
                    std::abs(found[i].x - word.x) <= Tolerance &&
                    std::abs(found[i].y - word.y) <= Tolerance &&
                    std::abs(found[i].height - word.height) <= Tolerance)
                    at = i;
            if (at >= 0) {
                found.removeAt(at);
                ++matched;
            } else {
                // A text that runs off the paper is neither wrapped nor cut: only what fits is
                // seen.
                QVERIFY2(!onPaper, qPrintable("not on the page: " + describe(word)));
            }
        }
        QVERIFY2(found.isEmpty(),
                 qPrintable("not printed by the table: " + describe(found.value(0))));
        QVERIFY(matched > 20);
    }

    void accentedLettersAndTheRuledTable()
    {
        WorkFolder work;
        LetterheadFolder folder;
        const QString pdf = printToPdf(QStringLiteral("Preventivo"), work, nullptr);
        QStringList texts;
        for (const Word &word : wordsOf(pdf))
            texts << word.text;
        for (const char *word : {"Niccolò", "Bàrtoli", "d'Àrezzo", "altresì"})
            QVERIFY2(texts.contains(QString::fromUtf8(word)), word);

        // The rules of the table, seen on the page at 100 dpi.
        const QString png = work.filePath("page");
        QCOMPARE(QProcess::execute("pdftoppm", {"-png", "-r", "100", "-singlefile", pdf, png}), 0);
        const QImage image(png + ".png");
        QVERIFY(!image.isNull());
        const auto dark = [&image](double x, double y) {
            const int px = qRound(x / 2.54 * 100);
            const int py = qRound(y / 2.54 * 100);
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
        for (const double x : {0.5, 5.0, 7.5, 10.0, 10.5, 15.0, 17.5, 20.0})
            QVERIFY2(dark(x, 15.7), qPrintable(QString::number(x)));
        QVERIFY(!dark(3.0, 25.4));
    }
};

ZAMPALOG_TEST(PdfTest)
#include "PdfTest.moc"
