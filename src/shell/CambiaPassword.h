#pragma once

#include "ui/Screen.h"

class QLineEdit;

// "Cambia password": the person logged in changes their own password (the old one, then the
// new one twice).
class CambiaPassword : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CambiaPassword)

public:
    CambiaPassword();

private:
    void save();

    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_repeat;
};
