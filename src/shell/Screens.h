#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The program's screens by name, every folder's: at most one live window per screen name
// (ui/ScreenCatalog). Nothing needs setting up before the first call.
namespace Screens {

// Opens the screen of that name, or brings the open one to the front with what it holds.
// Returns nullptr for an unknown name.
QWidget *open(const QString &name);

// Whether a screen of that name exists in this build (its menu command is enabled).
bool isAvailable(const QString &name);

// Every screen of this build, by name, sorted.
QStringList names();

// The open window of that name, or nullptr.
QWidget *find(const QString &name);

// Adds a screen beside the program's own.
using Factory = std::function<QWidget *()>;
void add(const QString &name, Factory factory);

} // namespace Screens
