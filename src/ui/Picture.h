#pragma once

#include <QString>

class QLabel;

namespace Picture {
// A picture box showing a file found by DataFiles::find() (beside the program first), sized to
// the picture; empty when the file is missing.
QLabel *fromProgramFolder(const QString &objectName, const QString &fileName);
} // namespace Picture
