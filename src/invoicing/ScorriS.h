#pragma once

#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "ui/Screen.h"

#include <QLatin1StringView>
#include <QList>
#include <QStringList>

#include <optional>

class QLineEdit;
class QCloseEvent;

// A record browser over Fatture, one invoice at a time, every column in an editable box. A
// changed invoice is written back when the browser moves to another one and when it closes;
// nothing is checked or worked out beyond what each column can hold.
class ScorriS : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScorriS)

public:
    ScorriS();

    // What a column holds, and so what its box accepts.
    enum class Holds { Text, WholeNumber, Amount };
    struct Bound
    {
        const char *label;
        QLatin1StringView column;
        Holds holds;
        bool red;
    };
    static const QList<Bound> &boundColumns();

    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Report { Yes, No };
    void move(Invoices::Step step);
    // Shows the invoice one step from the one shown; false when there is none.
    bool show(Invoices::Step step);
    void showNothing();
    bool changed() const;
    // Writes the changed boxes back in one statement, or nothing at all when one is refused.
    bool writeBack(Report report);

    Connection m_db;
    QList<QLineEdit *> m_boxes;
    std::optional<qint64> m_row; // the rowid of the invoice shown
    QStringList m_shown;         // the boxes' texts as the invoice was read
    bool m_leaving = false;
};
