#pragma once

#include "core/stores/Clients.h"

class QWidget;

// What the electronic invoice and the Sistema Tessera Sanitaria need of a client, checked at the
// desk: a malformed codice fiscale, partita IVA (check digit), CAP or province is asked about
// before the client is saved, and old data can still be saved as it is.
namespace ClientChecks {

// For each malformed field, in the order codice fiscale, partita IVA, CAP, province, asks
// "Codice fiscale non valido: salvare comunque?" (and so on); at the first "No", puts the focus
// on its box (Text19, Text18, Text5, Text4 of `screen`) and returns false. Empty fields are not
// asked about.
bool confirmMalformed(QWidget *screen, const Client &client);

} // namespace ClientChecks
