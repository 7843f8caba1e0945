#pragma once

#include "printing/DocumentScreen.h"

// General visit report: the orthopaedic visit report with its own title and a blank signature.
class RefertoVisita : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefertoVisita)

public:
    RefertoVisita();
};
