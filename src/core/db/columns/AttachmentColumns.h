#pragma once

#include <QLatin1StringView>

// The files attached to the animals, Allegati: the file itself is kept in the row, so that the
// backups, the export, the restore and the copies carry it with the rest.
namespace AttachmentColumns {
inline constexpr QLatin1StringView Table{"Allegati"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView PatientCode{"codice_paziente"};
// The record card of the visit it belongs to, if any.
inline constexpr QLatin1StringView CardNumber{"numeroscheda"};
// The file's name as the user had it, its kind (a MIME type) and its size in bytes.
inline constexpr QLatin1StringView FileName{"nome_file"};
inline constexpr QLatin1StringView Kind{"tipo"};
inline constexpr QLatin1StringView Size{"dimensione"};
// When it was attached: yyyy-MM-dd and HH:mm.
inline constexpr QLatin1StringView Day{"data"};
inline constexpr QLatin1StringView Time{"ora"};
inline constexpr QLatin1StringView By{"registrato_da"};
// A picture's thumbnail (PNG), empty for other kinds, and the file's bytes.
inline constexpr QLatin1StringView Thumbnail{"anteprima"};
inline constexpr QLatin1StringView Content{"contenuto"};
} // namespace AttachmentColumns
