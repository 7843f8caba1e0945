/*
 * Reads clients, patients, record cards, invoices and notes with plain SQL, as a reference to
 * compare the program's own reads with. Most functions prepare one query, bind their values and
 * leave the loop to readAll(), which turns rows into records through the fromRow of the namespace.
 * wholeRegister() builds its rows and sums itself, and nextNumber() reads a single row. Failure is
 * reported apart from the data, so an empty list can be told from a query that did not run.
 */
#include "support/ReferenceReads.h"

#include "core/Surname.h"
#include "core/stores/StoredAmount.h"

#include <QSqlQuery>

namespace {

// Runs the query and reads every row with `fromRow`.
template <typename Row, typename FromRow>
QList<Row> readAll(Query &query, bool *failed, FromRow fromRow)
{
    QList<Row> found;
    const bool ok = query.exec();
    // Written on success too, so the caller need not initialise the flag.
    if (failed)
        *failed = !ok;
    while (ok && query.next())
        found.append(fromRow(query));
    return found;
}

} // namespace

namespace Clients {

// The surname is converted by Surname::toStorage() before it is compared, while the first name is
// bound as given. bindMatch() goes with the conditions made by Sql::matches(), so the two must be
// changed together.
QList<Client> allByName(const Connection &db, const QString &surname, const QString &firstName,
                        bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Anagrafica WHERE %1 AND %2 ORDER BY "
                                   "Codice_cliente")
                        .arg(Sql::matches(QStringLiteral("cognome"), QStringLiteral(":cognome")),
                             Sql::matches(QStringLiteral("nome"), QStringLiteral(":nome"))));
    query.bindMatch(QStringLiteral(":cognome"), Surname::toStorage(surname));
    query.bindMatch(QStringLiteral(":nome"), firstName);
    return readAll<Client>(query, failed, fromRow);
}

std::vector<QStringList> wholeList(const Connection &db, bool *failed)
{
    return wholeListRows(db, failed).lists();
}

} // namespace Clients

namespace Patients {

QList<Patient> byName(const Connection &db, const QString &name, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Animali WHERE %1 ORDER BY Codice_paziente")
                        .arg(Sql::matches(QStringLiteral("Nome"), QStringLiteral(":nome"))));
    query.bindMatch(QStringLiteral(":nome"), name);
    return readAll<Patient>(query, failed, fromRow);
}

std::vector<QStringList> wholeList(const Connection &db, bool *failed)
{
    return wholeListRows(db, failed).lists();
}

} // namespace Patients

namespace RecordCards {

QList<RecordCard> ofPatientNamed(const Connection &db, const QString &patientName, bool *failed)
{
    Query query(db,
                QStringLiteral("SELECT * FROM SchedaPaziente WHERE %1 ORDER BY Numeroscheda")
                    .arg(Sql::matches(QStringLiteral("NomePaziente"), QStringLiteral(":name"))));
    query.bindMatch(QStringLiteral(":name"), patientName);
    return readAll<RecordCard>(query, failed, fromRow);
}

} // namespace RecordCards

namespace Invoices {

QList<Invoice> ofClient(const Connection &db, const QString &clientCode, bool *failed)
{
    // Selects the list given by columns() instead of *, and the rows are then read by this
    // namespace's fromRow.
    Query query(db, QStringLiteral("SELECT %1 FROM Fatture WHERE Codice_cliente = :value ORDER BY "
                                   "rowid")
                        .arg(columns()));
    query.bind(QStringLiteral(":value"), clientCode);
    return readAll<Invoice>(query, failed, fromRow);
}

std::optional<Register> wholeRegister(const Connection &db)
{
    enum Shown { Plain, Amount };
    // This list sets both the order of the selected columns and the order of the cells in a line,
    // so index i means the same column in the query and in the result. Amount columns are
    // formatted by StoredAmountTexts, the others are shown as stored.
    static const QList<std::pair<const char *, Shown>> shown = {
        {"numerofattura", Plain},
        {"data_fattura", Plain},
        {"totale_complessivo", Amount},
        {"stato_fattura", Plain},
        {"Codice_cliente", Plain},
        {"Importo_visita", Amount},
        {"Importo_vaccini", Amount},
        {"Importo_chirurgia", Amount},
        {"Importo_prest_mediche", Amount},
        {"esami_di_laboratorio", Amount},
        {"importo_terapia", Amount},
        {"iva_20", Amount},
        {"enpav_2", Amount},
    };
    // These positions follow the list above: moving totale_complessivo or stato_fattura there
    // means changing them too.
    constexpr int TotalColumn = 2;
    constexpr int StateColumn = 3;
    QStringList names;
    for (const auto &column : shown)
        names << QString::fromLatin1(column.first);
    Query query(db, QStringLiteral("SELECT %1 FROM Fatture ORDER BY rowid")
                        .arg(names.join(QStringLiteral(", "))));
    // No value means the query failed; an empty table gives a Register with no rows and both sums
    // 0.
    if (!query.exec())
        return std::nullopt;
    Register found;
    StoredAmountTexts amounts;
    AmountTotal issued;
    AmountTotal cancelled;
    const QSqlQuery &values = query.raw();
    while (query.next()) {
        QStringList line;
        for (int i = 0; i < shown.size(); ++i) {
            // A null in a plain column becomes an empty text.
            const QVariant value = values.value(i);
            line << (shown[i].second == Amount ? amounts.text(value)
                                               : (value.isNull() ? QString() : value.toString()));
        }
        // The sums use the number from the database, not the formatted cell. An invoice in any
        // other state is listed but added to neither sum.
        if (line.at(StateColumn) == Issued)
            issued.add(values.value(TotalColumn).toDouble());
        else if (line.at(StateColumn) == Cancelled)
            cancelled.add(values.value(TotalColumn).toDouble());
        found.rows.append(line);
    }
    found.issued = issued.value();
    found.cancelled = cancelled.value();
    return found;
}

// With a counter of 12 and a highest stored number of 15 the result is 16. A year with neither
// gives 1, because COALESCE turns the missing maximum into 0.
qint64 nextNumber(const Connection &db, int year)
{
    Query query(db, QStringLiteral("SELECT COALESCE((SELECT MAX(numero_fattura) FROM Numerazione "
                                   "WHERE anno_riferimento = :year), 0) AS counted, "
                                   "COALESCE((SELECT MAX(numerofattura) FROM Fatture WHERE "
                                   "anno_riferimento = :year2), 0) AS stored"));
    // The year is bound twice because the two subqueries use separate placeholder names.
    query.bind(QStringLiteral(":year"), year).bind(QStringLiteral(":year2"), year);
    if (!query.exec() || !query.next())
        return 0;
    return std::max(query.value(QStringLiteral("counted")).toLongLong(),
                    query.value(QStringLiteral("stored")).toLongLong()) +
           1;
}

} // namespace Invoices

namespace Notes {

QList<Note> all(const Connection &db, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Agendanote ORDER BY Codice_nota"));
    return readAll<Note>(query, failed, fromRow);
}

QList<Note> ofDay(const Connection &db, const QString &day, bool *failed)
{
    // The day is compared as text, so it must be written just as it is stored.
    Query query(db, QStringLiteral("SELECT * FROM Agendanote WHERE data_nota = :day ORDER BY "
                                   "Codice_nota"));
    query.bind(QStringLiteral(":day"), day);
    return readAll<Note>(query, failed, fromRow);
}

} // namespace Notes
