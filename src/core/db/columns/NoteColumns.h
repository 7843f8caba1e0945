#pragma once

#include <QLatin1StringView>

// The agenda's notes, Agendanote: the table's name and its columns.
namespace NoteColumns {
inline constexpr QLatin1StringView Table{"Agendanote"};

inline constexpr QLatin1StringView Code{"Codice_nota"};
inline constexpr QLatin1StringView Type{"Tipo_nota"};
inline constexpr QLatin1StringView Day{"data_nota"};
inline constexpr QLatin1StringView Text{"Testo_nota"};
} // namespace NoteColumns
