/*
 * Turns the stock lines of DrugStock::expiring into one Italian message, and keeps in the desk's
 * settings the last day each notice was shown. The two functions do not call each other. Asking
 * whether a notice is due already marks it as shown, so the question belongs where the notice is
 * ready to appear.
 */
#include "core/stores/DrugNotices.h"

#include "core/Settings.h"
#include "core/stores/DrugStock.h"

#include <QStringList>

namespace DrugNotices {

namespace {

QString shownDay(const QString &iso)
{
    return QDate::fromString(iso, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString expiringLots(const Connection &db, const QDate &today)
{
    const std::vector<StockLine> lots = DrugStock::expiring(db, today);
    if (lots.empty())
        return {};
    QStringList lines{QStringLiteral("Lotti di farmaci in scadenza entro 60 giorni:")};
    const QString todayText = today.toString(Qt::ISODate);
    for (const StockLine &lot : lots) {
        // ISO dates compare as text in date order: with today 2025-03-10, a lot of 2025-03-09
        // reads "scaduto" and one of 2025-03-10 still "scade".
        lines << QStringLiteral("- %1 (AIC %2), lotto %3: %4, %5 il %6")
                     .arg(lot.name.isEmpty() ? lot.aic : lot.name, lot.aic, lot.lot,
                          lot.packs == 1 ? QStringLiteral("1 confezione")
                                         : QStringLiteral("%1 confezioni").arg(lot.packs),
                          lot.expiry < todayText ? QStringLiteral("scaduto")
                                                 : QStringLiteral("scade"),
                          shownDay(lot.expiry));
    }
    lines << QStringLiteral("Le giacenze sono in \"Magazzino Farmaci\".");
    return lines.join(QLatin1Char('\n'));
}

bool firstTimeToday(Notice notice, const QDate &today)
{
    const QString shownKey = notice == Notice::ExpiringLots
                                 ? QStringLiteral("avvisi/scadenze_farmaci")
                                 : QStringLiteral("avvisi/allineamento_rev");
    const std::unique_ptr<QSettings> settings = Settings::open();
    const QString day = today.toString(Qt::ISODate);
    // Only equality counts, so a different stored day, or none, makes the notice due again.
    if (settings->value(shownKey).toString() == day)
        return false;
    settings->setValue(shownKey, day);
    Settings::saveOwnerOnly(*settings);
    return true;
}

} // namespace DrugNotices
