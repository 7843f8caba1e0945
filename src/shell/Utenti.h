#pragma once

#include "core/stores/Users.h"
#include "ui/Screen.h"

#include <vector>

class QComboBox;
class QLineEdit;
class ResultList;

// "Utenti" (the administrator's): the people who log in. Adds a person with a temporary
// password, changes a role, disables or enables a person, sets a temporary password; the last
// active administrator can be neither disabled nor demoted.
class Utenti : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Utenti)

public:
    Utenti();

private:
    void refresh();
    void add();
    void changeRole();
    void setActive(bool active);
    void setTemporaryPassword();
    void saveIdleLock();
    // The user of the selected line, or nullptr after saying to choose one.
    const UserRow *selected();
    // Says what became of a change; true when it was made.
    bool report(Users::Change change, const QString &done);

    ResultList *m_list;
    QLineEdit *m_userName;
    QLineEdit *m_fullName;
    QComboBox *m_role;
    QLineEdit *m_password;
    QLineEdit *m_idleMinutes;
    std::vector<UserRow> m_users;
};
