#pragma once

// The program speaks Italian whatever the system's language: dates and numbers in the Italian
// way, and Qt's own texts (the right-click menu of a box, standard buttons and dialogs) from
// Qt's Italian translation.
namespace Language {
// Sets the Italian locale and loads qtbase_it.qm from Qt's translations folder; false when the
// translation could not be loaded (the texts of Qt then stay in English). Once is enough.
bool useItalian();
} // namespace Language
