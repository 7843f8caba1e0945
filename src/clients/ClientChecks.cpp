/*
 * Checks four fields of a client against a table that pairs each value with its validator, its box
 * and its question.
 */
#include "clients/ClientChecks.h"

#include "core/tax/FiscalCodes.h"
#include "ui/Messages.h"

#include <QLineEdit>
#include <QWidget>

namespace ClientChecks {

bool confirmMalformed(QWidget *screen, const Client &client)
{
    // The value is a trimmed copy, in capitals for the tax code and the province, used for the
    // check alone; the client is const and keeps what was typed.
    struct Check
    {
        QString value;
        bool (*valid)(const QString &);
        const char *box;
        const char *question;
    };
    const Check checks[] = {
        {client.taxCode.trimmed().toUpper(), FiscalCodes::isTaxCode, "Text19",
         "Codice fiscale non valido: salvare comunque?"},
        {client.vatNumber.trimmed(), FiscalCodes::isVatNumber, "Text18",
         "Partita IVA non valida: salvare comunque?"},
        {client.postCode.trimmed(), FiscalCodes::isPostCode, "Text5",
         "CAP non valido: salvare comunque?"},
        {client.province.trimmed().toUpper(), FiscalCodes::isProvince, "Text4",
         "Provincia non valida: salvare comunque?"},
    };
    for (const Check &check : checks) {
        if (check.value.isEmpty() || check.valid(check.value))
            continue;
        // A yes moves on to the next field, so two malformed fields bring two questions.
        if (Messages::ask(QString::fromUtf8(check.question)))
            continue;
        // A screen without that box still gets false, just without the focus moving.
        if (auto *box = screen->findChild<QLineEdit *>(QString::fromLatin1(check.box))) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        return false;
    }
    return true;
}

} // namespace ClientChecks
