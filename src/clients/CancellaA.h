#pragma once

#include "clients/ClientPanel.h"

// Client deletion: the client of the selected line is removed.
class CancellaA : public ClientPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CancellaA)

public:
    CancellaA();

private:
    void remove();
};
