/*
 * A DocumentScreen that adds nothing but its constructor's form and layout.
 */
#pragma once

#include "printing/DocumentScreen.h"

// Death certificate.
class CertificatoMorte : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CertificatoMorte)

public:
    CertificatoMorte();
};
