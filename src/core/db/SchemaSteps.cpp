#include "core/db/SchemaSteps.h"

#include "core/ProgramVersion.h"
#include "core/db/columns/LoginColumns.h"
#include "core/db/columns/UserColumns.h"

#include <QDateTime>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The declared tables, columns and indexes that the database lacks, added. As revision 1 it is
// what the program did at every opening before revisions were counted, so that every database
// of an earlier program, whatever it lacks, comes up as it did then; a later step that declares
// a table or a column runs it again.
bool addMissingLayout(Schema::StepRun &run)
{
    return run.addMissing();
}

// The people who log in (Utenti); the one login of Accesso becomes the first of them, its
// administrator, and leaves Accesso, so that its hash is kept in one place.
bool addUsers(Schema::StepRun &run)
{
    namespace User = UserColumns;
    namespace Login = LoginColumns;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return run.addMissing() &&
           run.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9) SELECT %10, "
                                   "%11, %10, ?, 1, ?, 0, 0 FROM %12 WHERE %13 = 1 AND NOT EXISTS "
                                   "(SELECT 1 FROM %1)")
                        .arg(User::Table, User::Name, User::Hash, User::FullName, User::Role,
                             User::Active, User::CreatedAt, User::FailedAttempts, User::MustChange)
                        .arg(Login::User, Login::Hash, Login::Table, Login::Row),
                    {QStringLiteral("Amministratore"), now}) &&
           run.exec(QStringLiteral("DELETE FROM %1").arg(Login::Table));
}

} // namespace

namespace Schema {

// To change the layout, declare the table or the column in Schema.cpp, then add a step at the
// end, numbered one more than the last: {4, "the appointments", addMissingLayout}, or a
// function of its own that calls run.addMissing() and then moves data with run.exec().
const QList<Step> &steps()
{
    static const QList<Step> list{
        {1, "the tables, columns and indexes that are missing, added", addMissingLayout},
        {2, "the clinic's own data, shared by every desk (DatiStudio)", addMissingLayout},
        {3, "the kind of each e-invoice file, TD01 or TD04 (FattureElettroniche)",
         addMissingLayout},
        {4, "the outbox every sending goes through (CodaInvii, InviiInCorso)", addMissingLayout},
        {5,
         "the animal's weights, vaccinations, attachments and registry data (Pesi, "
         "Vaccinazioni, Allegati)",
         addMissingLayout},
        {6,
         "the drugs: catalogue, stock, REV lists, prescriptions (CatalogoFarmaci, "
         "MovimentiFarmaci, ElenchiREV, Ricette, RigheRicetta)",
         addMissingLayout},
        {7, "one login for each person, the first one Accesso's (Utenti)", addUsers},
        {8, "the clinic's appointments (Appuntamenti) and the owner's consent to reminders",
         addMissingLayout},
        {9, "the trail of who did what (RegistroEventi)", addMissingLayout},
    };
    return list;
}

int revision()
{
    return steps().constLast().revision;
}

bool StepRun::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_db);
    const bool done = values.isEmpty() ? query.exec(sql) : query.prepare(sql) && [&] {
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec();
    }();
    if (done)
        return true;
    m_error = query.lastError();
    return false;
}

bool StepRun::addMissing()
{
    Plan plan;
    if (!m_engine.plan(m_db, plan, m_error))
        return false;
    if (!plan.problem.isEmpty())
        return refuse(plan.problem);
    QStringList statements = plan.statements;
    if (plan.needed())
        statements << m_engine.writeVersion(std::max(plan.version, Version));
    return std::all_of(statements.cbegin(), statements.cend(),
                       [this](const QString &statement) { return exec(statement); });
}

bool StepRun::refuse(const QString &problem)
{
    m_problem = problem;
    return false;
}

namespace {

const QString RevisionName = QString::fromLatin1(RevisionTable);
const QString NewerReasonStart = QStringLiteral("il database è stato aggiornato da Zampalog ");

// The revision and this program's version, in the step's transaction: the same words on both
// engines.
bool writeRevision(StepRun &run, const Stored &stored, int revision)
{
    if (!stored.kept && !run.exec(QStringLiteral("CREATE TABLE %1 (revisione INTEGER NOT NULL, "
                                                 "versione_programma TEXT NOT NULL)")
                                      .arg(RevisionName)))
        return false;
    if (!run.exec(QStringLiteral("DELETE FROM %1").arg(RevisionName)))
        return false;
    return run.exec(QStringLiteral("INSERT INTO %1 (revisione, versione_programma) VALUES (?, ?)")
                        .arg(RevisionName),
                    {revision, ProgramVersion::text()});
}

// A database of a later revision than the last step's: Outcome::newerVersion says so.
bool isNewer(const Stored &stored, const QList<Step> &steps, Outcome &outcome)
{
    if (stored.revision > steps.constLast().revision)
        outcome.newerVersion =
            stored.version.isEmpty() ? QStringLiteral("più recente") : stored.version;
    return outcome.newer();
}

// One step in a transaction of its own; false with the outcome's failure, everything rolled
// back. A step that another program ran meanwhile is not run again.
bool runStep(QSqlDatabase &db, const Upgrade &upgrade, const QList<Step> &steps, const Step &step,
             Stored &stored, Outcome &outcome)
{
    QSqlQuery query(db);
    const auto rolledBack = [&db] {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (!query.exec(upgrade.begin)) {
        outcome.error = query.lastError();
        return false;
    }
    if (!upgrade.lock.isEmpty() && !query.exec(upgrade.lock)) {
        outcome.error = query.lastError();
        return rolledBack();
    }
    if (!readRevision(db, stored, outcome.error) || isNewer(stored, steps, outcome))
        return rolledBack();
    if (stored.revision >= step.revision) {
        rolledBack();
        return true;
    }
    StepRun run(db, upgrade);
    if (!step.run(run) || !writeRevision(run, stored, step.revision)) {
        outcome.problem = run.problem();
        outcome.error = run.error();
        return rolledBack();
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        outcome.error = query.lastError();
        return rolledBack();
    }
    stored = {step.revision, ProgramVersion::text(), true};
    return true;
}

} // namespace

bool readRevision(QSqlDatabase &db, Stored &stored, QSqlError &error)
{
    stored = Stored();
    const bool server = db.driverName() == QLatin1String("QPSQL");
    QSqlQuery query(db);
    if (!query.exec((server ? QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                             "WHERE table_schema = current_schema() AND "
                                             "table_name = '%1'")
                            : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                             "'table' AND name = '%1'"))
                        .arg(RevisionName)) ||
        !query.next()) {
        error = query.lastError();
        return false;
    }
    stored.kept = query.value(0).toInt() > 0;
    if (!stored.kept)
        return true;
    query.finish();
    if (!query.exec(QStringLiteral("SELECT revisione, versione_programma FROM %1 ORDER BY "
                                   "revisione DESC LIMIT 1")
                        .arg(RevisionName))) {
        error = query.lastError();
        return false;
    }
    if (query.next())
        stored = {query.value(0).toInt(), query.value(1).toString(), true};
    return true;
}

QString newerVersion(const Stored &stored)
{
    Outcome outcome;
    isNewer(stored, steps(), outcome);
    return outcome.newerVersion;
}

QString newerText(const QString &where, const QString &newerVersion)
{
    return QStringLiteral("Il database %1 è stato aggiornato da Zampalog %2, una versione più "
                          "recente di questa (%3): questa versione non sa scriverlo. Per lavorarci "
                          "serve Zampalog %2 o successiva: installarla su questo computer.")
        .arg(QDir::toNativeSeparators(where), newerVersion, ProgramVersion::text());
}

QString newerReason(const QString &newerVersion)
{
    return NewerReasonStart + QStringLiteral("%1, più recente di questa versione (%2)")
                                  .arg(newerVersion, ProgramVersion::text());
}

bool isNewerReason(const QString &reason)
{
    return reason.startsWith(NewerReasonStart);
}

Outcome upgradeWith(QSqlDatabase &db, const Upgrade &upgrade, const QList<Step> &steps)
{
    Outcome outcome;
    Stored stored;
    if (!readRevision(db, stored, outcome.error) || isNewer(stored, steps, outcome))
        return outcome;
    for (const Step &step : steps) {
        if (step.revision > stored.revision && !runStep(db, upgrade, steps, step, stored, outcome))
            return outcome;
    }
    outcome.ok = true;
    return outcome;
}

} // namespace Schema
