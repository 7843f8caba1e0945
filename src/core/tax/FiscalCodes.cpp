/*
 * Checks the shape and check characters of identifiers and address fields using only the text
 * passed in, with no lookup. The personal tax code check builds on the general one, which hands
 * 11-character codes to the VAT check. Each function returns a plain yes or no and reports no
 * reason.
 */
#include "core/tax/FiscalCodes.h"

#include <QRegularExpression>

namespace FiscalCodes {

bool isVatNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{11}$"));
    if (!digits.match(text).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int digit = text.at(i).digitValue();
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    // The outer remainder turns 10 into 0 when the sum ends in 0. For 12345678903 the sum is 47,
    // so the check digit is 3.
    return (10 - sum % 10) % 10 == text.at(10).digitValue();
}

bool isTaxCode(const QString &text)
{
    const QString code = text.toUpper();
    if (code.size() == 11)
        return isVatNumber(code);
    // Digits may stand in place of letters in the numeric positions ("omocodia").
    static const QRegularExpression shape(QStringLiteral(
        "^[A-Z]{6}[0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]$"));
    if (!shape.match(code).hasMatch())
        return false;
    // The value of a character in an odd position (first, third ...), for 0-9 and A-Z alike.
    static const int odd[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = code.at(i);
        // Digits share the table's first ten entries with A to J; the shape match keeps the index
        // within 0 to 25.
        const int index = c.isDigit() ? c.digitValue() : c.unicode() - 'A';
        sum += i % 2 == 0 ? odd[index] : index;
    }
    return code.at(15).unicode() == 'A' + sum % 26;
}

bool isPersonalTaxCode(const QString &text)
{
    if (!isTaxCode(text))
        return false;
    const QString code = text.toUpper();
    // An 11-digit code has no month letter and passes; isTaxCode() has already ensured that
    // position 8 exists.
    return code.size() != 16 || QStringLiteral("ABCDEHLMPRST").contains(code.at(8));
}

bool isPostCode(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]{5}$"));
    return shape.match(text).hasMatch();
}

bool isProvince(const QString &text)
{
    // Case is not folded here, so "rm" is refused.
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{2}$"));
    return shape.match(text).hasMatch();
}

bool isLatinText(const QString &text, int length)
{
    if (text.isEmpty() || text.size() > length)
        return false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF || c.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace FiscalCodes
