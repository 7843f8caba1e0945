#pragma once

#include "printing/DocumentScreen.h"

// Certificate of a microchip implant.
class AttestatoMicrochip : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttestatoMicrochip)

public:
    AttestatoMicrochip();
};
