#pragma once

#include <QColor>
#include <QLineEdit>
#include <QList>
#include <QString>

class QGroupBox;
class QPushButton;
class QWidget;
class ResultList;

// Pieces the screens share beyond the field tables: buttons inside a frame, a framed
// list with its buttons, and the look of boxes that only show data.
namespace Sections {

inline const QColor Red(255, 0, 0);

// A button below the fields of a frame.
QPushButton *addButton(QGroupBox *section, const QString &name, const QString &caption);
// A titled frame holding a result list and, below it, buttons.
QGroupBox *listSection(const QString &heading, ResultList *list);
// Disabled boxes show their data but cannot be changed.
void disable(QWidget *screen, const QList<const char *> &names);
// A box and the field of a store's row that it shows.
template <typename Row> struct BoxField
{
    const char *box;
    QString Row::*field;
};
// The box of that name on the screen; it must be there.
QLineEdit *box(QWidget *screen, const char *name);
// Fills each box with its field of the row.
template <typename Row>
void showRow(QWidget *screen, const Row &row, const QList<BoxField<Row>> &boxes)
{
    for (const BoxField<Row> &pair : boxes)
        box(screen, pair.box)->setText(row.*pair.field);
}
// Reads each box into its field of the row.
template <typename Row> void readRow(QWidget *screen, Row &row, const QList<BoxField<Row>> &boxes)
{
    for (const BoxField<Row> &pair : boxes)
        row.*pair.field = box(screen, pair.box)->text();
}

// The background of a box.
void setBackground(QLineEdit *box, const QColor &colour);

} // namespace Sections
