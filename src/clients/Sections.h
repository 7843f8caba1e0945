#pragma once

#include <QColor>
#include <QList>
#include <QString>

class Query;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class ResultList;

// Pieces the register screens share beyond the field tables: buttons inside a frame, a framed
// list with its buttons, and the look of boxes that only show data.
namespace Sections {

inline const QColor Red(255, 0, 0);

// A button below the fields of a frame.
QPushButton *addButton(QGroupBox *section, const QString &name, const QString &caption);
// A titled frame holding a result list and, below it, buttons.
QGroupBox *listSection(const QString &heading, ResultList *list);
// Disabled boxes show their data but cannot be changed.
void disable(QWidget *screen, const QList<const char *> &names);
// A box filled from a column of the current row of a query.
struct BoxColumn
{
    const char *box;
    const char *column;
};
void showRow(QWidget *screen, const Query &row, const QList<BoxColumn> &boxes);

// The background of a box.
void setBackground(QLineEdit *box, const QColor &colour);

} // namespace Sections
