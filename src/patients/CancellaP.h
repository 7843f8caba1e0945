#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

// Patient deletion by the patient's name and its owner's surname and first name.
class CancellaP : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CancellaP)

public:
    CancellaP();

private:
    void remove();

    Connection m_db;
};

// Patient deletion by the patient's code.
class CancellaP2 : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CancellaP2)

public:
    CancellaP2();

private:
    void remove();

    Connection m_db;
};
