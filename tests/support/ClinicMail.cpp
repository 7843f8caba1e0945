/*
 * Points mail settings at a test server, reading its port and certificate at the moment of the
 * call, while the login and clinic name are fixed values.
 */
#include "support/ClinicMail.h"

#include "support/MailServer.h"

MailSettings clinicMailFor(const MailServer &server, const QString &sender)
{
    MailSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    settings.user = QStringLiteral("studio");
    settings.password = QStringLiteral("segreta-è");
    settings.sender = sender;
    settings.clinic = QStringLiteral("Clinica Zampa");
    settings.subject = Mail::defaultSubject();
    settings.text = Mail::defaultText();
    settings.certificate = server.certificate();
    return settings;
}
