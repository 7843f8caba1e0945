#pragma once

#include <QStringList>

// --ripristina-amministratore UTENTE: the way back for a clinic whose administrator lost the
// password. Only the computer's own administrator may run it: root or the owner of the database
// file; on a server, a role that the server lets own the database (its owner or a superuser).
int recoverAdministrator(const QStringList &arguments);
