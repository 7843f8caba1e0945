#include "core/db/Engine.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// How the program chooses its database; no server is needed.
class EngineTest : public QObject
{
    Q_OBJECT

private slots:
    void readsAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");

        QTest::newRow("network") << "postgresql://studio@server.lan:5433/zampalog"
                                 << "server.lan" << 5433 << "studio"
                                 << "zampalog";
        QTest::newRow("default port") << "postgresql://studio@10.0.0.5/clinica"
                                      << "10.0.0.5" << 5432 << "studio"
                                      << "clinica";
        QTest::newRow("socket folder in the host") << "postgresql://postgres@%2Ftmp%2Fx:5433/db"
                                                   << "/tmp/x" << 5433 << "postgres"
                                                   << "db";
        QTest::newRow("socket folder as an option")
            << "postgresql://studio@/zampalog?host=/var/run/postgresql"
            << "/var/run/postgresql" << 5432 << "studio"
            << "zampalog";
        QTest::newRow("no host: the local socket") << "postgres://studio@/zampalog"
                                                   << "/var/run/postgresql" << 5432 << "studio"
                                                   << "zampalog";
    }

    void readsAddresses()
    {
        QFETCH(QString, address);
        QString problem;
        const std::optional<Engine::Server> server = Engine::parse(address, &problem);
        QVERIFY2(server, qPrintable(problem));
        QTEST(server->host, "host");
        QTEST(server->port, "port");
        QTEST(server->user, "user");
        QTEST(server->database, "database");
        QVERIFY(server->password.isEmpty());
    }

    void refusesAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a path") << "/home/studio/prova97_2.sqlite"
                                << "non si legge";
        QTest::newRow("another engine") << "mysql://studio@server/zampalog"
                                        << "non si legge";
        QTest::newRow("no database") << "postgresql://studio@server:5432/"
                                     << "non nomina";
        QTest::newRow("password in the address") << "postgresql://studio:segreta@server/zampalog"
                                                 << "contiene una password";
        QTest::newRow("bad port") << "postgresql://studio@server:0/zampalog"
                                  << "porta";
    }

    void refusesAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        QString problem;
        QVERIFY(!Engine::parse(address, &problem));
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        QVERIFY(!problem.contains(QLatin1String("segreta")));
    }

    void environmentComesBeforeSettings()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("zampalog.conf");
        Settings::useFile(file);
        {
            auto settings = Settings::open();
            settings->setValue("database/indirizzo", "postgresql://desk@settings/zampalog");
            QVERIFY(Settings::saveOwnerOnly(*settings));
        }
        {
            ScopedEnvironment none(Engine::AddressVariable, QByteArray());
            QVERIFY(Engine::isServer());
            QCOMPARE(Engine::server(nullptr)->host, QString("settings"));
        }
        {
            ScopedEnvironment chosen(Engine::AddressVariable,
                                     "postgresql://desk@environment/zampalog");
            QCOMPARE(Engine::server(nullptr)->host, QString("environment"));
        }
        Settings::useFile(QString());
    }

    // The password is taken from the settings file only while no one else can read the file.
    void passwordOnlyFromAPrivateFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("zampalog.conf");
        Settings::useFile(file);
        ScopedEnvironment chosen(Engine::AddressVariable, "postgresql://desk@server/zampalog");
        {
            auto settings = Settings::open();
            settings->setValue("database/password", "segreta");
            QVERIFY(Settings::saveOwnerOnly(*settings));
        }
        QString problem;
        std::optional<Engine::Server> server = Engine::server(&problem);
        QVERIFY2(server, qPrintable(problem));
        QCOMPARE(server->password, QString("segreta"));
        QVERIFY(!server->shown().contains("segreta"));

        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
        server = Engine::server(&problem);
        QVERIFY(!server);
        QVERIFY2(problem.contains("leggibile da altri utenti") && problem.contains("chmod 600"),
                 qPrintable(problem));
        QVERIFY(!problem.contains("segreta"));
        Settings::useFile(QString());
    }

    // Without an address nothing changes: the SQLite file in the working directory.
    void noAddressIsTheFile()
    {
        WorkFolder folder;
        ScopedEnvironment none(Engine::AddressVariable, QByteArray());
        QTemporaryDir dir;
        Settings::useFile(dir.filePath("zampalog.conf"));
        QVERIFY(!Engine::isServer());
        Connection connection;
        QVERIFY(connection.isOpen());
        QCOMPARE(connection.database().driverName(), QString("QSQLITE"));
        QVERIFY(QFile::exists(folder.filePath("prova97_2.sqlite")));
        Settings::useFile(QString());
    }

    // An unknown user, a wrong password and a missing database each say what to mend.
    void explainsTheServersRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("serverText");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown user")
            << "28000"
            << "FATAL:  role \"ospite\" does not exist"
            << "Il server del database studio@127.0.0.1:5433/zampalog non conosce l'utente ospite";
        QTest::newRow("unknown user, no code")
            << ""
            << "connection to server failed: FATAL:  role \"ospite\" does not exist"
            << "non conosce l'utente ospite";
        QTest::newRow("wrong password or unknown user")
            << "28P01"
            << "FATAL:  password authentication failed for user \"studio\""
            << "non accetta l'utente o la password (utente studio): o l'utente non esiste sul "
               "server o la password è sbagliata";
        QTest::newRow("no password given") << "08006"
                                           << "fe_sendauth: no password supplied"
                                           << "chiede una password, che non è stata data";
        QTest::newRow("missing database")
            << ""
            << "FATAL:  database \"zampalog\" does not exist"
            << "Il database studio@127.0.0.1:5433/zampalog non esiste sul server";
    }

    void explainsTheServersRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, serverText);
        QFETCH(QString, said);
        const QSqlError error(QString(), serverText, QSqlError::ConnectionError, code);
        const QString text =
            Engine::explained(error, "studio@127.0.0.1:5433/zampalog").databaseText();
        QVERIFY2(text.contains(said), qPrintable(text));
    }
};

ZAMPALOG_TEST(EngineTest)
#include "EngineTest.moc"
