#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of the test's own: a data folder in a temporary directory, its Unix socket
// in the same directory (no TCP port), run as the "postgres" user when the tests run as root,
// since the server refuses root. It stops when the object goes, even when the test failed, and
// also when the test process dies (the server gets SIGINT when its parent goes).
//
//     PrivateServer server;
//     QVERIFY2(server.start(), qPrintable(server.problem()));
//     const QString address = server.createDatabase(QStringLiteral("prova"));
class PrivateServer
{
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    // Makes the data folder and starts the server; false with problem() when it cannot.
    bool start();
    // Stops the server (fast shutdown: sessions are closed); true once it has gone.
    bool stop();
    // Starts the server again on the same data folder, after stop().
    bool restart();
    bool isRunning() const { return m_server.state() == QProcess::Running; }

    QString problem() const { return m_problem; }
    // The folder of the Unix socket.
    QString socketFolder() const { return m_dir.path(); }
    int port() const { return Port; }

    // A new, empty database of that name; its postgresql:// address, or empty with problem().
    QString createDatabase(const QString &name);
    bool dropDatabase(const QString &name);
    // The address of a database of this server.
    QString address(const QString &database) const;
    // A user who may log in with that password only (every other user needs none); false with
    // problem() when the server could not be told.
    bool requirePassword(const QString &user, const QString &password);

    static constexpr int Port = 5432;

private:
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);
    bool runSql(const QString &sql);
    bool waitUntilReady();
    QString binary(const QString &name) const;

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_bin;
    QString m_problem;
    QString m_log;
    bool m_started = false;
};

// A fresh database on the server, chosen through ZAMPALOG_DATABASE for as long as it lives,
// then dropped.
class ServerDatabase
{
public:
    ServerDatabase(PrivateServer &server, const QString &name);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    bool isValid() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    PrivateServer &m_server;
    QString m_name;
    QString m_address;
    QByteArray m_previous;
    bool m_wasSet;
};
