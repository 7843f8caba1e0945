/*
 * Adds just a constructor, which hands the report's fields and page to the base class.
 */
#pragma once

#include "printing/DocumentScreen.h"

// Coprological examination report.
class RefertoCoprologico : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefertoCoprologico)

public:
    RefertoCoprologico();
};
