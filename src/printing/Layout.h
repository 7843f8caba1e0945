#pragma once

#include "printing/Page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A printed document as data: rows of (x, y, size, style, content) in the order of printing,
// in centimetres and points.
namespace Layout {

enum Style : int { Regular = 0, Bold = 1, Italic = 2, Underlined = 4 };

enum class Content {
    Text,       // the fixed text
    Box,        // the text of the screen's box with that label
    List,       // the entry chosen in the screen's list with that label
    Control,    // the text of the screen's control with that name (boxes that share a label)
    TextBlock,  // a box split into lines, line k at y + k
    Letterhead, // a line of the letterhead file (1 to 4)
    Line,       // a drawn line from (x, y) to (x2, y2)
    Value,      // a caption followed by the value that the printing code names by key
};

struct Row
{
    double x = 0;
    double y = 0;
    double size = 12;
    int style = Regular;
    Content content = Content::Text;
    QString text = QString(); // the fixed text, a label, a control name or a value's key
    int letterheadLine = 0;
    double x2 = 0;
    double y2 = 0;
    QString caption = QString(); // printed before a value
    // The row stands one line (of its own font) below the row printed before it, whatever y.
    bool follows = false;
    // A value that would pass this x (centimetres) is broken between words and goes on one line
    // lower, at the column where the value started, in smaller print when two lines at the
    // row's size are not enough. 0: never broken.
    double wrapAt = 0;
};

// The right edge of the printable area of an A4 page, as far as the documents print.
inline constexpr double RightEdge = 20.0;

Row text(double x, double y, double size, int style, const QString &text);
Row box(double x, double y, double size, int style, const QString &label);
Row list(double x, double y, double size, int style, const QString &label);
Row control(double x, double y, double size, int style, const QString &name);
Row textBlock(double x, double y, double size, int style, const QString &label);
Row letterhead(double x, double y, double size, int style, int line);
Row line(double x1, double y1, double x2, double y2);
Row value(double x, double y, double size, int style, const QString &caption, const QString &key);

// The same row placed one line below the row printed before it.
Row following(Row row);
// The row with its value broken at the right edge of the page (wrapAt).
Row wrapped(Row row);
// The words at the foot of a page printed with the sample letterhead.
Row sampleNotice();
// The rows moved down by dy centimetres (a second copy lower on the page).
QList<Row> shifted(QList<Row> rows, double dy);
// The two diagonals of a rectangle, the rising one first: the cross over a cancelled document.
QList<Row> cross(double left, double top, double right, double bottom);

// The four letterhead lines at the top of every letterhead document.
QList<Row> letterheadBlock();

// The text that a box, list, control, text block or value row stands for.
using Values = std::function<QString(const Row &row)>;

// Prints the rows in order, each at its own place in its own size and style.
void print(Page &page, const QList<Row> &rows, const QStringList &letterhead,
           const Values &valueOf);

// A whole letterhead document: the report letterhead file, the set-up, the letterhead block,
// the rows, the end of the page. False when no page was printed (already reported).
bool printDocument(const QString &document, const QList<Row> &rows, const Values &valueOf);
// The same over several sheets of one document, each with the letterhead block and its rows.
bool printPages(const QString &document, const QList<QList<Row>> &pages, const Values &valueOf);

// The style of a row, as the page prints it.
Page::Style styleOf(double size, int style);
// A text cut between words into lines no wider than `width` centimetres in that style (a
// word longer than that cut where the width ends); its own line breaks start new lines.
QStringList wrap(const QString &text, double width, const Page::Style &style);

} // namespace Layout
