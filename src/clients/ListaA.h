/*
 * Ties a button-driven client table to a connection that lives as long as the screen.
 */
#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class ResultList;

// Every client, listed on request.
class ListaA : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListaA)

public:
    ListaA();

private:
    void list();

    Connection m_db;
    ResultList *m_clients;
};
