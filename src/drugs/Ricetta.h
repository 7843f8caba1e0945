#pragma once

#include "core/db/Database.h"
#include "core/stores/Prescriptions.h"
#include "ui/Screen.h"

#include <QList>

class QLineEdit;
class ResultList;

// The electronic veterinary prescription of an animal at a visit, as the vet received it from
// the REV (number and PIN), its drugs from the catalogue, and the owner's reminder
// "Promemoria ricetta" with number, PIN and drugs. The PIN shows on this screen and that page
// alone.
class Ricetta : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Ricetta)

public:
    Ricetta();

private:
    void findPatient();
    void addDrug();
    void save();
    void printReminder();
    void showLines();

    Connection m_db;
    QLineEdit *m_patientCode;
    QLineEdit *m_patientName;
    QLineEdit *m_owner;
    QLineEdit *m_card;
    QLineEdit *m_number;
    QLineEdit *m_pin;
    QLineEdit *m_day;
    QLineEdit *m_drug;
    QLineEdit *m_drugName;
    QLineEdit *m_packs;
    QLineEdit *m_dosage;
    QLineEdit *m_duration;
    ResultList *m_list;
    qint64 m_foundPatient = 0;
    qint64 m_foundOwner = 0;
    QList<PrescriptionLine> m_lines;
    // The prescription last saved, which the reminder prints; 0 before a save.
    qint64 m_saved = 0;
};
