#pragma once

#include "core/tax/VatRates.h"
#include "ui/Screen.h"

class QCheckBox;
class QComboBox;
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;

// The studio's fiscal data, which every electronic invoice carries, and the IVA rates of the law
// with their first days (a rate the studio adds when the law changes). "Salva" checks every
// field and keeps them in the clinic's database, shared by every desk; the STS credentials go to
// this desk's settings file.
class DatiFiscaliStudio : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatiFiscaliStudio)

public:
    DatiFiscaliStudio();

private:
    void save();
    QLineEdit *box(const char *name) const;
    // The studio's rates with the one typed in "Nuova aliquota IVA" and "In vigore dal" (which
    // replaces a rate of the same first day); after a message, std::nullopt.
    std::optional<QList<VatRates::Period>> typedRates();

    QLabel *m_rates;
    int m_loadedRate = 0;
    QComboBox *m_regime;
    QCheckBox *m_stampCharged;
    QString m_loadedRegime;
};
