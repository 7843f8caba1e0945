#pragma once

#include "core/db/Database.h"
#include "core/stores/Patients.h"
#include "core/stores/Vaccinations.h"
#include "core/stores/Weights.h"
#include "printing/Layout.h"

#include <QList>
#include <QRectF>

// The animal's printed pages: the vaccination booklet and the whole history, each one
// document over as many A4 sheets as it needs, on the report letterhead, every sheet numbered.
namespace PatientStory {

// The sheets of each document, as layout tables: what the printing below prints.
QList<QList<Layout::Row>> bookletPages(const Connection &db, const Patient &patient,
                                       bool *failed = nullptr);
QList<QList<Layout::Row>> historyPages(const Connection &db, const Patient &patient,
                                       bool *failed = nullptr);
// The rows that draw the weight chart into `area` (centimetres on the page).
QList<Layout::Row> chartRows(const QList<Weight> &weights, const QRectF &area);

// "Libretto vaccinale" and "Storia clinica": false when nothing was printed (already told).
bool printBooklet(const Connection &db, const Patient &patient);
bool printHistory(const Connection &db, const Patient &patient);

} // namespace PatientStory
