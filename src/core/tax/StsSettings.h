#pragma once

#include <QString>

// The Sistema Tessera Sanitaria's settings, in the owner-only settings file: the vet's
// credentials (user id, password, pincode), which are never shown, logged or written elsewhere,
// the service's environment and the certificate to encrypt with.
namespace StsSettings {

struct Credentials
{
    QString user;     // the vet's codice fiscale, as the service knows it
    QString password; // the service's password
    QString pincode;  // the 10-digit pincode
    bool complete() const;
};

Credentials credentials();
// Writes the credentials; an empty password or pincode keeps the one kept before. False when
// the file cannot be written.
bool saveCredentials(const Credentials &credentials);
// Whether a password and a pincode are kept (the screen says so without showing them).
bool hasPassword();
bool hasPincode();

// The service's address: the production one unless the test environment is chosen; the setting
// "sts/indirizzo" replaces the host of both (a private service).
bool testEnvironment();
QString baseAddress();

// The certificate file the setting "sts/certificato" names; empty: the program chooses.
QString certificatePath();
bool setCertificatePath(const QString &path);

} // namespace StsSettings
