#pragma once

#include <QByteArray>

// An environment variable set to a value for as long as it lives, then as it was.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

// What this process writes on its standard error (file descriptor 2, C's stderr) while it
// lives, kept in a temporary file; text() reads it. Libraries that print by themselves (libpq's
// notices) are caught too.
class CapturedStandardError
{
public:
    CapturedStandardError();
    ~CapturedStandardError();
    CapturedStandardError(const CapturedStandardError &) = delete;
    CapturedStandardError &operator=(const CapturedStandardError &) = delete;

    // What was written so far.
    QByteArray text() const;

private:
    int m_saved = -1;
    int m_file = -1;
};
