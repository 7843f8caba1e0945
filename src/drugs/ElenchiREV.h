#pragma once

#include "core/db/Database.h"
#include "core/stores/RevLists.h"
#include "ui/Screen.h"

#include <QDate>

#include <optional>
#include <vector>

class QLineEdit;
class QRadioButton;
class ResultList;

// The two lists to type into the REV: the packs handed to owners in a period of 7 days
// ("Scarico settimanale") and the unopened packs left on a day ("Allineamento giacenze"),
// shown, printed, or written as a CSV file.
class ElenchiREV : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElenchiREV)

public:
    ElenchiREV();

private:
    struct Period
    {
        RevLists::Kind kind;
        QDate from;
        QDate to;
    };
    // The list asked for and its days, after checking them; none after saying what is wrong.
    std::optional<Period> period();
    bool show();
    void print();
    void writeCsv();
    QString heading(const Period &period) const;

    Connection m_db;
    QRadioButton *m_weekly;
    QRadioButton *m_alignment;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QLineEdit *m_day;
    ResultList *m_list;
    std::optional<Period> m_shown;
    std::vector<RevLine> m_lines;
};
