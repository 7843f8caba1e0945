#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class ResultList;

// Entry of an animal's recalls: the owner is found as on every screen, the animal chosen among
// its own, the due day typed or counted from today; the animal's recalls are listed below,
// where one is marked done (with the next one a year later) or cancelled.
class Richiami : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Richiami)

public:
    Richiami();

private:
    void findOwner();
    void listRecalls();
    void dueIn(int months);
    void save();
    void markDone();
    void cancel();
    qint64 selectedRecall() const;
    // The chosen recall as a question names it: kind, description, due day, animal.
    QString selectedRecallName() const;

    Connection m_db;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLineEdit *m_ownerCode;
    QComboBox *m_patient;
    QComboBox *m_kind;
    QLineEdit *m_due;
    QLineEdit *m_description;
    QLineEdit *m_note;
    QCheckBox *m_next;
    ResultList *m_recalls;
    QList<qint64> m_patientCodes;
};
