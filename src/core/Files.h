#pragma once

#include <QString>

// The clinic's files (the database, its copies, the settings) hold names, tax codes and the
// password hash: they are readable by their owner only.
namespace Files {
// Creates an empty file with mode 0600 when none exists. False when it could not be created.
bool createPrivate(const QString &path);
// Creates a folder (and its parents) with mode 0700, or tightens an existing one.
bool makePrivateFolder(const QString &path);
// Takes the group's and the others' permissions away from an existing file or folder.
void tighten(const QString &path);
// Why the database file at path cannot be written, in Italian ("il file ... è in sola
// lettura"); empty when it can. A file or folder marked read-only counts as such even for root.
QString writeBlocker(const QString &path);
// Flushes a file, or a folder after a rename in it, to the disk.
bool sync(const QString &path);
} // namespace Files
