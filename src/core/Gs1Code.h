#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A GS1 code as a barcode scanner types it (a GS1 DataMatrix or GS1-128 on a pack): the GTIN
// (application identifier 01), the lot (10) and the expiry (17), in any order, with or without
// the group separator (ASCII 29) that ends a lot followed by more, with or without the
// symbology prefix ("]d2", "]C1") and with the identifiers in brackets as printed under the code.
struct Gs1Code
{
    QString gtin; // 14 digits
    QString lot;
    QDate expiry; // a day 00 is the month's last day

    // The code read from the text, or none when the text is no GS1 code with a GTIN.
    static std::optional<Gs1Code> parse(const QString &text);
};
