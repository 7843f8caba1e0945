#pragma once

#include <QString>

// The clinic's files (the database, its copies, the settings) hold names, tax codes and the
// password hash: they are readable by their owner only.
namespace Files {
// Creates an empty file with mode 0600 when none exists. False when it could not be created.
bool createPrivate(const QString &path);
// Creates a folder (and its missing parents) with mode 0700. A folder that already exists
// keeps its mode: it is the user's (a shared folder, /tmp, a USB stick).
bool makePrivateFolder(const QString &path);
// True when users other than the owner may list or read the folder at path.
bool othersCanRead(const QString &path);
// The warning printed when copies or exports go into such a folder, in Italian; empty when
// only the owner can read it.
QString openFolderWarning(const QString &path);
// Takes the group's and the others' permissions away from an existing file or folder.
void tighten(const QString &path);
// Why the database file at path cannot be written, in Italian ("il file ... è in sola
// lettura"); empty when it can. A file or folder marked read-only counts as such even for root.
QString writeBlocker(const QString &path);
// True when the file or folder at path can be written: its mode bits allow it (even for root)
// and so does the system.
bool canWrite(const QString &path);
// True when the disk that holds path (a file or a folder, or the nearest folder of it that
// exists) has no room left for a few more pages: a write that failed there failed for that.
bool isFull(const QString &path);
// What a user is told of such a disk, in Italian: "il disco che contiene <cartella> è pieno".
QString fullText(const QString &path);
// Flushes a file, or a folder after a rename in it, to the disk.
bool sync(const QString &path);
// Why `path` is no file to read a copy of the database from, in Italian, to follow a colon ("il
// file ... non esiste", "... è una cartella"); empty for a file. Nothing is opened: a pipe would
// hold the reader until someone writes into it.
QString notAFile(const QString &path);

// Files written whole under a temporary name, then renamed: whoever reads the final name sees
// the old file or the new one, never half of one.
//
// The temporary name of a file written beside `target`: ".<name>.<pid>.part" in its folder.
QString partBeside(const QString &target);
// Whether the process of that id still runs.
bool processAlive(qint64 pid);
// Removes the ".<name>.<pid>.part" files, and SQLite's journals beside them, that programs no
// longer running left in the folder.
void removeStaleParts(const QString &folder);
// What the rename does with a file already at the final name.
enum class Existing { Replace, Keep };
// The file written under `temporary` takes the name `target`: its contents flushed to the disk
// first, the folder's entry after. With Existing::Keep a file already at `target` is left as
// it is and nothing is renamed. False when the flush or the rename failed.
bool putInPlace(const QString &temporary, const QString &target,
                Existing existing = Existing::Replace);
} // namespace Files
