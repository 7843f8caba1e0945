/*
 * Compares what was printed on a recording page with a list of expected texts, and supplies the
 * letterhead files and filled-in screens such tests need. firstDifference() goes through both
 * lists by index and returns a readable line at the first mismatch, so an empty result means they
 * agree. LetterheadFolder writes its files to a temporary folder and points the shared Letterhead
 * setting at it until it is destroyed, so two of them alive at once would disturb each other.
 */
#include "support/PrintCheck.h"

#include "printing/Letterhead.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

QString styleOf(const RecordingPage::Text &text)
{
    QString style;
    if (text.bold)
        style += QLatin1Char('B');
    if (text.italic)
        style += QLatin1Char('I');
    if (text.underline)
        style += QLatin1Char('U');
    return style;
}

QString firstDifference(const QList<RecordingPage::Text> &printed,
                        const QList<ExpectedText> &expected)
{
    // The style and the text go into one arg() call, so a "%" sequence inside the printed text is
    // not taken for a place marker.
    const auto describe = [](double x, double y, double size, const QString &style,
                             const QString &text) {
        return QStringLiteral("(%1, %2) %3pt [%4] \"%5\"").arg(x).arg(y).arg(size).arg(style, text);
    };
    // Running to the longer length reports both a missing and a surplus text: with 3 printed and 4
    // expected, index 3 gives "text 3 missing".
    for (qsizetype i = 0; i < std::max(printed.size(), expected.size()); ++i) {
        if (i >= printed.size())
            return QStringLiteral("text %1 missing: expected %2")
                .arg(i)
                .arg(describe(expected[i].x, expected[i].y, expected[i].size, expected[i].style,
                              expected[i].text));
        const RecordingPage::Text &p = printed[i];
        const QString got = describe(p.x, p.y, p.points, styleOf(p), p.text);
        if (i >= expected.size())
            return QStringLiteral("text %1 not expected: %2").arg(i).arg(got);
        const ExpectedText &e = expected[i];
        // Positions may differ by up to 1e-6 cm, which absorbs rounding in computed coordinates,
        // while the size must match exactly.
        if (std::abs(p.x - e.x) > 1e-6 || std::abs(p.y - e.y) > 1e-6 || p.points != e.size ||
            styleOf(p) != e.style || p.text != e.text || p.family != QLatin1String("Courier New"))
            return QStringLiteral("text %1: printed %2 in %3, expected %4")
                .arg(i)
                .arg(got, p.family, describe(e.x, e.y, e.size, e.style, e.text));
    }
    return {};
}

LetterheadFolder::LetterheadFolder(const QByteArray &reports)
{
    write(reports);
    QFile invoice(m_dir.filePath(QStringLiteral("PTV-fattura.txt")));
    if (invoice.open(QIODevice::WriteOnly))
        invoice.write("Fattura uno\r\nFattura due\r\nFattura tre\r\nFattura quattro\r\n");
    Letterhead::setFolder(m_dir.path());
}

LetterheadFolder::~LetterheadFolder()
{
    // The setting is changed here because m_dir deletes the folder right after this body.
    Letterhead::setFolder(QString());
}

void LetterheadFolder::write(const QByteArray &reports)
{
    QFile file(reportsPath());
    // Truncating makes a second write() replace the earlier lines, even when the new text is
    // shorter.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(reportsPath()));
    file.write(reports);
}

void LetterheadFolder::remove()
{
    QFile::remove(reportsPath());
}

QString LetterheadFolder::reportsPath() const
{
    return m_dir.filePath(QStringLiteral("PTV-referti.txt"));
}

QByteArray LetterheadFolder::defaultReports()
{
    return {"Ambulatorio Veterinario Pratoverde\r\nDott. Elio Vardesi\r\n"
            "Via dei Tigli 12 - Bologna\r\nTel. 051 123456\r\n"};
}

QList<ExpectedText> LetterheadFolder::defaultBlock()
{
    return {
        {6.0, 1.0, 12, "B", "Ambulatorio Veterinario Pratoverde"},
        {7.0, 1.4, 8, "B", "Dott. Elio Vardesi"},
        {8.0, 1.8, 8, "B", "Via dei Tigli 12 - Bologna"},
        {6.0, 2.2, 8, "B", "Tel. 051 123456"},
    };
}

// Combo boxes come last: an editable one has a QLineEdit child that the first loop fills too, and
// choosing an entry overwrites that text. For an empty list the index is -1, no choice.
void fillEveryField(QWidget *screen)
{
    for (auto *line : screen->findChildren<QLineEdit *>())
        line->setText(QLatin1Char('v') + line->objectName());
    for (auto *multi : screen->findChildren<QPlainTextEdit *>())
        multi->setPlainText(QLatin1Char('v') + multi->objectName());
    for (auto *combo : screen->findChildren<QComboBox *>())
        combo->setCurrentIndex(combo->count() - 1);
}
