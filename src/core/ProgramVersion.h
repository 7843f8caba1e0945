#pragma once

#include <QString>

// The program's own version (the build's project version, "1.0"): the core writes it into the
// database with the layout's revision, so that an older program can say which version it needs.
namespace ProgramVersion {
QString text();
} // namespace ProgramVersion
