/*
 * Asks for a reference date and gives it to the takings screen in the stored short form; a blank
 * or unreadable entry shows an error, returns the focus to the box and yields nothing.
 */
#include "invoicing/AlladataS.h"

#include "core/ShortDate.h"
#include "ui/Messages.h"
#include "ui/Validation.h"

#include <QLineEdit>

AlladataS::AlladataS()
    : TakingsScreen(QStringLiteral("AlladataS"), QStringLiteral("Fatture alla data"),
                    QStringLiteral("Data di Riferimento"))
{
}

std::optional<QString> AlladataS::shortDateOf(const QString &typed)
{
    return ShortDate::parse(typed);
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
        Messages::error(ShortDate::invalidText(QStringLiteral("Data di Riferimento")));
        box->setFocus(Qt::OtherFocusReason);
        // Selecting the text lets the next keystroke replace the wrong date.
        box->selectAll();
    }
    return date;
}
