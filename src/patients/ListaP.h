/*
 * Declares a screen that keeps a pointer to its result list and refills it on request.
 */
#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class ResultList;

// Every patient, listed on request.
class ListaP : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListaP)

public:
    ListaP();

private:
    void list();

    Connection m_db;
    ResultList *m_patients;
};
