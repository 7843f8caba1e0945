#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

#include <QList>

#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class ResultList;
struct CatalogueDrug;

// The clinic's stock of drugs: loads and unloads of packs by lot, and what is left, by lot, by
// drug, or near its expiry. A barcode scanner typing a pack's GS1 code into the drug box fills
// the drug, the lot and the expiry.
class MagazzinoFarmaci : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MagazzinoFarmaci)

public:
    MagazzinoFarmaci();

private:
    // The drug of the drug box (an AIC, a GTIN or a GS1 code), shown beside it.
    std::optional<CatalogueDrug> identify();
    void findOwner();
    void save();
    void showStock();
    void kindChanged();

    Connection m_db;
    QLineEdit *m_drug;
    QLineEdit *m_name;
    QComboBox *m_kind;
    QLineEdit *m_lot;
    QLineEdit *m_expiry;
    QLineEdit *m_packs;
    QLineEdit *m_day;
    QLineEdit *m_supplier;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLineEdit *m_ownerCode;
    QComboBox *m_patient;
    QList<qint64> m_patientCodes;
    QRadioButton *m_byLot;
    QRadioButton *m_byDrug;
    QRadioButton *m_expiring;
    ResultList *m_stock;
};
