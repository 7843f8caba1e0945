#pragma once

// Rows and list lines for the client and patient register tests.

#include "ui/ResultList.h"
#include "support/Fixtures.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace Register {

// Stores a client as the entry screen would have (the surname already in its storage form)
// and returns its code.
inline qint64 addClient(const QString &storedSurname, const QString &firstName,
                        const QVariantMap &other = {})
{
    QStringList columns{QStringLiteral("cognome"), QStringLiteral("nome")};
    QVariantList values{storedSurname, firstName};
    for (auto it = other.begin(); it != other.end(); ++it) {
        columns << it.key();
        values << it.value();
    }
    TestDb::exec(
        QStringLiteral("INSERT INTO Anagrafica (%1) VALUES (%2)")
            .arg(columns.join(','), QStringList(columns.size(), QStringLiteral("?")).join(',')),
        values);
    return TestDb::scalar(QStringLiteral("SELECT MAX(Codice_cliente) FROM Anagrafica"))
        .toLongLong();
}

// Stores a patient of the owner with that code and returns the patient's code.
inline qint64 addPatient(const QString &name, qint64 owner, const QString &species = "Cane",
                         const QString &breed = QString())
{
    TestDb::exec(QStringLiteral("INSERT INTO Animali (Nome, Specie, Razza, Sesso, \"Età\", Peso, "
                                "Codice_cliente, Numero_tatuaggio, Numero_microchip, "
                                "Data_inserimento) VALUES (?, ?, ?, 'Maschio', '3', '12,5', ?, "
                                "'T-' || ?, 'M-' || ?, '01/02/26')"),
                 {name, species, breed, QString::number(owner), name, name});
    return TestDb::scalar(QStringLiteral("SELECT MAX(Codice_paziente) FROM Animali")).toLongLong();
}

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
