#pragma once

#include "ui/Screen.h"

// "Diritti dei ruoli": the table of rights, what each role may do, as the program checks it.
class Diritti : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Diritti)

public:
    Diritti();
};
