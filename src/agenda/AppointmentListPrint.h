#pragma once

#include "core/stores/Appointments.h"
#include "printing/Layout.h"

#include <QDate>
#include <QList>

// The printed list of a day's appointments, of one vet or of all, under the letterhead: a sheet
// per LinesPerPage appointments, each with "Pagina k di n".
namespace AppointmentListPrint {

inline constexpr int LinesPerPage = 36;

// The sheets' rows; `vet` empty for every vet. Cancelled appointments are left out.
QList<QList<Layout::Row>> pages(const QDate &day, const QString &vet,
                                const QList<Appointment> &appointments);
// Prints them; false when nothing was printed (already reported).
bool print(const QDate &day, const QString &vet, const QList<Appointment> &appointments);

} // namespace AppointmentListPrint
