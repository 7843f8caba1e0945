/*
 * Declares the client entry screen, where the chosen kind of person governs both the state of the
 * boxes and the checks made by save().
 */
#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QLineEdit;
class QLabel;
class QComboBox;
class QRadioButton;

// Client entry.
class InserimentoA : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InserimentoA)

public:
    InserimentoA();

private:
    void choosePrivatePerson();
    void chooseLegalPerson();
    void save();

    Connection m_db;
    // Found by name in the constructor, once the form has created the boxes.
    QRadioButton *m_privatePerson;
    QRadioButton *m_legalPerson;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLabel *m_firstNameLabel;
    QLineEdit *m_vatNumber;
    QLineEdit *m_taxCode;
    QComboBox *m_sex;
};
