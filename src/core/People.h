#pragma once

#include <QList>
#include <QString>

#include <optional>

// The roles a person works in, each with the rights of core/Rights.
enum class Role { Administrator, Veterinarian, Secretary };

// Who is working. The login sets the person; without a login (a command of the command line, a
// program that opens screens by itself) the computer's own user works with every right, since
// whoever can run the program there can already change the database file.
namespace People {

// "Amministratore", "Veterinario", "Segreteria".
QString roleName(Role role);
std::optional<Role> roleNamed(const QString &name);
QList<Role> roles();

struct Person
{
    QString userName;
    QString fullName;
    Role role = Role::Administrator;
};

void setCurrent(const Person &person);
// Back to the computer's own user (a test that logged in, the end of a session).
void clearCurrent();
bool hasLogin();
// The person logged in, else the computer's own user with the administrator's role.
Person current();
// The name of the computer's user running the program ("root", "mario").
QString systemUserName();

} // namespace People
