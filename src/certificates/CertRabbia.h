/*
 * A DocumentScreen whose form and printed page come from its constructor.
 */
#pragma once

#include "printing/DocumentScreen.h"

// Rabies certificate.
class CertRabbia : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CertRabbia)

public:
    CertRabbia();
};
