/*
 * Adds just a constructor; fields and page are passed to the base class.
 */
#pragma once

#include "printing/DocumentScreen.h"

// Urine examination report.
class RefertoUrine : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefertoUrine)

public:
    RefertoUrine();
};
