/*
 * Builds the two REV lists from the stock movements, writes them as CSV and remembers when each
 * was made. Both lists come from linesOf, which adds up the packs per AIC and differs only in the
 * condition and in the sign it keeps. Days and times are compared as ISO text, whose alphabetical
 * order is also the order of time. markMade stores the list's title with the time, and
 * alignmentReminder looks for that same title to know whether the alignment has been done.
 */
#include "core/stores/RevLists.h"

#include "core/Clock.h"
#include "core/db/columns/DrugCatalogueColumns.h"
#include "core/db/columns/DrugStockColumns.h"
#include "core/db/columns/RevListColumns.h"
#include "core/stores/DrugStock.h"

#include <QTime>

namespace Stock = DrugStockColumns;
namespace Catalogue = DrugCatalogueColumns;
namespace Column = RevListColumns;

namespace RevLists {

namespace {

// The condition speaks of the movements as `m` and names the placeholders that `values` fills.
// With `negative`, only sums below zero are kept and their sign is turned: movements of -3 and +1
// for one AIC add up to -2 and are listed as 2 packs. A sum of zero is left out of both lists.
std::vector<RevLine> linesOf(const Connection &db, const QString &condition,
                             const Sql::Values &values, bool negative, bool *failed)
{
    // The LEFT JOIN keeps a drug the catalogue does not have, with an empty name. The name and
    // package are in GROUP BY because they are selected beside a sum.
    Query query(db, QStringLiteral("SELECT m.%1 AS aic, c.%2 AS nome, c.%3 AS confezione, "
                                   "SUM(m.%4) AS confezioni FROM %5 m LEFT JOIN %6 c ON c.%7 = "
                                   "m.%1 WHERE %8 GROUP BY m.%1, c.%2, c.%3 HAVING SUM(m.%4) %9 0 "
                                   "ORDER BY c.%2, m.%1")
                        .arg(Stock::Aic, Catalogue::Name, Catalogue::Package, Stock::Packs,
                             Stock::Table, Catalogue::Table, Catalogue::Aic, condition,
                             negative ? QStringLiteral("<") : QStringLiteral(">")));
    for (const auto &[name, value] : values)
        query.bind(name, value);
    std::vector<RevLine> lines;
    const bool done = query.exec();
    if (failed)
        *failed = !done;
    while (done && query.next()) {
        RevLine line;
        line.aic = query.text(QStringLiteral("aic"));
        const QString name = query.text(QStringLiteral("nome"));
        const QString package = query.text(QStringLiteral("confezione"));
        line.name = package.isEmpty() ? name : name + QStringLiteral(" - ") + package;
        const qint64 packs = query.value(QStringLiteral("confezioni")).toLongLong();
        line.packs = negative ? -packs : packs;
        lines.push_back(line);
    }
    return lines;
}

// A field as the clinic's spreadsheet reads a semicolon file: quoted when it holds a
// semicolon, a comma, a quote or a line end.
QByteArray field(const QString &text)
{
    // A quote inside a quoted field is doubled: Rex "L" is written as "Rex ""L""".
    QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(';') && !utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') &&
        !utf8.contains('\r'))
        return utf8;
    return '"' + utf8.replace("\"", "\"\"") + '"';
}

} // namespace

// markMade stores this text and alignmentReminder searches for it, so a changed wording would no
// longer match the lists already marked.
QString title(Kind kind)
{
    return kind == Kind::WeeklyUnload ? QStringLiteral("Scarico settimanale")
                                      : QStringLiteral("Allineamento giacenze");
}

std::vector<RevLine> weeklyUnload(const Connection &db, const QDate &from, const QDate &to,
                                  bool *failed)
{
    return linesOf(db,
                   QStringLiteral("m.%1 = :tipo AND m.%2 >= :dal AND m.%2 <= :al")
                       .arg(Stock::Kind, Stock::Day),
                   {{QStringLiteral(":tipo"), DrugStock::kindText(MovementKind::ToOwner)},
                    {QStringLiteral(":dal"), from.toString(Qt::ISODate)},
                    {QStringLiteral(":al"), to.toString(Qt::ISODate)}},
                   true, failed);
}

// Adds up movements of every kind from the first one to `day`, so the sum is what is left; a
// balance of zero or less gives no line.
std::vector<RevLine> stockAlignment(const Connection &db, const QDate &day, bool *failed)
{
    return linesOf(db, QStringLiteral("m.%1 <= :al").arg(Stock::Day),
                   {{QStringLiteral(":al"), day.toString(Qt::ISODate)}}, false, failed);
}

// With no lines the file still has its heading row.
QByteArray csv(const std::vector<RevLine> &lines)
{
    QByteArray text = "codice_aic;medicinale;confezioni\r\n";
    for (const RevLine &line : lines)
        text += field(line.aic) + ';' + field(line.name) + ';' + QByteArray::number(line.packs) +
                "\r\n";
    return text;
}

bool markMade(const Connection &db, Kind kind, const QDate &from, const QDate &to,
              const QString &who)
{
    // Written as "yyyy-MM-dd HH:mm"; alignmentReminder's bounds depend on this form.
    const QString at = Clock::today().toString(Qt::ISODate) + QLatin1Char(' ') +
                       QTime::currentTime().toString(QStringLiteral("HH:mm"));
    return Sql::insert(db, Column::Table,
                       {{Column::List, title(kind)},
                        {Column::From, from.toString(Qt::ISODate)},
                        {Column::To, to.toString(Qt::ISODate)},
                        {Column::MadeOn, at},
                        {Column::Who, who}}) > 0;
}

QDate alignmentDeadline(const QDate &today)
{
    // Next year's January is needed for the last days of December: on 30 December 2024 the first
    // two deadlines are past, and 5 January 2025, whose week opens on 29 December, is the one
    // returned.
    for (const QDate &deadline :
         {QDate(today.year(), 1, 5), QDate(today.year(), 7, 5), QDate(today.year() + 1, 1, 5)}) {
        if (today <= deadline && today >= deadline.addDays(-7))
            return deadline;
    }
    return {};
}

QString alignmentReminder(const Connection &db, const QDate &today)
{
    const QDate deadline = alignmentDeadline(today);
    if (!deadline.isValid())
        return {};
    // A clinic that keeps no stock in the program has nothing to align from it.
    Query kept(db, QStringLiteral("SELECT COUNT(*) AS movimenti FROM (SELECT 1 FROM %1 LIMIT 1) m")
                       .arg(Stock::Table));
    // The inner LIMIT 1 makes the count 0 or 1 without going through the whole table. A failed
    // query also ends here, with no reminder.
    if (!kept.exec() || !kept.next() || kept.value(QStringLiteral("movimenti")).toInt() == 0)
        return {};
    Query query(db, QStringLiteral("SELECT COUNT(*) AS fatti FROM %1 WHERE %2 = :elenco AND %3 >= "
                                   ":dal AND %3 <= :al")
                        .arg(Column::Table, Column::List, Column::MadeOn));
    // A time made on the deadline, such as "2025-01-05 18:30", sorts after the bare "2025-01-05",
    // so " 99" is added to take in the whole day. The lower bound needs nothing: the bare day
    // already sorts before its own times.
    query.bind(QStringLiteral(":elenco"), title(Kind::StockAlignment))
        .bind(QStringLiteral(":dal"), deadline.addMonths(-1).toString(Qt::ISODate))
        .bind(QStringLiteral(":al"), deadline.toString(Qt::ISODate) + QStringLiteral(" 99"));
    if (!query.exec() || !query.next() || query.value(QStringLiteral("fatti")).toInt() > 0)
        return {};
    return QStringLiteral("Entro il %1 va fatto nel REV l'allineamento delle giacenze dei "
                          "farmaci: l'elenco delle confezioni è in \"Elenchi REV\", "
                          "\"Allineamento giacenze\".")
        .arg(deadline.toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace RevLists
