#pragma once

#include <QDate>
#include <QString>
#include <QTemporaryDir>

// A key pair and a self-signed certificate of the tests' own, made with the openssl command, in
// place of the Sistema Tessera Sanitaria's: what the program encrypts with the certificate, the
// tests decrypt back.
class StsKeys
{
public:
    // The certificate's validity, from its first day to its last (it expires at the end of
    // Expiry): a test's fixed day falls inside it unless the test wants it expired.
    static inline const QDate ValidFrom{2020, 1, 1};
    static inline const QDate Expiry{2039, 12, 31};

    // Makes the pair; false with `problem` set when it cannot (no openssl command).
    bool make(QString *problem);

    QString certificate() const { return m_certificate; }
    // A file in the keys' own folder, for what a test keeps beside them.
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    // The text encrypted (PKCS#1 v1.5, base64) with the certificate; "<not decrypted>" when it
    // cannot be.
    QString decrypt(const QString &base64) const;

private:
    QTemporaryDir m_folder;
    QString m_openssl;
    QString m_key;
    QString m_certificate;
};
