#pragma once

#include "printing/DocumentScreen.h"

// Discharge against medical advice.
class dimissione : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(dimissione)

public:
    dimissione();
};
