#pragma once

#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "printing/Layout.h"

#include <QHash>
#include <QString>

#include <optional>

// What the printed invoice shows of its client.
struct InvoiceClient
{
    QString surname; // cognome, as stored
    QString name;
    QString address;
    QString city;
    QString taxCode;
    QString vatNumber;
};

namespace InvoicePrint {

// The number label of a cancelled invoice, by the screen that prints it; an issued invoice
// always shows "Fattura N° ".
inline const QString ByClientLabel = QStringLiteral("Fattura N° ");
inline const QString ByDateLabel = QStringLiteral("Numero   ");

// The client whose code is the number in `clientCode`; std::nullopt when there is none (or the
// read failed: `failed` tells which).
std::optional<InvoiceClient> fetchClient(const Connection &db, const QString &clientCode,
                                         bool *failed = nullptr);

// One A4 page with the invoice twice, the lower copy with the consent and the signature line.
// "Attiva" prints as issued, "Annullata" crossed out; any other state prints nothing. Returns
// whether a page was printed (a failure has been reported by then).
bool print(const Invoice &invoice, const InvoiceClient &client, const QString &cancelledLabel);

// Where the invoices are issued, printed before their date: the studio's town, "Roma" until the
// studio has set one.
QString placeOfIssue();

// A flat-rate invoice's page: IVA and withholding 0,00 without a rate, and beside the amounts
// of each copy the regime's wording and the stamp duty; the lower copy, which the studio keeps,
// says that the stamp was put on the original.
void showFlatRate(const Invoice &invoice, QList<Layout::Row> *rows, QHash<QString, QString> *shown);
// An amount with two decimals and a comma: "0,00", "2,00".
QString twoDecimals(double value);

} // namespace InvoicePrint
