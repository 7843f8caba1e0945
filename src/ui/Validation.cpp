/*
 * Reads the text out of several kinds of input widget and refuses blank ones; the list form stops
 * at its first failure, so the user gets one message at a time.
 */
#include "ui/Validation.h"

#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace Validation {

QString textOf(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(field))
        return rich->toPlainText();
    if (const auto *combo = qobject_cast<const QComboBox *>(field))
        return combo->currentText();
    // A widget of another type reads as empty, so require() refuses it whatever it shows.
    return {};
}

bool isBlank(const QString &text)
{
    // Spaces, tabs and line breaks alone count as blank.
    return text.trimmed().isEmpty();
}

bool require(QWidget *field, const QString &message, Beep beep)
{
    if (!isBlank(textOf(field)))
        return true;
    Messages::error(message);
    field->setFocus(Qt::OtherFocusReason);
    if (beep == Beep::Yes)
        Messages::beep();
    return false;
}

bool require(std::initializer_list<Required> fields, Beep beep)
{
    for (const Required &required : fields) {
        if (!require(required.field, required.message, beep))
            return false;
    }
    return true;
}

} // namespace Validation
