#include "core/db/Database.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>

namespace {

// Rounds of two desks starting together in a new folder.
constexpr int Rounds = 25;
// How far ahead the moment both desks wait for is set: enough for both processes to start.
constexpr qint64 StartMilliseconds = 600;

// The tables of the database file, read apart from the program.
QStringList tablesOf(const QString &path)
{
    QStringList tables;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first-start"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
                while (query.next())
                    tables << query.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first-start"));
    return tables;
}

} // namespace

// One desk of FirstStartRaceTest, in a process of its own: at the moment given by
// ZAMPALOG_RACE_AT it opens the database of its working folder, as the program's start does.
// A failure reported on the way is a box no one expected, which fails it.
class FirstStartDesk : public QObject
{
    Q_OBJECT

private slots:
    void opensTheDatabase()
    {
        const qint64 at = qEnvironmentVariable("ZAMPALOG_RACE_AT").toLongLong();
        QVERIFY(at > 0);
        while (QDateTime::currentMSecsSinceEpoch() < at)
            QThread::usleep(200);
        const Connection db;
        QVERIFY(db.isOpen());
        Query count(db, QStringLiteral("SELECT COUNT(*) FROM Anagrafica"));
        QVERIFY(count.exec() && count.next());
    }
};

// Two desks started at the same moment in a folder without a database (the clinic's first day,
// two computers on one shared folder): one makes the file, the other opens it, and neither says
// that the database could not be created.
class FirstStartRaceTest : public QObject
{
    Q_OBJECT

private slots:
    void bothDesksOpenTheNewDatabase()
    {
        for (int round = 0; round < Rounds; ++round) {
            QTemporaryDir folder;
            QVERIFY(folder.isValid());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("ZAMPALOG_DATABASE"));
            environment.remove(QStringLiteral("ZAMPALOG_TEST_SERVER"));
            environment.insert(QStringLiteral("HOME"), folder.path());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath("config"));
            environment.insert(
                QStringLiteral("ZAMPALOG_RACE_AT"),
                QString::number(QDateTime::currentMSecsSinceEpoch() + StartMilliseconds));
            std::array<QProcess, 2> desks;
            for (QProcess &desk : desks) {
                desk.setProcessEnvironment(environment);
                desk.setWorkingDirectory(folder.path());
                desk.setProcessChannelMode(QProcess::MergedChannels);
                desk.start(QCoreApplication::applicationFilePath(), {"FirstStartDesk"});
            }
            for (QProcess &desk : desks) {
                QVERIFY(desk.waitForFinished(60000));
                const QByteArray output = desk.readAll();
                QVERIFY2(
                    desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                    qPrintable(
                        QStringLiteral("round %1:\n%2").arg(round).arg(QString::fromUtf8(output))));
            }
            QVERIFY(tablesOf(folder.filePath(DatabaseFileName)).contains("Anagrafica"));
        }
    }
};

ZAMPALOG_HIDDEN_TEST(FirstStartDesk)
ZAMPALOG_TEST(FirstStartRaceTest)
#include "FirstStartRaceTest.moc"
