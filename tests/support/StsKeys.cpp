/*
 * Drives the openssl command to create a key and certificate in a temporary folder, and later to
 * undo encryption made with that certificate. make() must succeed before decrypt(), which relies
 * on the command's path and the key file that make() stored.
 */
#include "support/StsKeys.h"

#include <QFile>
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
    const QString request = m_folder.filePath(QStringLiteral("richiesta.pem"));
    const QString config = m_folder.filePath(QStringLiteral("ca.cnf"));
    QFile configFile(config);
    // The ca command keeps its record of issued certificates in this file and needs it to exist,
    // even if empty.
    QFile index(m_folder.filePath(QStringLiteral("index.txt")));
    if (!configFile.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly)) {
        *problem = QStringLiteral("cannot write the signing configuration");
        return false;
    }
    // index.txt and the "." folder are relative paths, which resolve only because each step below
    // runs with the key folder as its working directory.
    configFile.write("[ca]\ndefault_ca = tests\n"
                     "[tests]\ndatabase = index.txt\nnew_certs_dir = .\nrand_serial = yes\n"
                     "default_md = sha256\npolicy = any\nunique_subject = no\n"
                     "[any]\ncommonName = supplied\n");
    configFile.close();
    index.close();
    // Signed by itself with validity dates of its own, so that the tests' fixed days fall inside
    // them (or after them, for an expired certificate) whatever the machine's clock says.
    const auto validity = [](const QDate &day, const char *time) {
        // For example, 1 January 2020 with "000000Z" gives "20200101000000Z", midnight UTC.
        return day.toString(QStringLiteral("yyyyMMdd")) + QLatin1String(time);
    };
    // The order matters: the first step writes the key and the request that the second one signs.
    const QList<QStringList> steps{
        {"req", "-new", "-newkey", "rsa:1024", "-nodes", "-keyout", m_key, "-out", request, "-subj",
         "/CN=ProvaTS"},
        {"ca", "-batch", "-selfsign", "-notext", "-config", config, "-keyfile", m_key, "-in",
         request, "-out", m_certificate, "-startdate", validity(ValidFrom, "000000Z"), "-enddate",
         validity(Expiry, "235959Z")},
    };
    for (const QStringList &step : steps) {
        QProcess make;
        make.setWorkingDirectory(m_folder.path());
        make.start(m_openssl, step);
        // A step that does not start or takes over a minute fails like one with a non-zero status;
        // the problem is whatever openssl wrote to its error channel, which may be empty.
        if (!make.waitForFinished(60000) || make.exitCode() != 0) {
            *problem = QString::fromLocal8Bit(make.readAllStandardError());
            return false;
        }
    }
    return true;
}

QString StsKeys::decrypt(const QString &base64) const
{
    QProcess run;
    run.start(m_openssl,
              {"pkeyutl", "-decrypt", "-inkey", m_key, "-pkeyopt", "rsa_padding_mode:pkcs1"});
    run.write(QByteArray::fromBase64(base64.toLatin1()));
    // Closing the channel marks the end of the input; openssl would otherwise keep waiting for
    // more until the time limit.
    run.closeWriteChannel();
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return QStringLiteral("<not decrypted>");
    return QString::fromLatin1(run.readAllStandardOutput());
}
