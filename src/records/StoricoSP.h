#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QLineEdit;
class ResultList;

// Record card history: lists the cards of a patient by name and shows one card in detail.
class StoricoSP : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoricoSP)

public:
    StoricoSP();

private:
    void search();
    void showOwner();
    void showDetail();

    Connection m_db;
    QLineEdit *m_patientName;
    QLineEdit *m_patientCode;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLineEdit *m_clientCode;
    ResultList *m_cards;
};
