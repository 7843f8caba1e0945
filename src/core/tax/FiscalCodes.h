#pragma once

#include <QString>

// The shapes of Italian fiscal identifiers and addresses, as the tax agency checks them.
namespace FiscalCodes {

// Partita IVA: 11 digits, the last one the check digit of the first ten.
bool isVatNumber(const QString &text);
// Codice fiscale: 16 letters and digits ending with their check letter (a person), or 11 digits
// with the check digit of a VAT number (a company or body). Capitals and small letters alike.
bool isTaxCode(const QString &text);
// isTaxCode(), and for a person's 16 characters a month letter among A B C D E H L M P R S T:
// what the Sistema Tessera Sanitaria takes as a citizen's code.
bool isPersonalTaxCode(const QString &text);
// CAP: 5 digits.
bool isPostCode(const QString &text);
// Provincia: 2 capital letters ("RM").
bool isProvince(const QString &text);
// Text the electronic invoice can carry in a name or address: 1 to `length` characters of the
// Latin-1 set.
bool isLatinText(const QString &text, int length);

} // namespace FiscalCodes
