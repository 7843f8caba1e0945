#pragma once

#include "core/Mail.h"

#include <QString>

class MailServer;

// Mail settings that reach a server of the test's own: its address, port and certificate, the
// login it asks for unless told otherwise, the clinic "Clinica Zampa" with the program's own
// subject and text.
MailSettings clinicMailFor(const MailServer &server, const QString &sender);
