/*
 * Adds just a constructor to the base class, which carries the screen's behaviour.
 */
#pragma once

#include "printing/DocumentScreen.h"

// Cytology report.
class RefertoCitologico : public DocumentScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefertoCitologico)

public:
    RefertoCitologico();
};
