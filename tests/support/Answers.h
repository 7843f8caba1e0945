#pragma once

// Answers every question the program asks (Messages::ask) with "Sì" or "No" while it lives; each
// question is recorded by the innermost MessageLog, which must outlive it, as a "CONFERMA"
// message. Answers queued with MessageLog::answer come first.
class Answers
{
public:
    explicit Answers(bool yes);
    ~Answers();
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;
};
