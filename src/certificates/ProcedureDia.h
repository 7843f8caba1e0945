#pragma once

#include "printing/DocumentScreen.h"

// Informed consent to invasive diagnostic and therapeutic procedures.
class ProcedureDia : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcedureDia)

public:
    ProcedureDia();
};
