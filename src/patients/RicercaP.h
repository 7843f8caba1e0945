#pragma once

#include "patients/PatientDetail.h"

// Patient search by name across all owners. It only reads.
class RicercaP : public PatientDetail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RicercaP)

public:
    RicercaP();

private:
    void search() override;
};
