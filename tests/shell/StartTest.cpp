#include "shell/Start.h"
#include "shell/Credentials.h"
#include "shell/frmLogin.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

// The start up to the login window: what the login does not need waits for the window's first
// paint, and is done once.
class StartTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settingsDir;

private slots:
    void initTestCase() { Credentials::useSettingsFile(m_settingsDir.filePath("settings.ini")); }
    void cleanupTestCase() { Credentials::useSettingsFile(QString()); }

    // Nothing runs before the window is painted; once painted, what waited runs once, however
    // often the window is painted again.
    void restWaitsForTheFirstPaint()
    {
        MessageLog log;
        frmLogin login;
        int runs = 0;
        Start::afterPainted(&login, [&runs] { ++runs; });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QTRY_COMPARE(runs, 1);
        login.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        login.hide();
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The login window shown before the icon is read gets it afterwards.
    void theLoginWindowGetsTheIconAfterwards()
    {
        MessageLog log;
        const QIcon before = QApplication::windowIcon();
        QApplication::setWindowIcon(QIcon());
        frmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QVERIFY(login.windowIcon().isNull());
        Start::rest();
        QVERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(!login.windowIcon().isNull());
        QCOMPARE(login.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        login.hide();
        if (!before.isNull())
            QApplication::setWindowIcon(before);
        QCOMPARE(log.takeSummary(), QStringList());
    }
};

ZAMPALOG_TEST(StartTest)
#include "StartTest.moc"
