#pragma once

#include "printing/DocumentScreen.h"

// Admission form and estimate of services, with its ruled table.
class Preventivo : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Preventivo)

public:
    Preventivo();
};
