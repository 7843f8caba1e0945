#pragma once

// What became of a write that names one row by its code.
enum class Outcome {
    Done,    // the row was written or deleted
    Missing, // no row has that code
    Failed,  // the database failed; the failure has been reported
};

// The outcome of a write that changed `rows` rows (-1: it failed, and was reported).
inline Outcome outcomeOfRows(int rows)
{
    if (rows < 0)
        return Outcome::Failed;
    return rows > 0 ? Outcome::Done : Outcome::Missing;
}
