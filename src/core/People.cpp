/*
 * Holds the person logged in for the whole process and falls back to the system account when there
 * is none. current() reads the shared optional at each call, so a login or its end takes effect at
 * the next question about rights.
 */
#include "core/People.h"

#include <QByteArray>

#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace {

std::optional<People::Person> loggedIn;

} // namespace

namespace People {

QString roleName(Role role)
{
    switch (role) {
    case Role::Administrator:
        return QStringLiteral("Amministratore");
    case Role::Veterinarian:
        return QStringLiteral("Veterinario");
    case Role::Secretary:
        return QStringLiteral("Segreteria");
    }
    return {};
}

std::optional<Role> roleNamed(const QString &name)
{
    // The name must match exactly, case included: "veterinario" gives nullopt.
    for (const Role role : roles())
        if (roleName(role) == name)
            return role;
    return std::nullopt;
}

QList<Role> roles()
{
    return {Role::Administrator, Role::Veterinarian, Role::Secretary};
}

void setCurrent(const Person &person)
{
    loggedIn = person;
}

void clearCurrent()
{
    loggedIn.reset();
}

bool hasLogin()
{
    return loggedIn.has_value();
}

Person current()
{
    if (loggedIn)
        return *loggedIn;
    const QString name = systemUserName();
    return {name, name, Role::Administrator};
}

QString systemUserName()
{
    // A user id without an account entry gives null; its number then serves as the name.
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(geteuid());
}

} // namespace People
