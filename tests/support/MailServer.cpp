/*
 * Runs a throwaway SMTP server in a Python child process and reads back what it received. start()
 * makes a certificate, writes the script, launches it and waits for the line that names the port;
 * only then can a client connect. From there on the two processes share just the temporary folder:
 * the script leaves logins and messages there as files, and logins() and messages() parse them
 * afresh at each call. The files stay when the process ends, so both still answer after stop().
 */
#include "support/MailServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The server: ready on stdout with its port, each message written whole to a file and renamed
// into place, gone when its standard input closes (the test ended, however it ended).
const char *Script = R"py(
import os, socket, ssl, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

import asyncio
mode, cert, key, folder, user, password, leave, delay, refused, strict, refusal = sys.argv[1:12]
leave = int(leave)
delay = int(delay) / 1000.0
refused = [a for a in refused.split(",") if a]
strict = strict == "1"
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == user.encode() and auth_data.password == password.encode()
    with open(os.path.join(folder, "logins"), "a") as f:
        f.write("ok\n" if ok else "refused\n")
    return AuthResult(success=ok, handled=False)

class Handler:
    count = 0
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in refused:
            return "550 5.1.1 Casella inesistente: %s" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"
    async def handle_DATA(self, server, session, envelope):
        if refusal:
            return refusal
        if strict:
            head = envelope.original_content.split(b"\r\n\r\n")[0]
            if any(len(line) > 78 for line in head.split(b"\r\n")):
                return "554 5.6.0 Riga di intestazione oltre 78 caratteri"
        Handler.count += 1
        name = os.path.join(folder, "%04d" % Handler.count)
        with open(name + ".part", "wb") as f:
            f.write(("FROM:%s\nTO:%s\n" % (envelope.mail_from, ",".join(envelope.rcpt_tos))).encode())
            f.write(envelope.original_content)
        os.rename(name + ".part", name + ".eml")
        # Kept first, answered after: a sender can be stopped between the two.
        if delay:
            await asyncio.sleep(delay)
        return "250 Messaggio accettato"
    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if leave and Handler.count >= leave:
            os._exit(0)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
options = dict(hostname="127.0.0.1", port=port, authenticator=authenticator, auth_required=True)
if mode == "ssl":
    controller = Controller(Handler(), ssl_context=context, auth_require_tls=False, **options)
elif mode == "plain":
    controller = Controller(Handler(), auth_require_tls=False, **options)
else:
    controller = Controller(Handler(), tls_context=context, require_starttls=True, **options)
controller.start()
print("READY %d" % port, flush=True)
sys.stdin.read()
controller.stop()
)py";

// Every UTF-8 word of an unfolded header decoded; the spaces between two words go (RFC 2047).
QString decodedHeader(const QByteArray &value)
{
    // The capture is the base64 part: "=?UTF-8?B?w6g=?=" captures "w6g=", which decodes to "è".
    static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?B\?([^?]*)\?=)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(value).trimmed();
    QString decoded;
    // Neighbouring words are joined as bytes and turned into text together, so a UTF-8 character
    // split between two words still comes out whole.
    QByteArray bytes;
    qsizetype at = 0;
    for (const QRegularExpressionMatch &match : word.globalMatch(text)) {
        const QString between = text.mid(at, match.capturedStart() - at);
        // Text between words ends the run of bytes, while mere spaces are dropped. So
        // "=?UTF-8?B?w6g=?= =?UTF-8?B?IQ==?=" gives "è!". With at still 0 nothing precedes the
        // first word, and the text before it is kept even when blank.
        if (!between.trimmed().isEmpty() || at == 0) {
            decoded += QString::fromUtf8(bytes) + between;
            bytes.clear();
        }
        bytes += QByteArray::fromBase64(match.captured(1).toLatin1());
        at = match.capturedEnd();
    }
    return decoded + QString::fromUtf8(bytes) + text.mid(at);
}

} // namespace

MailServer::MailServer() = default;

MailServer::~MailServer()
{
    stop();
}

bool MailServer::start(const Options &options)
{
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return false;
    }
    // The script only opens files in this folder and does not create it, so it must exist first.
    QDir(m_dir.path()).mkpath(QStringLiteral("messages"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                   m_dir.filePath("key.pem"), "-out", m_dir.filePath("cert.pem")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        m_problem = QStringLiteral("openssl could not make the certificate: ") +
                    QString::fromUtf8(openssl.readAllStandardError());
        return false;
    }
    QFile script(m_dir.filePath("server.py"));
    if (!script.open(QIODevice::WriteOnly) || script.write(Script) < 0) {
        m_problem = QStringLiteral("cannot write the server's script");
        return false;
    }
    // Closing flushes the buffered text to disk before Python reads it.
    script.close();
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter, which python3-aiosmtpd is installed for, even where another python3
    // comes first in PATH.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    // The order must match the script's unpacking of sys.argv[1:12], which takes exactly eleven
    // values. An empty refusal or list of refused addresses is still passed, as an empty argument,
    // to keep that count.
    m_server.start(python, {script.fileName(),
                            options.security == Security::Ssl     ? QStringLiteral("ssl")
                            : options.security == Security::Plain ? QStringLiteral("plain")
                                                                  : QStringLiteral("starttls"),
                            m_dir.filePath("cert.pem"), m_dir.filePath("key.pem"),
                            m_dir.filePath("messages"), options.user, options.password,
                            QString::number(options.leaveAfter), QString::number(options.delayMs),
                            options.refused.join(QLatin1Char(',')),
                            options.strictHeaders ? QStringLiteral("1") : QStringLiteral("0"),
                            options.refusal});
    if (!m_server.waitForStarted(10000)) {
        m_problem = QStringLiteral("python3 did not start: ") + m_server.errorString();
        return false;
    }
    // Ends with a full line or with the process. A script that fails on an import prints no line,
    // and the empty read below is then reported as a failed start.
    while (m_server.state() == QProcess::Running && !m_server.canReadLine())
        m_server.waitForReadyRead(100);
    const QByteArray line = m_server.readLine().trimmed();
    if (!line.startsWith("READY ")) {
        // Gives a failing interpreter time to finish writing its error, which goes into the
        // problem text.
        m_server.waitForFinished(2000);
        m_problem = QStringLiteral("the SMTP server did not start (python3-aiosmtpd?): ") +
                    QString::fromUtf8(m_server.readAllStandardError());
        stop();
        return false;
    }
    // The port follows the six characters of "READY ": "READY 40123" gives 40123.
    m_port = line.mid(6).toInt();
    return true;
}

void MailServer::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // The script blocks in sys.stdin.read(); end of input lets it stop the controller and exit by
    // itself. Killing is left for when that takes over five seconds.
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString MailServer::certificate() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

int MailServer::logins() const
{
    // The script appends one line for each attempt, "ok" or "refused", so counting newlines counts
    // both kinds: "refused\nok\n" gives 2. Before the first attempt there is no file, hence 0.
    QFile file(QDir(m_dir.filePath(QStringLiteral("messages"))).filePath(QStringLiteral("logins")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<int>(file.readAll().count('\n'));
}

QList<MailServer::Received> MailServer::messages() const
{
    QList<Received> found;
    const QDir folder(m_dir.filePath(QStringLiteral("messages")));
    // The script numbers the files 0001, 0002 and so on, so name order is arrival order. A message
    // still being written is named .part and does not match.
    for (const QString &name :
         folder.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Received message;
        // The script puts two lines of its own, FROM: and TO:, ahead of the message. Reading them
        // off first leaves raw with exactly the bytes the client sent.
        message.from = QString::fromUtf8(file.readLine().mid(5).trimmed());
        message.to = QString::fromUtf8(file.readLine().mid(3).trimmed()).split(QLatin1Char(','));
        message.raw = file.readAll();
        const qsizetype end = message.raw.indexOf("\r\n\r\n");
        QByteArray headers = message.raw.left(end);
        // Taken before the unfolding below, so that a test can check the length of each line as
        // sent. Splitting at the newline leaves the carriage return at the end of the lines.
        message.headerLines = headers.split('\n');
        // A folded header continues on the lines that begin with a space.
        headers.replace("\r\n ", " ");
        headers.replace("\r\n\t", " ");
        for (const QByteArray &header : headers.split('\n')) {
            if (header.startsWith("Subject:"))
                message.subject = decodedHeader(header.mid(8));
            if (header.startsWith("From:"))
                message.fromHeader = decodedHeader(header.mid(5));
        }
        // Skips the four bytes of the blank line. The whole body is taken as one base64 text, with
        // its line breaks removed before decoding.
        QByteArray body = message.raw.mid(end + 4);
        body.replace("\r\n", "");
        message.text = QString::fromUtf8(QByteArray::fromBase64(body)).replace("\r\n", "\n");
        found.append(message);
    }
    return found;
}
