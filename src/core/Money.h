#pragma once

#include <QString>

#include <optional>

// Amounts as the clinic types and reads them: a decimal comma, no thousands separator.
namespace Money {

// A fee typed in a box: blanks around it are ignored, an optional sign, digits and at most one
// decimal comma ("12,50", "-3", ",5"). Empty or blank text is 0. Anything else, a dot or a
// thousands separator included, is not a number: std::nullopt, and the caller names the field.
std::optional<double> parse(const QString &text);

// Rounds to `decimals` places (0 to 15) by the exact value of the double; an exact tie goes to
// the even neighbour (0.125 -> 0.12, 0.375 -> 0.38).
double round(double value, int decimals);

// Rounded to `decimals` places and written with a decimal comma, no thousands separator and no
// trailing zeros ("81,97", "100", "0,5").
QString format(double value, int decimals);

// The plain text of a stored number: at most 15 significant digits, as above ("122", "0,3").
QString text(double value);
// The same for a column that may be absent: empty text when it is.
QString text(const std::optional<double> &value);

} // namespace Money
