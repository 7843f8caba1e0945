#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Entry of one agenda note for the day picked in the calendar.
class InserisciNota : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InserisciNota)

public:
    // The day's box shows the day given, the one last picked in the calendar.
    explicit InserisciNota(const QString &day = QString());

private:
    void save();

    Connection m_db;
    QLineEdit *m_date;
    QComboBox *m_type;
    QPlainTextEdit *m_text;
};
