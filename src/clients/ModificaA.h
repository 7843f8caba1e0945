#pragma once

#include "clients/ClientPanel.h"

class QCheckBox;

// Client modification: the chosen client's data are changed in the detail boxes and stored.
class ModificaA : public ClientPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModificaA)

public:
    ModificaA();

protected:
    void clientShown(const Client &client) override;

private:
    void modify();

    QCheckBox *m_consent;
};
