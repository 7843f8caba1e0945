/*
 * Makes a throwaway RSA key and self-signed certificate with the openssl command, and decrypts
 * with that key what was encrypted for the certificate. make() must succeed before decrypt(),
 * which uses the command and key paths it stores.
 */
#include "support/StsKeys.h"

#include <QProcess>
#include <QStandardPaths>

bool StsKeys::make(QString *problem)
{
    if (!m_folder.isValid()) {
        *problem = QStringLiteral("no temporary folder for the keys");
        return false;
    }
    m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (m_openssl.isEmpty()) {
        *problem = QStringLiteral("the openssl command is needed");
        return false;
    }
    m_key = m_folder.filePath(QStringLiteral("chiave.pem"));
    m_certificate = m_folder.filePath(QStringLiteral("certificato.pem"));
    QProcess make;
    make.start(m_openssl, {"req", "-x509", "-newkey", "rsa:1024", "-nodes", "-keyout", m_key,
                           "-out", m_certificate, "-days", "3650", "-subj", "/CN=ProvaTS"});
    // waitForFinished() also returns false when openssl could not start or took over a minute; the
    // message may then be empty.
    if (!make.waitForFinished(60000) || make.exitCode() != 0) {
        *problem = QString::fromLocal8Bit(make.readAllStandardError());
        return false;
    }
    return true;
}

QString StsKeys::decrypt(const QString &base64) const
{
    QProcess run;
    run.start(m_openssl,
              {"pkeyutl", "-decrypt", "-inkey", m_key, "-pkeyopt", "rsa_padding_mode:pkcs1"});
    run.write(QByteArray::fromBase64(base64.toLatin1()));
    // openssl reads its input to the end, so without closing the channel it would go on waiting.
    run.closeWriteChannel();
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return QStringLiteral("<not decrypted>");
    return QString::fromLatin1(run.readAllStandardOutput());
}
