#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Boxes of one line or of several, alike.
namespace Form {

// Sets the text of a box, single- or multi-line (Validation::textOf reads it).
void setText(QWidget *box, const QString &text);

// Gives the multi-line boxes of these names room for the given number of lines, and lets them
// grow with the window.
void showLines(QWidget *screen, const QStringList &names, int lines);

} // namespace Form
