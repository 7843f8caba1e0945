#include "core/db/Database.h"
#include "core/db/Failures.h"
#include "shell/Screens.h"
#include "shell/Start.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A statement that fails, through the core; true when it failed.
bool failingRead()
{
    const Connection db;
    return !Query(db, QStringLiteral("SELECT * FROM Nessuna")).exec();
}

bool isTheFailingRead(const Message &message)
{
    return message.kind == Message::Error && message.title == QLatin1String("ERRORE") &&
           message.text.contains(QLatin1String("nessuna"), Qt::CaseInsensitive);
}

} // namespace

// A failure that the core reports becomes an "ERRORE" box wherever an interface starts, also
// in a program of its own that only installs a sink or opens a screen; the command line
// prints it.
class FailureBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    // Every test leaves the boxes as the interface has them.
    void cleanup() { Messages::showDatabaseFailures(); }

    void failuresBecomeBoxesWhereTheInterfaceStarts_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("boxed");
        QTest::newRow("nothing started") << "" << false;
        QTest::newRow("sink installed") << "sink" << true;
        QTest::newRow("screen opened") << "screen" << true;
        QTest::newRow("program started") << "program" << true;
    }
    void failuresBecomeBoxesWhereTheInterfaceStarts()
    {
        QFETCH(QString, start);
        QFETCH(bool, boxed);
        WorkFolder folder;
        MessageLog log;
        {
            const Connection create; // the new file's own opening stays apart
        }
        // As in a program that has started nothing yet: failures go to standard error.
        Failures::setHandler({});
        if (start == "sink") {
            MessageLog sink;
            QVERIFY(failingRead());
            const QList<Message> messages = sink.take();
            QCOMPARE(messages.size(), 1);
            QVERIFY2(isTheFailingRead(messages[0]), qPrintable(summary(messages[0])));
            return;
        }
        if (start == "screen") {
            QVERIFY(Screens::open("InserimentoA"));
        } else if (start == "program") {
            const QLocale locale;
            const QString organization = QCoreApplication::organizationName();
            Start::prepare();
            QLocale::setDefault(locale);
            QCoreApplication::setOrganizationName(organization);
        }
        QVERIFY(failingRead());
        Ui::closeAll();
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), boxed ? 1 : 0);
        if (boxed)
            QVERIFY2(isTheFailingRead(messages[0]), qPrintable(summary(messages[0])));
    }

    // The program's commands print the failure and end; they never open a box.
    void commandLinePrintsTheFailure()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(DatabaseFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("ZAMPALOG_DATABASE"));
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath("data"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(ZAMPALOG_PROGRAM),
                      {"--fattura-elettronica", "1/2026", folder.filePath("fatture")});
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            QFAIL("the command did not finish");
        }
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(errors.startsWith("ERRORE: Il file ") && errors.contains("non è un database"),
                 qPrintable(errors));
    }
};

ZAMPALOG_TEST(FailureBoxesTest)
#include "FailureBoxesTest.moc"
