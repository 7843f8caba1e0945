/*
 * Starts its own executable again as a child process to prove that a message no test expected
 * makes the test fail. One class holds small functions that raise messages in different ways; the
 * other runs them one per row and reads the child's text output, exit code and XML report. The
 * failures must happen in a child, because here they would count against the real test. Function
 * names and failure texts are matched as strings, so both classes have to change together.
 */
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Run only by StrayMessagesTest, in an executable of its own: each function leaves a message
// the way a faulty test would.
class StrayMessageProbe : public QObject
{
    Q_OBJECT

private slots:
    void errorWithoutLog() { Messages::error(QStringLiteral("Casella inattesa")); }
    void beepWithoutLog() { Messages::beep(); }
    void realBoxAfterTheSinkIsRestored()
    {
        // With an empty sink the error reaches a real box. The text expected for it is
        // "ERRORE:Casella vera", without the leading "Error:" that a recorded message has.
        Messages::setSink({});
        Messages::error(QStringLiteral("Casella vera"));
        TestSupport::failOnUnexpectedMessages();
    }
    void uncheckedMessages()
    {
        MessageLog log;
        Messages::notice(QStringLiteral("Mai letto"));
    }
    void checkedMessages()
    {
        MessageLog log;
        Messages::notice(QStringLiteral("Letto"));
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Letto"});
    }
    // The inner log takes the beep while it exists. Once its scope ends, messages go to the outer
    // log again, which must hold the later error and no beep.
    void nestedLogs()
    {
        MessageLog outer;
        {
            MessageLog inner;
            Messages::beep();
            QCOMPARE(inner.takeSummary(), QStringList{"Beep"});
        }
        Messages::error(QStringLiteral("Dopo"));
        QCOMPARE(outer.takeSummary(), QStringList{"Error:ERRORE:Dopo"});
    }
};

ZAMPALOG_HIDDEN_TEST(StrayMessageProbe)

// A message that a test did not expect fails that test at once, with its text, and never
// waits for a click.
class StrayMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    void failsTheTestAtOnce_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("failure"); // empty: the probe passes
        QTest::newRow("error box") << "errorWithoutLog"
                                   << "Unexpected message box: Error:ERRORE:Casella inattesa";
        QTest::newRow("beep") << "beepWithoutLog"
                              << "Unexpected beep";
        QTest::newRow("real box") << "realBoxAfterTheSinkIsRestored"
                                  << "Unexpected message box: ERRORE:Casella vera";
        QTest::newRow("unchecked") << "uncheckedMessages"
                                   << "Messages recorded but never checked: Notice:Zampalog:Mai "
                                      "letto";
        QTest::newRow("checked") << "checkedMessages"
                                 << "";
        QTest::newRow("nested logs") << "nestedLogs"
                                     << "";
    }
    void failsTheTestAtOnce()
    {
        QFETCH(QString, function);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString xml = dir.filePath("probe.xml");
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        // Two outputs are requested: text on standard output for the verdict, and XML in a file
        // for the duration.
        probe.start(QCoreApplication::applicationFilePath(),
                    {"StrayMessageProbe", function, "-o", "-,txt", "-o", xml + ",xml"});
        // A box waiting for a click would keep the probe running: it is stopped, and the test
        // fails, well before CTest's own limit.
        if (!probe.waitForFinished(60000)) {
            probe.kill();
            probe.waitForFinished();
            QFAIL("the probe did not finish: a message box is waiting for a click");
        }
        const QString output = QString::fromLocal8Bit(probe.readAll());
        const QString verdict =
            (failure.isEmpty() ? QStringLiteral("PASS   : ") : QStringLiteral("FAIL!  : ")) +
            "StrayMessageProbe::" + function + "()";
        QVERIFY2(output.contains(verdict), qPrintable(output));
        // For a passing row failure is empty, and contains() is true for an empty string, so the
        // verdict above decides alone.
        QVERIFY2(output.contains(failure), qPrintable(output));
        QCOMPARE(probe.exitCode() != 0, !failure.isEmpty());

        // The test function itself ends within a second.
        QFile file(xml);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        // The lazy match stops at the first duration after the function's opening tag. The dot
        // must also match line breaks, since the two elements are on different lines.
        const QRegularExpression duration(
            QStringLiteral("<TestFunction name=\"%1\">.*?<Duration msecs=\"([0-9.]+)\"/>")
                .arg(function),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = duration.match(log);
        QVERIFY2(match.hasMatch(), qPrintable(log));
        QVERIFY2(match.captured(1).toDouble() < 1000, qPrintable(match.captured(1)));
    }
};

ZAMPALOG_TEST(StrayMessagesTest)
#include "StrayMessagesTest.moc"
