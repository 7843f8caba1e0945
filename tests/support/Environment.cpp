/*
 * Holds two guards that change process-wide state when built and put it back when destroyed, so
 * nested ones must end in reverse order.
 */
#include "support/Environment.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
{
    qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // An unset variable and an empty one both read as empty bytes; the flag tells them apart.
    if (m_wasSet)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}

CapturedStandardError::CapturedStandardError()
{
    char name[] = "/tmp/zampalog-stderr-XXXXXX";
    m_file = ::mkstemp(name);
    if (m_file < 0)
        return;
    ::unlink(name);
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(m_file, STDERR_FILENO);
}

CapturedStandardError::~CapturedStandardError()
{
    std::fflush(stderr);
    if (m_saved >= 0) {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    if (m_file >= 0)
        ::close(m_file);
}

QByteArray CapturedStandardError::text() const
{
    // pread takes its own position and leaves the shared file offset alone, so later writes still
    // append after what was read.
    std::fflush(stderr);
    QByteArray text;
    if (m_file < 0)
        return text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t read = ::pread(m_file, buffer, sizeof buffer, at);
        if (read <= 0)
            break;
        text.append(buffer, read);
        at += read;
    }
    return text;
}
