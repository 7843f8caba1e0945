#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

namespace Validation {

enum class Beep { No, Yes };

struct Required
{
    QWidget *field;
    QString message;
};

// The text of a box, a multi-line box or a list.
QString textOf(const QWidget *field);
bool isBlank(const QString &text);

// Checks the fields in order; at the first one that is empty or blank shows its message in an
// "ERRORE" box, puts the focus back into it, beeps when asked, and returns false.
bool require(std::initializer_list<Required> fields, Beep beep);
// The same for one field.
bool require(QWidget *field, const QString &message, Beep beep);

} // namespace Validation
