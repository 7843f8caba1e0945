/*
 * Keeps the stock of medicines as a ledger: a pack count is not stored but summed from a lot's
 * signed movements, positive for loads and negative for the rest. Recording adds one movement,
 * selling adds a sale and the movements that serve it, and both check the stock and write within
 * one transaction. The lists of lots and drugs share one SQL statement and one row reader, and a
 * sale picks its lots from the same list. Expiries are handled as yyyy-MM-dd text, so sorting the
 * text sorts the dates.
 */
#include "core/stores/DrugStock.h"

#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/db/Engine.h"
#include "core/db/columns/DrugCatalogueColumns.h"
#include "core/db/columns/DrugStockColumns.h"
#include "core/stores/DrugCatalogue.h"
#include "core/stores/Login.h"
#include "core/stores/Trail.h"

#include <QDir>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <array>

namespace Column = DrugStockColumns;
namespace Catalogue = DrugCatalogueColumns;

namespace DrugStock {

namespace {

struct KindName
{
    MovementKind kind;
    const char *text;
};

// These texts are what the movement rows store, so changing one leaves earlier rows with the old
// wording. A kind without an entry here would be stored as empty text. Keep them plain ASCII:
// kindText decodes UTF-8 while kindOf compares as Latin-1, and an accented letter would no longer
// match.
constexpr std::array<KindName, 4> KindNames{{
    {MovementKind::Load, "Carico"},
    {MovementKind::ToOwner, "Consegna al proprietario"},
    {MovementKind::InClinic, "Uso in clinica"},
    {MovementKind::Destroyed, "Scaduto o distrutto"},
}};

// The lots (or drugs) with packs left, the catalogue's name beside each; the statement's
// values bound by name.
std::vector<StockLine> stockLines(const Connection &db, const QString &sql,
                                  const Sql::Values &values, bool *failed)
{
    std::vector<StockLine> lines;
    Query query(db, sql);
    for (const auto &[name, value] : values)
        query.bind(name, value);
    const bool done = query.exec();
    // A failed query also returns an empty list, so only `failed` tells it from a stock with no
    // packs; the pointer may be null.
    if (failed)
        *failed = !done;
    while (done && query.next()) {
        StockLine line;
        line.aic = query.text(QStringLiteral("aic"));
        const QString name = query.text(QStringLiteral("nome"));
        const QString package = query.text(QStringLiteral("confezione"));
        // A drug missing from the catalogue comes out of the LEFT JOIN without a name; the line
        // keeps it empty, and the caller can show the AIC instead.
        line.name = package.isEmpty() ? name : name + QStringLiteral(" - ") + package;
        line.lot = query.text(QStringLiteral("lotto"));
        line.expiry = query.text(QStringLiteral("scadenza"));
        line.packs = query.value(QStringLiteral("giacenza")).toLongLong();
        lines.push_back(line);
    }
    return lines;
}

// The lots' stock: %1 the grouping beyond the drug, %2 a condition on the grouped rows.
QString stockStatement(bool perLot, const QString &having = QString())
{
    // Without lots the column is a constant '', so both forms return the same column names and
    // stockLines can read either.
    const QString lot = perLot ? QStringLiteral("m.%1").arg(Column::Lot) : QStringLiteral("''");
    // The LEFT JOIN keeps stock whose AIC the catalogue lacks. The sums rely on one catalogue row
    // per AIC, since a second one would join every movement again. HAVING drops used-up lots: a
    // load of 5 with withdrawals of 3 and 2 sums to 0 and gives no row. The placeholders up to %12
    // follow the order of the arguments below, so adding one in the middle shifts the rest.
    return QStringLiteral("SELECT m.%1 AS aic, c.%2 AS nome, c.%3 AS confezione, %4 AS lotto, "
                          "MIN(m.%5) AS scadenza, SUM(m.%6) AS giacenza FROM %7 m LEFT JOIN %8 c "
                          "ON c.%9 = m.%1 GROUP BY m.%1, %10c.%2, c.%3 HAVING SUM(m.%6) > 0%11 "
                          "ORDER BY c.%2, %12m.%1")
        .arg(Column::Aic, Catalogue::Name, Catalogue::Package, lot, Column::Expiry, Column::Packs,
             Column::Table, Catalogue::Table, Catalogue::Aic,
             perLot ? QStringLiteral("m.%1, ").arg(Column::Lot) : QString(),
             having.isEmpty() ? QString() : QStringLiteral(" AND ") + having,
             perLot ? QStringLiteral("MIN(m.%1), ").arg(Column::Expiry) : QString());
}

} // namespace

QString kindText(MovementKind kind)
{
    for (const KindName &name : KindNames) {
        if (name.kind == kind)
            return QString::fromUtf8(name.text);
    }
    return {};
}

QStringList kindTexts()
{
    QStringList texts;
    for (const KindName &name : KindNames)
        texts << QString::fromUtf8(name.text);
    return texts;
}

// The inverse of kindText: the match is exact, letter case and spaces included, and other text
// gives nullopt.
std::optional<MovementKind> kindOf(const QString &text)
{
    for (const KindName &name : KindNames) {
        if (text == QLatin1String(name.text))
            return name.kind;
    }
    return std::nullopt;
}

// Tries the ISO form, then day-month-year, then month-year; the last two accept /, . or - between
// the numbers. A text that fits a form but names no real day is refused without trying the next:
// 31/02/26 gives nullopt. A two-digit year counts from 2000.
std::optional<QDate> expiryOf(const QString &typed)
{
    const QString text = typed.trimmed();
    static const QRegularExpression dayMonthYear(
        QStringLiteral(R"(^(\d{1,2})[/.-](\d{1,2})[/.-](\d{2}|\d{4})$)"));
    static const QRegularExpression monthYear(QStringLiteral(R"(^(\d{1,2})[/.-](\d{2}|\d{4})$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    const auto year = [](const QString &digits) {
        return digits.size() == 2 ? 2000 + digits.toInt() : digits.toInt();
    };
    QRegularExpressionMatch match = iso.match(text);
    if (match.hasMatch()) {
        const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                        match.captured(3).toInt());
        return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
    }
    match = dayMonthYear.match(text);
    if (match.hasMatch()) {
        const QDate day(year(match.captured(3)), match.captured(2).toInt(),
                        match.captured(1).toInt());
        return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
    }
    match = monthYear.match(text);
    if (match.hasMatch()) {
        const int month = match.captured(1).toInt();
        // QDate makes a null date of month 13, and addMonths would hand it on inside a filled
        // optional, so the month is checked first.
        if (month < 1 || month > 12)
            return std::nullopt;
        // A month alone means its last day: 02/28 becomes 2028-02-01, then 2028-03-01, then
        // 2028-02-29.
        return QDate(year(match.captured(2)), month, 1).addMonths(1).addDays(-1);
    }
    return std::nullopt;
}

QString currentUser(const Connection &db)
{
    StoredLogin login;
    if (Login::read(db, login) == Login::Read::Found && !login.userName.isEmpty())
        return login.userName;
    // Reached when no login is stored, its name is empty or it could not be read; the home
    // folder's name serves where USER is not set.
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QDir::home().dirName() : user;
}

// Ends in one of three ways: a refusal text when the input or the stock rules the movement out, no
// refusal and no new code when the database fails, or the movement's row code once committed.
Recorded record(const Connection &db, const StockMovement &movement)
{
    Recorded result;
    if (movement.packs <= 0) {
        result.refusal = QStringLiteral("Il numero di confezioni deve essere maggiore di zero.");
        return result;
    }
    if (movement.lot.trimmed().isEmpty()) {
        result.refusal = QStringLiteral("Manca il lotto.");
        return result;
    }
    bool failed = false;
    if (!DrugCatalogue::byAic(db, movement.aic, &failed)) {
        // No pack with `failed` set means the lookup itself broke, so the user is not told that
        // the drug is missing from the catalogue.
        if (!failed)
            result.refusal = QStringLiteral("Il farmaco %1 non è nel catalogo.").arg(movement.aic);
        return result;
    }
    const bool load = movement.kind == MovementKind::Load;
    // Only a load brings its own expiry. It must be ISO text because the lists take MIN of it and
    // compare it as text.
    if (load && !QDate::fromString(movement.expiry, Qt::ISODate).isValid()) {
        result.refusal = QStringLiteral("Manca la scadenza del lotto.");
        return result;
    }
    // Every writer of the stock waits for this one: the check below and the write are one step.
    Transaction transaction(db);
    if (!transaction.isActive())
        return result;
    // The lock lasts until the transaction ends, so it is taken inside it and before the stock is
    // read. Otherwise two desks could both read 3 packs left, each take 2, and leave the lot at
    // -1.
    if (Engine::isServer(db.database()) &&
        !Engine::execute(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(Column::Table)))
        return result;
    QString expiry = movement.expiry;
    if (!load) {
        // The lot is trimmed here exactly as it is when stored, or a typed space would make its
        // stock look like 0. A result of -1 means the query failed, which is not reported as a
        // shortage.
        const qint64 left = lotStock(db, movement.aic, movement.lot.trimmed());
        if (left < 0)
            return result;
        if (left < movement.packs) {
            result.refusal = left == 0 ? QStringLiteral("Giacenza insufficiente: del lotto %1 "
                                                        "non resta nessuna confezione.")
                                             .arg(movement.lot.trimmed())
                                       : QStringLiteral("Giacenza insufficiente: del lotto %1 "
                                                        "restano %2 confezioni.")
                                             .arg(movement.lot.trimmed())
                                             .arg(left);
            return result;
        }
        // A withdrawal takes the expiry of the lot's loads and ignores the one in the movement, so
        // it cannot alter the lot's earliest expiry.
        expiry = lotExpiry(db, movement.aic, movement.lot.trimmed());
    }
    const QString who = movement.who.isEmpty() ? currentUser(db) : movement.who;
    const QString at = Clock::today().toString(Qt::ISODate) + QLatin1Char(' ') +
                       QTime::currentTime().toString(QStringLiteral("HH:mm"));
    // The count is stored with its sign: a load of 5 as 5, a use of 2 as -2, which is what lets
    // SUM give the stock. Client and patient codes of 0 or less are stored as NULL.
    const qint64 code =
        Trail::insert(db, Column::Table,
                      {
                          {Column::Aic, movement.aic},
                          {Column::Lot, movement.lot.trimmed()},
                          {Column::Expiry, expiry},
                          {Column::Kind, kindText(movement.kind)},
                          {Column::Packs, load ? movement.packs : -movement.packs},
                          {Column::Supplier, movement.supplier},
                          {Column::ClientCode,
                           movement.clientCode > 0 ? QVariant(movement.clientCode) : QVariant()},
                          {Column::PatientCode,
                           movement.patientCode > 0 ? QVariant(movement.patientCode) : QVariant()},
                          {Column::Day, movement.day},
                          {Column::Who, who},
                          {Column::RecordedAt, at},
                      });
    if (code < 0 || !transaction.commit())
        return result;
    result.code = code;
    return result;
}

// Here the returned code is that of the sale, not of a stock movement. A sale may need several
// movements, one for each lot it draws on, and they are committed together with it or not at all.
Recorded sell(const Connection &db, const DrugSale &sale, const QString &aic)
{
    Recorded result;
    bool whole = false;
    // The quantity is free text in a sale, but stock is counted in whole packs: " 2 " passes,
    // while "2,5" and "2 conf" are refused.
    const int packs = sale.quantity.trimmed().toInt(&whole);
    if (!whole || packs <= 0) {
        result.refusal = QStringLiteral("Quantità Venduta non valida: per un farmaco del catalogo "
                                        "scrivere il numero di confezioni, per esempio 2");
        return result;
    }
    Transaction transaction(db);
    if (!transaction.isActive())
        return result;
    // Taken before the lots are read, as in record, so the amounts found below still hold when the
    // movements are written.
    if (Engine::isServer(db.database()) &&
        !Engine::execute(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(Column::Table)))
        return result;
    bool failed = false;
    std::vector<StockLine> lots;
    for (const StockLine &lot : byLot(db, &failed)) {
        if (lot.aic == aic)
            lots.push_back(lot);
    }
    if (failed)
        return result;
    // The lots that expire first are used first; those with the same expiry keep the order of the
    // list.
    std::stable_sort(lots.begin(), lots.end(),
                     [](const StockLine &a, const StockLine &b) { return a.expiry < b.expiry; });
    qint64 left = 0;
    for (const StockLine &lot : lots)
        left += lot.packs;
    if (left < packs) {
        result.refusal =
            left == 0
                ? QStringLiteral("Giacenza insufficiente: del farmaco %1 non resta nessuna "
                                 "confezione.")
                      .arg(aic)
                : QStringLiteral("Giacenza insufficiente: del farmaco %1 restano %2 confezioni.")
                      .arg(aic)
                      .arg(left);
        return result;
    }
    // The sale goes in before the movements, and its insert also checks the user's right to sell;
    // without it no pack is taken.
    const qint64 code = DrugSales::insert(db, sale);
    if (code < 0)
        return result;
    const QString who = currentUser(db);
    const QString at = Clock::today().toString(Qt::ISODate) + QLatin1Char(' ') +
                       QTime::currentTime().toString(QStringLiteral("HH:mm"));
    const std::optional<QString> typedDay = ShortDate::parse(sale.date);
    const std::optional<QDate> saleDay = typedDay ? ShortDate::day(*typedDay) : std::nullopt;
    // The sale keeps its date as typed, but the movement needs an ISO day; a date that cannot be
    // read counts as today.
    const QString day = (saleDay ? *saleDay : Clock::today()).toString(Qt::ISODate);
    qint64 wanted = packs;
    for (const StockLine &lot : lots) {
        if (wanted == 0)
            break;
        // With lots of 3 and 5 packs, a sale of 4 takes 3 from the first and 1 from the second,
        // writing -3 and -1. The total was checked above, so `wanted` reaches 0 by the last lot.
        const qint64 taken = std::min(wanted, lot.packs);
        wanted -= taken;
        if (Trail::insert(db, Column::Table,
                          {
                              {Column::Aic, aic},
                              {Column::Lot, lot.lot},
                              {Column::Expiry, lot.expiry},
                              {Column::Kind, kindText(MovementKind::ToOwner)},
                              {Column::Packs, -taken},
                              {Column::ClientCode,
                               sale.clientCode > 0 ? QVariant(sale.clientCode) : QVariant()},
                              {Column::Day, day},
                              {Column::Who, who},
                              {Column::RecordedAt, at},
                          }) < 0)
            return result;
    }
    if (!transaction.commit())
        return result;
    result.code = code;
    return result;
}

// COALESCE makes a lot without movements count as 0, which leaves -1 free to mean a failure.
qint64 lotStock(const Connection &db, const QString &aic, const QString &lot)
{
    Query query(db, QStringLiteral("SELECT COALESCE(SUM(%1), 0) AS giacenza FROM %2 WHERE %3 = "
                                   ":aic AND %4 = :lotto")
                        .arg(Column::Packs, Column::Table, Column::Aic, Column::Lot));
    query.bind(QStringLiteral(":aic"), aic).bind(QStringLiteral(":lotto"), lot);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(QStringLiteral("giacenza")).toLongLong();
}

// Only loads have a positive count, so withdrawals are left out; if a lot was loaded with two
// expiries, the earlier one is taken.
QString lotExpiry(const Connection &db, const QString &aic, const QString &lot)
{
    Query query(db,
                QStringLiteral("SELECT MIN(%1) AS scadenza FROM %2 WHERE %3 = :aic AND %4 = "
                               ":lotto AND %5 > 0")
                    .arg(Column::Expiry, Column::Table, Column::Aic, Column::Lot, Column::Packs));
    query.bind(QStringLiteral(":aic"), aic).bind(QStringLiteral(":lotto"), lot);
    if (!query.exec() || !query.next())
        return {};
    return query.text(QStringLiteral("scadenza"));
}

std::vector<StockLine> byLot(const Connection &db, bool *failed)
{
    return stockLines(db, stockStatement(true), {}, failed);
}

std::vector<StockLine> byDrug(const Connection &db, bool *failed)
{
    return stockLines(db, stockStatement(false), {}, failed);
}

std::vector<StockLine> expiring(const Connection &db, const QDate &today, int days, bool *failed)
{
    // There is no lower limit, so lots already expired are included while packs remain. With today
    // 2025-01-01 and 60 days the last day included is 2025-03-02.
    std::vector<StockLine> lines = stockLines(
        db, stockStatement(true, QStringLiteral("MIN(m.%1) <= :ultimo").arg(Column::Expiry)),
        {{QStringLiteral(":ultimo"), today.addDays(days).toString(Qt::ISODate)}}, failed);
    // The statement orders by name first, so the lines are sorted again by expiry; being stable,
    // the sort keeps the name order within a day.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const StockLine &a, const StockLine &b) { return a.expiry < b.expiry; });
    return lines;
}

} // namespace DrugStock
