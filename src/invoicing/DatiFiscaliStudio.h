#pragma once

#include "ui/Screen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// The studio's fiscal data, which every electronic invoice carries, and the IVA rate of new
// invoices. "Salva" checks every field and keeps them in the settings file.
class DatiFiscaliStudio : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatiFiscaliStudio)

public:
    DatiFiscaliStudio();

private:
    void save();
    QLineEdit *box(const char *name) const;

    QComboBox *m_rate;
    int m_loadedRate = 0;
    QComboBox *m_regime;
    QCheckBox *m_stampCharged;
    QString m_loadedRegime;
};
