#pragma once

#include "printing/DocumentScreen.h"

// Rabies certificate.
class CertRabbia : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CertRabbia)

public:
    CertRabbia();

protected:
    // Beside a microchip number that an animal of the clinic carries, what the national
    // registry knows of it: the implant, the registration and the passport.
    QList<Layout::Row> rowsAtPrinting() const override;
};
