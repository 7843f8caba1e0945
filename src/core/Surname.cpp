/*
 * Swaps apostrophes and underscores one for one, on a copy because replace edits its string in
 * place.
 */
#include "core/Surname.h"

namespace Surname {

QString toStorage(const QString &typed)
{
    QString stored = typed;
    return stored.replace(QLatin1Char('\''), QLatin1Char('_'));
}

QString fromStorage(const QString &stored)
{
    QString shown = stored;
    return shown.replace(QLatin1Char('_'), QLatin1Char('\''));
}

} // namespace Surname
