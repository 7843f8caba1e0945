#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QWidget;

// Boxes of one line or of several, alike.
namespace Form {

// Sets the text of a box, single- or multi-line (Validation::textOf reads it).
void setText(QWidget *box, const QString &text);

// Gives the multi-line boxes of these names room for the given number of lines, and lets them
// grow with the window.
void showLines(QWidget *screen, const QStringList &names, int lines);

// The most a multi-line box holds: an Access memo's limit, which the import keeps too.
inline constexpr int MultiLineLimit = 65535;

// A multi-line box of the program's own: whatever way text comes in (the keyboard, the context
// menu's "Incolla", a middle click, a drop), it takes what it can still hold, never more.
QPlainTextEdit *multiLineBox();

// Pasted text without the control characters that no box shows and the database would not keep;
// the user is told when some were taken out.
QString withoutControls(const QString &pasted);

// Inserts pasted text at the box's cursor, without control characters and no more than the
// box can still hold (the user is told of a cut), so that a huge paste cannot hold the program
// while the box lays out its lines.
void insertWithinLimit(QPlainTextEdit *box, const QString &pasted);

} // namespace Form
