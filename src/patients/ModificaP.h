#pragma once

#include "patients/PatientDetail.h"

// Patient modification: the patients of a name under a named owner, one of them shown in
// editable boxes and stored.
class ModificaP : public PatientDetail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModificaP)

public:
    ModificaP();

private:
    void search() override;
    void modify();
};
