#include "printing/Layout.h"

#include "printing/Letterhead.h"
#include "printing/Page.h"
#include "printing/Printing.h"

#include <QRegularExpression>

#include <algorithm>

namespace Layout {

namespace {

Row make(double x, double y, double size, int style, Content content, const QString &text)
{
    Row row;
    row.x = x;
    row.y = y;
    row.size = size;
    row.style = style;
    row.content = content;
    row.text = text;
    return row;
}

// Sets every attribute, including those that are off, so that no row inherits bold or underline
// from the one before.
void setStyle(Page &page, double size, int style)
{
    page.setFontSize(size);
    page.setBold((style & Bold) != 0);
    page.setItalic((style & Italic) != 0);
    page.setUnderline((style & Underlined) != 0);
}

// The value cut between words into pieces no wider than `width` centimetres; a word longer than
// that is cut where the width ends.
QStringList pieces(const QString &value, double width, const Page::Style &style)
{
    QStringList lines;
    QString line;
    for (const QString &word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (Page::textWidth(joined, style) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        // If three letters fit, "ABCDEFG" gives "ABC" and "DEF", and "G" stays in `line` for the
        // next word to join. At least one character is cut off each time, so the loop ends even
        // when the width is less than one letter.
        while (line.size() > 1 && Page::textWidth(line, style) > width) {
            qsizetype fits = line.size() - 1;
            while (fits > 1 && Page::textWidth(line.left(fits), style) > width)
                --fits;
            lines << line.left(fits);
            line = line.mid(fits);
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// A value row whose value may pass the right edge: the value goes on below at its own column,
// on at most two lines; when two lines at the row's size are not enough, at 10 or 8 points.
void printWrapped(Page &page, const Row &row, const QString &value)
{
    page.moveTo(row.x, row.follows ? page.currentY() : row.y);
    // Comes before the measuring, because the widths below depend on the page's current style.
    setStyle(page, row.size, row.style);
    // With x 2, a caption 3 wide and wrapAt 20, the value starts at 5 and has 15 to fill. A value
    // 14 wide ends at 19 and prints on one line; one 16 wide would end at 21 and is cut.
    const double column = row.x + Page::textWidth(row.caption, page.style());
    const double width = row.wrapAt - column;
    if (width <= 0 || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
        column + Page::textWidth(value, page.style()) <= row.wrapAt) {
        page.printLine(row.caption + value);
        return;
    }
    constexpr int MaxLines = 2;
    Page::Style style = page.style();
    QStringList lines;
    for (const double points : {row.size, 10.0, 8.0}) {
        // The size never grows: a 12 point row tries 12, 10 and 8, a 9 point row tries 9, 9 and 8.
        // If none gives two lines, the pieces of the last try are printed.
        style.points = std::min(points, row.size);
        lines = pieces(value, width, style);
        if (lines.size() <= MaxLines)
            break;
    }
    // The caption keeps the row's own size, and the position stays behind it so that the first
    // piece follows directly; later pieces are moved to the same column.
    page.printAndStay(row.caption);
    page.setFontSize(style.points);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (k > 0)
            page.moveTo(column, page.currentY());
        page.printLine(lines[k]);
    }
    page.setFontSize(row.size);
}

} // namespace

Row text(double x, double y, double size, int style, const QString &text)
{
    return make(x, y, size, style, Content::Text, text);
}

Row box(double x, double y, double size, int style, const QString &label)
{
    return make(x, y, size, style, Content::Box, label);
}

Row list(double x, double y, double size, int style, const QString &label)
{
    return make(x, y, size, style, Content::List, label);
}

Row control(double x, double y, double size, int style, const QString &name)
{
    return make(x, y, size, style, Content::Control, name);
}

Row textBlock(double x, double y, double size, int style, const QString &label)
{
    return make(x, y, size, style, Content::TextBlock, label);
}

Row letterhead(double x, double y, double size, int style, int line)
{
    Row row = make(x, y, size, style, Content::Letterhead, QString());
    row.letterheadLine = line;
    return row;
}

Row line(double x1, double y1, double x2, double y2)
{
    // Size and style are placeholders here, as print() draws a line from its four coordinates
    // only.
    Row row = make(x1, y1, 0, Regular, Content::Line, QString());
    row.x2 = x2;
    row.y2 = y2;
    return row;
}

// The key goes into `text` for the callback; the caption is kept apart so that printWrapped() can
// measure it.
Row value(double x, double y, double size, int style, const QString &caption, const QString &key)
{
    Row row = make(x, y, size, style, Content::Value, key);
    row.caption = caption;
    return row;
}

// Affects rows made by value() only; print() ignores wrapAt on other kinds.
Row wrapped(Row row)
{
    row.wrapAt = RightEdge;
    return row;
}

Row sampleNotice()
{
    return text(0.5, 27.5, 8, Bold, Letterhead::SampleNotice);
}

// The row's own y is then ignored and it prints at the page's current height. Lines and text
// blocks do not look at this flag.
Row following(Row row)
{
    row.follows = true;
    return row;
}

// Both ends of a line must move together: with dy 14, a line from y 3 to y 5 becomes 17 to 21
// minus 2, that is 17 to 19. For other rows y2 is not read.
QList<Row> shifted(QList<Row> rows, double dy)
{
    for (Row &row : rows) {
        row.y += dy;
        row.y2 += dy;
    }
    return rows;
}

QList<Row> cross(double left, double top, double right, double bottom)
{
    return {line(left, bottom, right, top), line(left, top, right, bottom)};
}

QList<Row> letterheadBlock()
{
    return {
        letterhead(6.0, 1.0, 12, Bold, 1),
        letterhead(7.0, 1.4, 8, Bold, 2),
        letterhead(8.0, 1.8, 8, Bold, 3),
        letterhead(6.0, 2.2, 8, Bold, 4),
    };
}

void print(Page &page, const QList<Row> &rows, const QStringList &letterhead, const Values &valueOf)
{
    // The pair "\r\n" is tried first, so it counts as one break and not as two with an empty line
    // between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const Row &row : rows) {
        // `continue` goes on to the next row, while `break` leads to the shared printing below the
        // switch.
        switch (row.content) {
        case Content::Line:
            page.drawLine(row.x, row.y, row.x2, row.y2);
            continue;
        case Content::TextBlock: {
            const QString value = valueOf(row);
            if (value.isEmpty())
                continue;
            setStyle(page, row.size, row.style);
            const QStringList lines = value.split(lineBreak);
            for (qsizetype k = 0; k < lines.size(); ++k) {
                // Lines of a block are one page unit apart whatever the font size: a block at y 5
                // prints at 5, 6, 7. Empty lines keep their place.
                page.moveTo(row.x, row.y + static_cast<double>(k));
                page.printLine(lines[k]);
            }
            continue;
        }
        case Content::Text:
        case Content::Box:
        case Content::List:
        case Content::Control:
        case Content::Letterhead:
        case Content::Value:
            break;
        }
        if (row.content == Content::Value && row.wrapAt > 0) {
            printWrapped(page, row, valueOf(row));
            continue;
        }
        QString value;
        if (row.content == Content::Text)
            value = row.text;
        else if (row.content == Content::Letterhead)
            value = letterhead.value(row.letterheadLine - 1);
        else if (row.content == Content::Value)
            value = row.caption + valueOf(row);
        else
            value = valueOf(row);
        page.moveTo(row.x, row.follows ? page.currentY() : row.y);
        setStyle(page, row.size, row.style);
        page.printLine(value);
    }
}

bool printDocument(const QString &document, const QList<Row> &rows, const Values &valueOf)
{
    return printPages(document, {rows}, valueOf);
}

bool printPages(const QString &document, const QList<QList<Row>> &pages, const Values &valueOf)
{
    const std::optional<Letterhead::Lines> letterhead = Letterhead::forReports();
    if (!letterhead)
        return false;
    const std::unique_ptr<Page> page = Printing::openPage(document);
    if (!page)
        return false;
    page->setUnit(Page::Unit::Centimetres);
    page->setFontName(QStringLiteral("Courier New"));
    page->setFontSize(12);
    page->setPaperA4();
    page->setLineWidth(4);
    for (qsizetype sheet = 0; sheet < pages.size(); ++sheet) {
        if (sheet > 0)
            page->nextPage();
        page->setBold(true);
        print(*page, letterheadBlock(), letterhead->lines, valueOf);
        print(*page, pages[sheet], letterhead->lines, valueOf);
        if (letterhead->sample)
            print(*page, {sampleNotice()}, letterhead->lines, valueOf);
    }
    setStyle(*page, 12, Regular);
    return page->endDocument();
}

Page::Style styleOf(double size, int style)
{
    Page::Style result;
    result.points = size;
    result.bold = (style & Bold) != 0;
    result.italic = (style & Italic) != 0;
    result.underline = (style & Underlined) != 0;
    return result;
}

QStringList wrap(const QString &text, double width, const Page::Style &style)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString &paragraph : text.split(lineBreak)) {
        // Most values fit as they are: one measure instead of one a word.
        if (paragraph == paragraph.simplified() && Page::textWidth(paragraph, style) <= width) {
            lines << paragraph;
            continue;
        }
        const QStringList cut = pieces(paragraph, width, style);
        lines << (cut.isEmpty() ? QStringList{QString()} : cut);
    }
    return lines;
}

} // namespace Layout
