#pragma once

#include "support/Fixtures.h"

#include <QString>
#include <QVariant>

// Invoices and clients written straight into the database, as the entry screens leave them.
namespace InvoiceRows {

struct Row
{
    int year = 2026;
    qint64 number = 1;
    double total = 122;
    QString date = QStringLiteral("07/04/26");
    QString state = QStringLiteral("Attiva");
    QString client = QStringLiteral("1");
};

// A private person's invoice: the whole amount is the visit fee, with its three parts.
inline void add(const Row &row)
{
    TestDb::exec(
        QStringLiteral("INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                       "Importo_vaccini, data_fattura, totale_imponibile, iva_20, enpav_2, "
                       "totale_complessivo, Codice_cliente, Tipo_Pagamento, stato_fattura) VALUES "
                       "(?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 'Contanti', ?)"),
        {row.year, row.number, row.total, row.date, row.total * 100 / 122, row.total * 20 / 122,
         row.total * 2 / 122, row.total, row.client, row.state});
}

// Invoices 1 to `count` of 2026, all of that date and total, in one statement; every
// `cancelledEvery`-th one cancelled (0: none).
inline void addMany(int count, double total, const QString &date, int cancelledEvery = 0)
{
    TestDb::exec(QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                     "INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                     "Importo_vaccini, data_fattura, totale_complessivo, Codice_cliente, "
                     "Tipo_Pagamento, stato_fattura) SELECT 2026, i, ?, 0, ?, ?, '1', 'Contanti', "
                     "CASE WHEN ? > 0 AND i % ? = 0 THEN 'Annullata' ELSE 'Attiva' END FROM n"),
                 {count, total, date, total, cancelledEvery, cancelledEvery});
}

inline qint64 addClient(const QString &surname, const QString &firstName)
{
    TestDb::exec(QStringLiteral("INSERT INTO Anagrafica (tipo_persona, cognome, nome) VALUES "
                                "('Fisica', ?, ?)"),
                 {surname, firstName});
    return TestDb::scalar(QStringLiteral("SELECT MAX(Codice_cliente) FROM Anagrafica"))
        .toLongLong();
}

inline QString state(int year, qint64 number)
{
    return TestDb::scalar(QStringLiteral("SELECT stato_fattura FROM Fatture WHERE "
                                         "anno_riferimento = ? AND numerofattura = ?"),
                          {year, number})
        .toString();
}

} // namespace InvoiceRows
