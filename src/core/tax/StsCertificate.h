#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// The public certificate of the Sistema Tessera Sanitaria: the codici fiscali in the file and the
// pincode of every request are encrypted with its key (RSA PKCS#1 v1.5, then base64).
//
// The program carries the certificate in force when it was built. The clinic puts a newer one
// (a .cer or .pem file) in ~/.local/share/Zampalog/ when it is published; the setting
// "sts/certificato" names a file to use instead of both.
namespace StsCertificate {

inline constexpr int WarningDays = 30;

struct Certificate
{
    QString source;  // the file it was read from, or "(incluso nel programma)"
    QByteArray pem;  // its text
    QDate expiry;    // the last day it is valid
    QString problem; // why it cannot be used, in Italian; empty when it can be read
};

// The folder where the clinic puts a newer certificate.
QString userFolder();

// The certificate to use: the one the setting names, or the one that expires last among the
// built-in one and those in userFolder().
Certificate current();

enum class State { Valid, ExpiringSoon, Expired, Unreadable };
State stateOf(const Certificate &certificate, const QDate &today);
// The expiry as the screen shows it, with the warning of the last days or the refusal, in
// Italian.
QString description(const Certificate &certificate, const QDate &today);
// Why nothing can be encrypted with it today (expired, unreadable), in Italian, saying where to
// put the new file; empty when it can be used.
QString refusal(const Certificate &certificate, const QDate &today);

// The text (a codice fiscale or a pincode, in capitals) encrypted with the certificate's key,
// in base64. Nothing when the certificate cannot be read.
std::optional<QString> encrypt(const Certificate &certificate, const QString &text);

} // namespace StsCertificate
