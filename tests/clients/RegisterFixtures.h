#pragma once

// Rows and list lines for the client and patient register tests.

#include "support/Fixtures.h"
#include "ui/ResultList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace Register {

inline int count(const QString &table)
{
    return TestDb::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

inline ResultList *list(QWidget *screen)
{
    auto *found = screen->findChild<ResultList *>(QStringLiteral("ListView1"));
    if (!found)
        qFatal("no ListView1 on %s", qPrintable(screen->objectName()));
    return found;
}

// One column of the list, top line first.
inline QStringList column(QWidget *screen, int column)
{
    ResultList *view = list(screen);
    QStringList texts;
    for (int row = 0; row < view->count(); ++row)
        texts << view->text(row, column);
    return texts;
}

// Every text of one line.
inline QStringList line(QWidget *screen, int row)
{
    ResultList *view = list(screen);
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts << view->text(row, c);
    return texts;
}

// Clicks a line of the list, as a user picks it.
inline void pick(QWidget *screen, int row)
{
    ResultList *view = list(screen);
    const QModelIndex index = view->model()->index(row, 1);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    if (view->selectedRow() != row)
        qFatal("line %d was not selected", row);
}

// The headings of the list, each with its width ("Nome:126" for 1900 twips at 96 dpi).
inline QStringList headings(QWidget *screen)
{
    ResultList *view = list(screen);
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts << QStringLiteral("%1:%2")
                     .arg(view->model()->headerData(c, Qt::Horizontal).toString())
                     .arg(view->header()->sectionSize(c));
    return texts;
}

inline QStringList expectedHeadings(QWidget *screen, const QList<ListColumn> &columns)
{
    QStringList texts;
    for (const ListColumn &column : columns)
        texts << QStringLiteral("%1:%2")
                     .arg(column.heading)
                     .arg(ResultList::twipsToPixels(column.twips, list(screen)));
    return texts;
}

inline QLineEdit *box(QWidget *screen, const QString &name)
{
    auto *found = screen->findChild<QLineEdit *>(name);
    if (!found)
        qFatal("no box %s on %s", qPrintable(name), qPrintable(screen->objectName()));
    return found;
}

inline QColor background(QWidget *screen, const QString &name)
{
    return box(screen, name)->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace Register
