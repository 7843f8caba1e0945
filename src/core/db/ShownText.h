#pragma once

#include <QString>

namespace Sql {

// The text without the control characters no box shows (NUL and the like; tabs and line breaks
// stay): every text bound to a statement goes through it, so that both engines store and search
// the same text (a server refuses a NUL, which a file would keep).
QString shownText(const QString &text);

} // namespace Sql
