#include "ui/ScreenCatalog.h"
#include "support/TestMain.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

// A catalogue of the test's own: one live window per name, made afresh once closed.
class ScreenCatalogTest : public QObject
{
    Q_OBJECT

private slots:
    void opensEachScreenOnce()
    {
        ScreenCatalog catalog;
        int made = 0;
        catalog.add(QStringLiteral("Prova"), [&made] {
            ++made;
            auto *screen = new QWidget;
            screen->setAttribute(Qt::WA_DeleteOnClose);
            return screen;
        });
        QVERIFY(catalog.contains(QStringLiteral("Prova")));
        QVERIFY(!catalog.find(QStringLiteral("Prova")));

        const QPointer<QWidget> first = catalog.open(QStringLiteral("Prova"));
        QVERIFY(first && first->isVisible());
        QCOMPARE(catalog.find(QStringLiteral("Prova")), first.data());
        QCOMPARE(catalog.open(QStringLiteral("Prova")), first.data());
        QCOMPARE(made, 1);

        // Closed, it is no longer the screen of that name, even before it is deleted.
        first->close();
        QVERIFY(!catalog.find(QStringLiteral("Prova")));
        QWidget *second = catalog.open(QStringLiteral("Prova"));
        QVERIFY(second && second != first.data());
        QCOMPARE(made, 2);
        second->close();
        QTRY_VERIFY(!first);
    }

    void anUnknownNameOpensNothing()
    {
        ScreenCatalog catalog;
        QVERIFY(!catalog.contains(QStringLiteral("Nessuna")));
        QVERIFY(!catalog.open(QStringLiteral("Nessuna")));
        QVERIFY(!catalog.find(QStringLiteral("Nessuna")));
    }
};

ZAMPALOG_TEST(ScreenCatalogTest)
#include "ScreenCatalogTest.moc"
