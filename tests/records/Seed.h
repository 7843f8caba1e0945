#pragma once

#include "support/Fixtures.h"

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

// Rows that the record screens read, written the way the client and patient entry store them.
namespace Seed {

inline qint64 client(const QString &storedSurname, const QString &firstName)
{
    TestDb::exec("INSERT INTO Anagrafica (tipo_persona, cognome, nome) VALUES ('Fisica', ?, ?)",
                 {storedSurname, firstName});
    return TestDb::scalar("SELECT MAX(Codice_cliente) FROM Anagrafica").toLongLong();
}

inline qint64 patient(const QString &name, qint64 owner)
{
    TestDb::exec("INSERT INTO Animali (Nome, Specie, Codice_cliente) VALUES (?, 'Cane', ?)",
                 {name, QString::number(owner)});
    return TestDb::scalar("SELECT MAX(Codice_paziente) FROM Animali").toLongLong();
}

} // namespace Seed

// Shows the screen as the active window, so that the focus can be checked.
inline void activate(QWidget *screen)
{
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    screen->activateWindow();
}

inline QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}
