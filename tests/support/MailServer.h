#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An SMTP server of the test's own on 127.0.0.1 (python3-aiosmtpd), with a certificate made for
// it with the openssl command: STARTTLS (or SSL from the first byte), a login required, every
// message it takes kept in a file. It stops when the object goes, even when the test failed.
//
//     MailServer server;
//     QVERIFY2(server.start(), qPrintable(server.problem()));
//     ... send to 127.0.0.1:server.port(), trusting server.certificate() ...
//     QCOMPARE(server.messages().size(), 2);
class MailServer
{
public:
    // Plain: no protected connection at all, not even STARTTLS, as a badly chosen port has.
    enum class Security { StartTls, Ssl, Plain };
    struct Options
    {
        Security security = Security::StartTls;
        QString user = QStringLiteral("studio");
        QString password = QStringLiteral("segreta-è");
        // The server leaves, as if its machine stopped, when the message after this many
        // begins (0: never).
        int leaveAfter = 0;
        // Each message is kept at once and answered this many milliseconds after its text has come
        // (a slow server; a sender stopped meanwhile does not know the message arrived).
        int delayMs = 0;
        // Recipients the server refuses (550) at RCPT TO.
        QStringList refused;
        // A message with a header line longer than 78 characters is refused with the reason.
        bool strictHeaders = false;
        // When not empty, the answer to every message's text ("554 5.7.1 ...").
        QString refusal;
    };
    struct Received
    {
        QString from;
        QStringList to;
        QString subject;               // decoded
        QString fromHeader;            // the From header, decoded
        QList<QByteArray> headerLines; // as they came, folded lines apart
        QString text;                  // decoded
        QByteArray raw;
    };

    MailServer();
    ~MailServer();
    MailServer(const MailServer &) = delete;
    MailServer &operator=(const MailServer &) = delete;

    bool start(const Options &options);
    bool start() { return start(Options()); }
    void stop();
    bool isRunning() const { return m_server.state() == QProcess::Running; }
    QString problem() const { return m_problem; }
    int port() const { return m_port; }
    QString certificate() const;
    // How many logins were tried, refused ones included.
    int logins() const;
    // The messages taken so far, in order.
    QList<Received> messages() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_problem;
};
