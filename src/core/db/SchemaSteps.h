#pragma once

#include "core/db/Schema.h"

#include <QList>
#include <QSqlError>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

// The layout's revisions. Each is a numbered step with a short description and a small function,
// run once in a transaction of its own when a database's revision is below its number: the
// function, then the revision written, commit. A step that fails rolls back and leaves the
// database at the revision before it. A change to the declared layout is a new step at the end
// of the list (SchemaSteps.cpp); a released step is never changed. What is missing of the
// declared layout is added by StepRun::addMissing(), which follows the layout as it is now: an
// old database gets today's tables at its first step, and the later steps find theirs made.
namespace Schema {

// What a step works with, inside its transaction, on either engine.
class StepRun
{
public:
    StepRun(QSqlDatabase &db, const Upgrade &engine) : m_db(db), m_engine(engine) {}

    [[nodiscard]] QSqlDatabase &db() const { return m_db; }
    [[nodiscard]] bool onServer() const { return m_engine.server; }

    // Runs a statement as it is written, with its values bound in order (a step writes each
    // engine's words where they differ: onServer()); false with the error kept.
    bool exec(const QString &sql, const QVariantList &values = {});
    // Adds what is missing of the declared layout (tables, columns, indexes, the program's own
    // tables and triggers) on this engine, as the first step does: a table or a column declared
    // in Schema.cpp is made by a step that calls this.
    bool addMissing();
    // Ends the step: the database cannot be brought to this revision (a column that cannot be
    // added). The step is rolled back; the file opens read-only with this reason, a server's
    // connection is refused with it.
    bool refuse(const QString &problem);

    [[nodiscard]] const QSqlError &error() const { return m_error; }
    [[nodiscard]] const QString &problem() const { return m_problem; }

private:
    QSqlDatabase &m_db;
    const Upgrade &m_engine;
    QSqlError m_error;
    QString m_problem;
};

struct Step
{
    int revision;            // the database's revision once the step has run
    const char *description; // what the step brings, in a few words
    bool (*run)(StepRun &run);
};

// Every step, in the order of their revisions (1, 2, 3...).
const QList<Step> &steps();
// The revision this program brings a database to: the last step's.
int revision();

// Schema::upgrade() through the given steps rather than the program's (tests give their own).
Outcome upgradeThrough(QSqlDatabase &db, const QList<Step> &steps);
// What upgradeThrough() does with an engine's part: the stored revision read (only reading), then
// each step after it in a transaction of its own: begin, lock, the revision read again (another
// program may have run the step meanwhile), the step, the revision written, commit. A failure
// rolls the step back and stops there.
Outcome upgradeWith(QSqlDatabase &db, const Upgrade &upgrade, const QList<Step> &steps);

} // namespace Schema
