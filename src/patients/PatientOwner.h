#pragma once

#include "core/db/Database.h"

class QLineEdit;

// The patient screens that start from a patient's name and the names of its owner.
namespace PatientOwner {
// Checks the three boxes in that order (no beep), then finds the owner. Returns the owner's code
// as text, or an empty text after the message that stops the operation.
QString find(const Connection &connection, QLineEdit *patientName, QLineEdit *ownerSurname,
             QLineEdit *ownerName);
} // namespace PatientOwner
