#pragma once

#include "printing/DocumentScreen.h"

// Consent to the processing of personal data.
class Trattpers : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Trattpers)

public:
    Trattpers();
};
