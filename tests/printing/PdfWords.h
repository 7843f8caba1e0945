#pragma once

// Reading a printed page back: the words of a PDF as pdftotext -bbox sees them, and the words
// that a recorded page puts on paper, both in centimetres.

#include "printing/Page.h"
#include "printing/RecordingPage.h"

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

namespace PdfWords {

constexpr double PointsPerCentimetre = 72 / 2.54;
constexpr double PageWidth = 21.0;
constexpr double Tolerance = 0.05; // half a millimetre
// A page in a PDF file starts where a printer's printable area would: 12 points (about 4 mm)
// in from the paper's left and top edges.
constexpr double PdfFileOrigin = 12 / PointsPerCentimetre;

struct Word
{
    double x;
    double y;
    double height;
    double width;
    QString text;
    double em = 0; // the font size in centimetres, known for recorded words
    // Printed over another text: on paper the letters mix, and only the place can be checked.
    bool overprinted = false;
};

// The words of the PDF's first page as pdftotext -bbox reads them, in centimetres.
inline QList<Word> wordsOf(const QString &pdf)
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
inline QList<Word> wordsOf(const RecordingPage::Recording &page)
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
                              text.text.mid(start, i - start), text.points / PointsPerCentimetre});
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
            const double gap = word.x - (last.x + last.width);
            if (last.y == word.y && last.em == word.em && gap < 0.04) {
                last.overprinted = last.overprinted || gap < -0.001;
                last.width = std::max(last.width, word.x + word.width - last.x);
                last.text += word.text;
                continue;
            }
        }
        joined.append(word);
    }
    return joined;
}

inline QString describe(const Word &word)
{
    return QStringLiteral("\"%1\" at (%2, %3)").arg(word.text).arg(word.x).arg(word.y);
}

// Where the words of a page are expected on paper, relative to the recording.
struct Placement
{
    double dx = PdfFileOrigin; // the printable area's corner on the paper
    double dy = PdfFileOrigin;
    // A PDF rewritten by the print queue carries other font metrics, so the top of a word
    // stands lower or higher by a fixed part of its size, and its height differs.
    double dyPerEm = 0;
    bool sameHeight = true;
};

// The first word that is not where the recording puts it, or not printed by it at all; an
// empty text when all match. A text that runs off the paper is neither wrapped nor cut, so
// only what fits is looked for.
inline QString firstMismatch(const QList<Word> &expected, QList<Word> found,
                             const Placement &placement = {}, double pageWidth = PageWidth)
{
    for (const Word &word : expected) {
        const double x = word.x + placement.dx;
        const double y = word.y + placement.dy + placement.dyPerEm * word.em;
        const bool onPaper = x + word.width <= pageWidth;
        if (word.overprinted) {
            const auto within = [&](const Word &seen) {
                return std::abs(seen.y - y) <= Tolerance && seen.x >= x - Tolerance &&
                       seen.x <= x + word.width + Tolerance;
            };
            const bool starts = std::any_of(found.cbegin(), found.cend(), [&](const Word &seen) {
                return within(seen) && std::abs(seen.x - x) <= Tolerance;
            });
            if (!starts)
                return QStringLiteral("nothing printed at (%1, %2) where %3 overlap")
                    .arg(x)
                    .arg(y)
                    .arg(describe(word));
            found.removeIf(within);
            continue;
        }
        qsizetype at = -1;
        for (qsizetype i = 0; i < found.size() && at < 0; ++i)
            if ((found[i].text == word.text || (!onPaper && word.text.startsWith(found[i].text))) &&
                std::abs(found[i].x - x) <= Tolerance && std::abs(found[i].y - y) <= Tolerance &&
                (!placement.sameHeight || std::abs(found[i].height - word.height) <= Tolerance))
                at = i;
        if (at >= 0)
            found.removeAt(at);
        else if (onPaper)
            return QStringLiteral("not on the page: %1, looked for at (%2, %3)")
                .arg(describe(word))
                .arg(x)
                .arg(y);
    }
    if (!found.isEmpty())
        return QStringLiteral("not printed by the table: ") + describe(found.constFirst());
    return QString();
}

} // namespace PdfWords
