#pragma once

#include "ui/Question.h"

// Answers every question the program asks with "Sì" or "No" while it lives; each question is
// recorded by the MessageLog as a "CONFERMA" message.
class Answers
{
public:
    explicit Answers(bool yes)
    {
        Question::setAnswerer([yes](const QString &) { return yes; });
    }
    ~Answers() { Question::setAnswerer({}); }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;
};
