#include "core/stores/Invoices.h"

#include "core/Money.h"
#include "core/db/Engine.h"
#include "core/stores/InvoiceTotals.h"
#include "core/stores/StoredAmount.h"

#include <QVariant>

#include <algorithm>

namespace Invoices {

namespace {

const QString SelectColumns = QStringLiteral(
    "anno_riferimento, numerofattura, Importo_visita, Importo_vaccini, Importo_chirurgia, "
    "Importo_prest_mediche, esami_di_laboratorio, importo_terapia, data_fattura, "
    "totale_imponibile, iva_20, enpav_2, ritenuta_acconto, Totale_fattura, totale_complessivo, "
    "Codice_cliente, Tipo_Pagamento, stato_fattura, aliquota_iva, regime_fiscale, imposta_bollo, "
    "bollo_addebitato");

std::optional<double> amountOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<double> amount(const Query &query, const QString &column)
{
    return amountOf(query.value(column));
}

QVariant bound(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

QList<Invoice> list(const Connection &db, const QString &column, const QString &value, bool *failed)
{
    QList<Invoice> found;
    Query query(db, QStringLiteral("SELECT %1 FROM Fatture WHERE %2 = :value ORDER BY rowid")
                        .arg(SelectColumns, column));
    query.bind(QStringLiteral(":value"), value);
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next())
        found.append(fromRow(query));
    return found;
}

// The rows of list() for a list screen; the client's code is shown by the list by date only.
std::unique_ptr<ListRows> listRows(const QString &column, const QString &value, bool withClient,
                                   const ListRows::Sizes &sizes)
{
    ListQuery query{QStringLiteral("Fatture"),
                    {QStringLiteral("numerofattura"), QStringLiteral("data_fattura"),
                     QStringLiteral("totale_complessivo")},
                    {QStringLiteral("rowid")}};
    query.texts = {
        [](const QVariant &number) { return QString::number(number.toLongLong()); },
        {},
        [](const QVariant &total) { return Money::text(amountOf(total)); },
    };
    if (withClient) {
        query.columns << QStringLiteral("Codice_cliente");
        query.texts.emplace_back();
    }
    query.columns << QStringLiteral("anno_riferimento");
    query.texts.emplace_back([](const QVariant &year) { return QString::number(year.toInt()); });
    query.where = QStringLiteral("%1 = :value").arg(column);
    query.values = {{QStringLiteral(":value"), value}};
    return ListRows::open(query, sizes);
}

// The highest number that the counter or the stored rows of the year already hold.
bool lastNumber(const Connection &db, int year, qint64 *last)
{
    Query query(db, QStringLiteral("SELECT COALESCE((SELECT MAX(numero_fattura) FROM Numerazione "
                                   "WHERE anno_riferimento = :year), 0) AS counted, "
                                   "COALESCE((SELECT MAX(numerofattura) FROM Fatture WHERE "
                                   "anno_riferimento = :year2), 0) AS stored"));
    query.bind(QStringLiteral(":year"), year).bind(QStringLiteral(":year2"), year);
    if (!query.exec() || !query.next())
        return false;
    *last = std::max(query.value(QStringLiteral("counted")).toLongLong(),
                     query.value(QStringLiteral("stored")).toLongLong());
    return true;
}

} // namespace

double feeSum(double vaccines, double visit, double surgery, double medical, double laboratory,
              double therapy)
{
    return vaccines + visit + surgery + medical + laboratory + therapy;
}

Amounts privatePerson(double sum, int vatRate)
{
    Amounts amounts;
    amounts.total = sum;
    if (vatRate != 20) {
        // At 22%: S = taxable x 1.02 x 1.22, in hundredths 12444 = 102 x 122.
        const double gross = 102.0 * (100 + vatRate);
        amounts.vatRate = vatRate;
        amounts.taxable = Money::round(sum * 10000 / gross, 2);
        amounts.enpav = Money::round(sum * 200 / gross, 2);
        amounts.vat = Money::round(sum * (102.0 * vatRate) / gross, 2);
        return amounts;
    }
    amounts.taxable = Money::round(sum * 100 / 122, 2);
    amounts.enpav = Money::round(sum * 2 / 122, 2);
    amounts.vat = Money::round(sum * 20 / 122, 2);
    return amounts;
}

Amounts legalPerson(double sum, int vatRate)
{
    Amounts amounts;
    amounts.total = sum;
    if (vatRate != 20) {
        // At 22%: S = taxable x (1.02 x 1.22 - 0.20), in hundredths 10444 = 102 x 122 - 2000.
        const double gross = 102.0 * (100 + vatRate);
        const double net = gross - 2000;
        amounts.vatRate = vatRate;
        amounts.taxable = Money::round(sum * 10000 / net, 2);
        amounts.enpav = Money::round(sum * 200 / net, 2);
        amounts.vat = Money::round(sum * (102.0 * vatRate) / net, 2);
        amounts.withholding = Money::round(sum * 2000 / net, 2);
        amounts.invoiceTotal = Money::round(sum * gross / net, 2);
        return amounts;
    }
    amounts.taxable = Money::round(sum * 10000 / 10240, 2);
    amounts.enpav = Money::round(sum * 20 / 1024, 2);
    amounts.vat = Money::round(sum * 204 / 1024, 2);
    amounts.withholding = Money::round(sum * 200 / 1024, 2);
    amounts.invoiceTotal = Money::round(sum * 1224 / 1024, 2);
    return amounts;
}

QString columns()
{
    return SelectColumns;
}

Invoice fromRow(const Query &query)
{
    Invoice invoice;
    invoice.year = query.value(QStringLiteral("anno_riferimento")).toInt();
    invoice.number = query.value(QStringLiteral("numerofattura")).toLongLong();
    invoice.visit = amount(query, QStringLiteral("Importo_visita"));
    invoice.vaccines = amount(query, QStringLiteral("Importo_vaccini"));
    invoice.surgery = amount(query, QStringLiteral("Importo_chirurgia"));
    invoice.medical = amount(query, QStringLiteral("Importo_prest_mediche"));
    invoice.laboratory = amount(query, QStringLiteral("esami_di_laboratorio"));
    invoice.therapy = amount(query, QStringLiteral("importo_terapia"));
    invoice.date = query.text(QStringLiteral("data_fattura"));
    invoice.taxable = amount(query, QStringLiteral("totale_imponibile"));
    invoice.vat = amount(query, QStringLiteral("iva_20"));
    invoice.enpav = amount(query, QStringLiteral("enpav_2"));
    invoice.withholding = amount(query, QStringLiteral("ritenuta_acconto"));
    invoice.invoiceTotal = amount(query, QStringLiteral("Totale_fattura"));
    invoice.total = amount(query, QStringLiteral("totale_complessivo"));
    invoice.clientCode = query.text(QStringLiteral("Codice_cliente"));
    invoice.paymentType = query.text(QStringLiteral("Tipo_Pagamento"));
    invoice.state = query.text(QStringLiteral("stato_fattura"));
    // Rows written before the rate was recorded were all computed at 20%.
    const QVariant rate = query.value(QStringLiteral("aliquota_iva"));
    invoice.vatRate = rate.isNull() || rate.toInt() == 0 ? 20 : rate.toInt();
    // Rows written before the regime was recorded were all in the ordinary regime.
    const QString regime = query.text(QStringLiteral("regime_fiscale")).trimmed().toUpper();
    invoice.regime = regime == QLatin1String("RF19") ? regime : QStringLiteral("RF01");
    invoice.stamp = amount(query, QStringLiteral("imposta_bollo"));
    invoice.stampCharged = query.value(QStringLiteral("bollo_addebitato")).toInt() == 1;
    return invoice;
}

std::optional<Invoice> fetch(const Connection &db, qint64 number, int year, bool *failed)
{
    Query query(db, QStringLiteral("SELECT %1 FROM Fatture WHERE numerofattura = :number AND "
                                   "anno_riferimento = :year ORDER BY rowid LIMIT 1")
                        .arg(SelectColumns));
    query.bind(QStringLiteral(":number"), number).bind(QStringLiteral(":year"), year);
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok || !query.next())
        return std::nullopt;
    return fromRow(query);
}

QList<Invoice> ofDate(const Connection &db, const QString &date, bool *failed)
{
    return list(db, QStringLiteral("data_fattura"), date, failed);
}

std::unique_ptr<ListRows> ofClientRows(const QString &clientCode, const ListRows::Sizes &sizes)
{
    return listRows(QStringLiteral("Codice_cliente"), clientCode, false, sizes);
}

std::unique_ptr<ListRows> ofDateRows(const QString &date, const ListRows::Sizes &sizes)
{
    return listRows(QStringLiteral("data_fattura"), date, true, sizes);
}

bool cancel(const Connection &db, qint64 number, int year, bool *failed)
{
    Query update(db, QStringLiteral("UPDATE Fatture SET stato_fattura = :state "
                                    "WHERE numerofattura = :number AND anno_riferimento = :year"));
    update.bind(QStringLiteral(":state"), Cancelled)
        .bind(QStringLiteral(":number"), number)
        .bind(QStringLiteral(":year"), year);
    const bool ok = update.exec();
    if (failed)
        *failed = !ok;
    return ok && update.numRowsAffected() > 0;
}

std::optional<RegisterList> registerList(const ListRows::Sizes &sizes)
{
    const QStringList columns = {
        QStringLiteral("numerofattura"),
        QStringLiteral("data_fattura"),
        QStringLiteral("totale_complessivo"),
        QStringLiteral("stato_fattura"),
        QStringLiteral("Codice_cliente"),
        QStringLiteral("Importo_visita"),
        QStringLiteral("Importo_vaccini"),
        QStringLiteral("Importo_chirurgia"),
        QStringLiteral("Importo_prest_mediche"),
        QStringLiteral("esami_di_laboratorio"),
        QStringLiteral("importo_terapia"),
        QStringLiteral("iva_20"),
        QStringLiteral("enpav_2"),
    };
    const QList<int> amountColumns = {2, 5, 6, 7, 8, 9, 10, 11, 12};
    // One cache of written amounts for the list's life: the same amounts come back often.
    auto amounts = std::make_shared<StoredAmountTexts>();
    ListQuery query{QStringLiteral("Fatture"), columns, {QStringLiteral("rowid")}};
    for (int i = 0; i < columns.size(); ++i) {
        if (amountColumns.contains(i))
            query.texts.emplace_back(
                [amounts](const QVariant &value) { return amounts->text(value); });
        else
            query.texts.emplace_back([](const QVariant &value) {
                return value.isNull() ? QString() : value.toString();
            });
    }
    RegisterList found;
    found.rows = ListRows::open(query, sizes);
    if (!found.rows)
        return std::nullopt;
    // The totals the database keeps, read in the list's picture of the table; added up from
    // every invoice only when they are not kept.
    if (const Connection *own = found.rows->connection()) {
        QSqlDatabase db = own->database();
        if (const std::optional<InvoiceTotals::Totals> kept = InvoiceTotals::kept(db)) {
            found.issued = kept->issued;
            found.cancelled = kept->cancelled;
            return found;
        }
    }
    AmountTotal issued;
    AmountTotal cancelled;
    const bool read =
        found.rows->eachRow({QStringLiteral("totale_complessivo"), QStringLiteral("stato_fattura")},
                            [&issued, &cancelled](const QVariantList &row) {
                                const QString state =
                                    row.at(1).isNull() ? QString() : row.at(1).toString();
                                if (state == Issued)
                                    issued.add(row.at(0).toDouble());
                                else if (state == Cancelled)
                                    cancelled.add(row.at(0).toDouble());
                            });
    if (!read)
        return std::nullopt;
    found.issued = issued.value();
    found.cancelled = cancelled.value();
    return found;
}

std::optional<StoredRow> browse(const Connection &db, const QStringList &columns, Step step,
                                qint64 from)
{
    QString where;
    QString order = QStringLiteral("ASC");
    switch (step) {
    case Step::First:
        break;
    case Step::Last:
        order = QStringLiteral("DESC");
        break;
    case Step::Previous:
        where = QStringLiteral("WHERE rowid < :from");
        order = QStringLiteral("DESC");
        break;
    case Step::Next:
        where = QStringLiteral("WHERE rowid > :from");
        break;
    case Step::Same:
        where = QStringLiteral("WHERE rowid = :from");
        break;
    }
    Query query(db, QStringLiteral("SELECT rowid AS row_id, %1 FROM Fatture %2 ORDER BY rowid %3 "
                                   "LIMIT 1")
                        .arg(columns.join(QStringLiteral(", ")), where, order));
    if (!where.isEmpty())
        query.bind(QStringLiteral(":from"), from);
    if (!query.exec() || !query.next())
        return std::nullopt;
    StoredRow row;
    row.rowid = query.value(QStringLiteral("row_id")).toLongLong();
    for (const QString &column : columns)
        row.values << query.value(column);
    return row;
}

bool numberTaken(const Connection &db, qint64 year, qint64 number, qint64 except, bool *failed)
{
    Query twin(db, QStringLiteral("SELECT COUNT(*) AS twins FROM Fatture WHERE anno_riferimento "
                                  "= :year AND numerofattura = :number AND rowid <> :row"));
    twin.bind(QStringLiteral(":year"), year)
        .bind(QStringLiteral(":number"), number)
        .bind(QStringLiteral(":row"), except);
    const bool ok = twin.exec() && twin.next();
    if (failed)
        *failed = !ok;
    return ok && twin.value(QStringLiteral("twins")).toLongLong() > 0;
}

bool update(const Connection &db, qint64 rowid, const ColumnValues &changes)
{
    QStringList assignments;
    for (qsizetype i = 0; i < changes.size(); ++i)
        assignments << QStringLiteral("%1 = :v%2").arg(Engine::quoted(db, changes[i].first)).arg(i);
    Query update(db, QStringLiteral("UPDATE Fatture SET %1 WHERE rowid = :row")
                         .arg(assignments.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < changes.size(); ++i)
        update.bind(QStringLiteral(":v%1").arg(i), changes[i].second);
    update.bind(QStringLiteral(":row"), rowid);
    return update.exec();
}

qint64 store(const Connection &db, Invoice invoice)
{
    // BEGIN IMMEDIATE: no other writer can read the same counter until this one commits. A
    // server lets other desks write meanwhile: the counter table is locked against every other
    // writer until the commit, so the next desk reads the number this one wrote.
    Transaction transaction(db);
    if (!transaction.isActive())
        return 0;
    if (Engine::isServer(db.database()) &&
        !Engine::execute(db, QStringLiteral("LOCK TABLE Numerazione IN EXCLUSIVE MODE")))
        return 0;
    qint64 last = 0;
    if (!lastNumber(db, invoice.year, &last))
        return 0;
    const qint64 number = last + 1;

    Query counted(db, QStringLiteral("UPDATE Numerazione SET numero_fattura = :number "
                                     "WHERE anno_riferimento = :year"));
    counted.bind(QStringLiteral(":number"), number).bind(QStringLiteral(":year"), invoice.year);
    if (!counted.exec())
        return 0;
    if (counted.numRowsAffected() == 0 &&
        Sql::insert(db, QStringLiteral("Numerazione"),
                    {{QStringLiteral("anno_riferimento"), invoice.year},
                     {QStringLiteral("numero_fattura"), number}}) < 0)
        return 0;

    invoice.number = number;
    invoice.state = Issued;
    Sql::Values values = {
        {QStringLiteral("anno_riferimento"), invoice.year},
        {QStringLiteral("numerofattura"), invoice.number},
        {QStringLiteral("Importo_visita"), bound(invoice.visit)},
        {QStringLiteral("Importo_vaccini"), bound(invoice.vaccines)},
    };
    // A fee or amount that the invoice does not have is left out of the row.
    const auto optional = [&values](const QString &column, const std::optional<double> &value) {
        if (value)
            values.append({column, *value});
    };
    optional(QStringLiteral("Importo_chirurgia"), invoice.surgery);
    optional(QStringLiteral("Importo_prest_mediche"), invoice.medical);
    optional(QStringLiteral("esami_di_laboratorio"), invoice.laboratory);
    optional(QStringLiteral("importo_terapia"), invoice.therapy);
    values.append({QStringLiteral("data_fattura"), invoice.date});
    optional(QStringLiteral("totale_imponibile"), invoice.taxable);
    optional(QStringLiteral("iva_20"), invoice.vat);
    optional(QStringLiteral("enpav_2"), invoice.enpav);
    optional(QStringLiteral("ritenuta_acconto"), invoice.withholding);
    optional(QStringLiteral("Totale_fattura"), invoice.invoiceTotal);
    optional(QStringLiteral("totale_complessivo"), invoice.total);
    values.append({QStringLiteral("Codice_cliente"), invoice.clientCode});
    values.append({QStringLiteral("Tipo_Pagamento"), invoice.paymentType});
    values.append({QStringLiteral("stato_fattura"), invoice.state});
    values.append({QStringLiteral("aliquota_iva"), invoice.vatRate});
    values.append({QStringLiteral("regime_fiscale"), invoice.regime});
    optional(QStringLiteral("imposta_bollo"), invoice.stamp);
    if (invoice.stamp)
        values.append({QStringLiteral("bollo_addebitato"), invoice.stampCharged ? 1 : 0});
    if (Sql::insert(db, QStringLiteral("Fatture"), values) < 0)
        return 0;
    return transaction.commit() ? number : 0;
}

} // namespace Invoices
