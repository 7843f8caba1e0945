#pragma once

#include <QString>

#include <functional>

// A question with "Sì" and "No", title "CONFERMA", "No" the default: the user decides whether
// the program goes on.
namespace Question {

// True when the user answers "Sì".
bool ask(const QString &text);

// Tests answer in place of the user: the question is recorded as a "CONFERMA" message (so that a
// question no test expected fails it) and the function gives the answer. Empty: the box again.
void setAnswerer(std::function<bool(const QString &)> answerer);

} // namespace Question
