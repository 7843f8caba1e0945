#include "invoicing/AlladataS.h"

#include "core/Clock.h"
#include "core/ShortDate.h"
#include "ui/Messages.h"
#include "ui/Validation.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace {

// A two-digit year means 2000 to 2029 or 1930 to 1999, as the clinic's dates always have.
int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

} // namespace

AlladataS::AlladataS()
    : TakingsScreen(QStringLiteral("AlladataS"), QStringLiteral("Fatture alla data"),
                    QStringLiteral("Data di Riferimento"))
{
}

std::optional<QString> AlladataS::shortDateOf(const QString &typed)
{
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-](\\d{1,2}|\\d{4}))?$"));
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})([/.-])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString text = typed.trimmed();
    QDate date;
    if (const QRegularExpressionMatch m = yearFirst.match(text); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    } else if (const QRegularExpressionMatch d = dayFirst.match(text); d.hasMatch()) {
        const int year = d.captured(3).isEmpty() ? Clock::currentYear() : fullYear(d.captured(3));
        date = QDate(year, d.captured(2).toInt(), d.captured(1).toInt());
    }
    if (!date.isValid())
        return std::nullopt;
    return ShortDate::format(date);
}

std::optional<QString> AlladataS::dateToFind()
{
    QLineEdit *box = dateBox();
    if (Validation::isBlank(box->text())) {
        Messages::error(QStringLiteral("Inserire la Data di Riferimento"));
        box->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    std::optional<QString> date = shortDateOf(box->text());
    if (!date) {
        Messages::error(QStringLiteral("Data di Riferimento non valida: scriverla come "
                                       "giorno/mese/anno, per esempio 07/04/2026"));
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
    return date;
}
