#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"
#include "core/db/TextRows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace Invoices {
// The rate of every invoice before 17/09/2011, and of the rows that do not record one: IVA on
// the fees alone, not on the ENPAV contribution.
inline constexpr int OldVatRate = 20;
} // namespace Invoices

// One row of Fatture. A fee or amount the row does not hold is std::nullopt.
struct Invoice
{
    int year = 0;                       // anno_riferimento: the year of the numbering
    qint64 number = 0;                  // numerofattura: 1, 2, 3 ... within the year
    std::optional<double> visit;        // Importo_visita
    std::optional<double> vaccines;     // Importo_vaccini
    std::optional<double> surgery;      // Importo_chirurgia
    std::optional<double> medical;      // Importo_prest_mediche
    std::optional<double> laboratory;   // esami_di_laboratorio
    std::optional<double> therapy;      // importo_terapia
    QString date;                       // data_fattura, as typed ("dd/mm/yy" by default)
    std::optional<double> taxable;      // totale_imponibile
    std::optional<double> vat;          // iva_20
    std::optional<double> enpav;        // enpav_2
    std::optional<double> withholding;  // ritenuta_acconto (legal persons only)
    std::optional<double> invoiceTotal; // Totale_fattura (legal persons only)
    std::optional<double> total;        // totale_complessivo: the amount to be paid
    QString clientCode;                 // Codice_cliente, the client's code as text
    QString paymentType;                // Tipo_Pagamento
    QString state;                      // stato_fattura: "Attiva" or "Annullata"
    int vatRate = Invoices::OldVatRate; // aliquota_iva: the rate it was computed at (20 if absent)
    QString regime = QStringLiteral("RF01"); // regime_fiscale: RF01 ordinario, RF19 forfettario
    std::optional<double> stamp;             // imposta_bollo: the stamp duty, when due
    bool stampCharged = false;               // bollo_addebitato: the client pays it (in `total`)
};

// The amounts an entry screen works out from the sum S of the fees, each from S itself,
// multiplication before division, rounded to 2 decimals with ties to even. S stays unrounded.
struct Amounts
{
    double total = 0; // S
    double taxable = 0;
    double enpav = 0;
    double vat = 0;
    std::optional<double> withholding;  // legal persons only
    std::optional<double> invoiceTotal; // legal persons only
    int vatRate = Invoices::OldVatRate;
    QString regime = QStringLiteral("RF01");
    std::optional<double> stamp; // forfettario: the stamp duty, when due
    bool stampCharged = false;   // the stamp duty is in `total`
};

namespace Invoices {

// S of the six fees, added in this order: vaccines, visit, surgery, medical, laboratory, therapy.
double feeSum(double vaccines, double visit, double surgery, double medical, double laboratory,
              double therapy);
// True when a new invoice charges IVA on the ENPAV contribution as well as on the fees: at every
// rate but the old 20%, and at any rate on an invoice dated from 17/09/2011, when the law changed
// (a 20% the studio adds for a later day included). Without a day, by the rate alone.
bool enpavBearsVat(int vatRate, const QDate &day);
// The same of a stored invoice, as its own figures were worked out: a 20% invoice's IVA is 20% of
// the fees alone (the old formula, and every row of the previous program) or of the fees and
// the contribution.
bool enpavBearsVat(const Invoice &invoice);
// Fees gross of IVA and ENPAV. At the old 20%: S = taxable + 2% + 20% of the taxable amount.
// Where the ENPAV contribution bears IVA too (22%, 21%, any rate since 17/09/2011):
// S = taxable x 1.02 x 1.22 = 1.2444 x taxable. Without a day, the formula goes by the rate.
Amounts privatePerson(double sum, int vatRate = OldVatRate);
Amounts privatePerson(double sum, int vatRate, bool enpavBearsVat);
// Fees net of the 20% withholding. At 20%: S = 1.024 x taxable; at 22%: S = 1.0444 x taxable
// (at 21%: 1.0342).
Amounts legalPerson(double sum, int vatRate = OldVatRate);

inline const QString Issued = QStringLiteral("Attiva");
inline const QString Cancelled = QStringLiteral("Annullata");

// The columns of Fatture in the order fromRow() reads them, for a SELECT of one's own.
QString columns();
Invoice fromRow(const Query &query);

// Each read below reports a database failure to the user itself; `failed` (when given) tells a
// failure apart from "nothing found".

// The invoice with that number in that year of the numbering.
std::optional<Invoice> fetch(const Connection &db, qint64 number, int year, bool *failed = nullptr);
// The invoices whose data_fattura is exactly that text, in storing order.
QList<Invoice> ofDate(const Connection &db, const QString &date, bool *failed = nullptr);

// The invoices whose Codice_cliente is that text, or of ofDate(), in storing order, as the print
// and search screens list them: number, date, total (in the clinic's form, empty when absent),
// then the year (of a client) or the client's code and the year (of a date). Read as the list
// shows them (see ListRows); nullptr after reporting a failure.
std::unique_ptr<ListRows> ofClientRows(const QString &clientCode,
                                       const ListRows::Sizes &sizes = ListRows::Sizes());
std::unique_ptr<ListRows> ofDateRows(const QString &date,
                                     const ListRows::Sizes &sizes = ListRows::Sizes());

// Marks the invoice with that number in that year "Annullata", whatever its state; false when
// there is none (or the write failed: `failed` tells which).
bool cancel(const Connection &db, qint64 number, int year, bool *failed = nullptr);

// Every invoice as the register list shows it, in storing order: number, date, total, state,
// client code, visit, vaccines, surgery, medical, laboratory, therapy, IVA, ENPAV (amounts in
// the clinic's form, an absent value as empty text), read as the list shows it (see ListRows),
// with the sums of the totals of the issued and of the cancelled ones over every invoice (a row
// in any other state is in neither sum).
struct RegisterList
{
    std::unique_ptr<ListRows> rows;
    double issued = 0;
    double cancelled = 0;
};
std::optional<RegisterList> registerList(const ListRows::Sizes &sizes = ListRows::Sizes());

// The record browser reaches invoices by rowid, in storing order, and reads and writes named
// columns of Fatture; a value is a column's stored value as it is (null when absent).
enum class Step { First, Previous, Next, Last, Same };
struct StoredRow
{
    qint64 rowid = 0;
    QVariantList values; // in the order of the columns asked for
};
// The invoice one step from the one with rowid `from` (First and Last ignore it); std::nullopt
// when there is none there, or after reporting a failure.
std::optional<StoredRow> browse(const Connection &db, const QStringList &columns, Step step,
                                qint64 from = 0);
// Whether an invoice other than the one with rowid `except` has that number in that year.
bool numberTaken(const Connection &db, qint64 year, qint64 number, qint64 except, bool *failed);
using ColumnValues = QList<std::pair<QString, QVariant>>;
// Writes these columns of the invoice with that rowid in one statement; false after reporting
// a failure.
bool update(const Connection &db, qint64 rowid, const ColumnValues &changes);

// The number the next invoice of `year` would be given now (another desk may take it first);
// std::nullopt after reporting a failure.
std::optional<qint64> upcomingNumber(const Connection &db, int year);

// The largest amount an electronic invoice carries (FatturaPA's decimal fields: 11 digits
// before the point, 2 after).
inline constexpr qint64 LargestAmountCents = 9'999'999'999'999;

// Gives the invoice the next number of `invoice.year` and writes it in state "Attiva"; the
// counter and the row are written together or not at all. Returns the number, or 0 after
// reporting a failure.
qint64 store(const Connection &db, Invoice invoice);

} // namespace Invoices
