/*
 * Builds small pieces that screens have in common and reaches line edits by their object name. New
 * widgets go into a layout or a parent box, and Qt's parent-child ownership deletes them with it.
 * A name passed in must belong to a QLineEdit somewhere under the given screen.
 */
#include "ui/Sections.h"

#include "ui/Form.h"
#include "ui/ResultList.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Sections {

QPushButton *addButton(QGroupBox *section, const QString &name, const QString &caption)
{
    QPushButton *button = Form::makeButton(name, caption);
    // In a grid the button takes a new row under the last, in the rightmost column: with 3 rows
    // and 2 columns it lands at row 3, column 1.
    if (auto *grid = qobject_cast<QGridLayout *>(section->layout())) {
        grid->addWidget(button, grid->rowCount(), grid->columnCount() - 1, Qt::AlignRight);
    } else {
        section->layout()->addWidget(button);
        section->layout()->setAlignment(button, Qt::AlignRight);
    }
    return button;
}

QGroupBox *listSection(const QString &heading, ResultList *list)
{
    auto *box = new QGroupBox(heading);
    auto *layout = new QVBoxLayout(box);
    list->setMinimumHeight(150);
    layout->addWidget(list);
    return box;
}

void disable(QWidget *screen, const QList<const char *> &names)
{
    for (const char *name : names) {
        auto *box = screen->findChild<QLineEdit *>(QString::fromLatin1(name));
        Q_ASSERT_X(box, "Sections::disable", name);
        box->setReadOnly(true);
        box->setEnabled(false);
    }
}

QLineEdit *box(QWidget *screen, const char *name)
{
    auto *found = screen->findChild<QLineEdit *>(QString::fromLatin1(name));
    Q_ASSERT_X(found, "Sections::box", name);
    return found;
}

void setBackground(QLineEdit *box, const QColor &colour)
{
    // Starting from the application's palette rather than the box's own drops whatever colours
    // were set on the box before.
    QPalette palette = QApplication::palette(box);
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

} // namespace Sections
