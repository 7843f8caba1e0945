#pragma once

#include "core/db/Database.h"
#include "core/stores/DrugSales.h"
#include "core/stores/RecordCards.h"

#include <QList>

// What the animal's printed history reads besides its own rows: its record cards and its
// owner's drug sales.
namespace PatientHistory {

// The record cards of the patient with that code, in the order of their days ("dd/mm/yy"),
// cards of one day as they were entered; cards whose day cannot be read come last.
QList<RecordCard> cards(const Connection &db, qint64 patientCode, bool *failed = nullptr);
// The drug sales of that client, as they were entered.
QList<DrugSale> drugSales(const Connection &db, qint64 clientCode, bool *failed = nullptr);

} // namespace PatientHistory
