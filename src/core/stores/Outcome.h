#pragma once

// What became of a write that names one row by its code.
enum class Outcome {
    Done,    // the row was written or deleted
    Missing, // no row has that code
    Failed,  // the database failed; the failure has been reported
};
