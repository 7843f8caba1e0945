/*
 * Gives the version string that the build defines as a macro.
 */
#include "core/ProgramVersion.h"

namespace ProgramVersion {

QString text()
{
    return QStringLiteral(ZAMPALOG_VERSION);
}

} // namespace ProgramVersion
