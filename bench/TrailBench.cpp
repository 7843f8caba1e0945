// The trail of events at 1,000,000 events: an invoice's "Salva" with its event, next to the same
// statements without the event, and the chain checked whole (--verifica-registro's work) next
// to the sqlite3 shell reading the same rows to /dev/null. One line per measure:
//
//   name: 12.3 ms (anchor 4.5 ms, 2.7x)
//
// and "Registro attività" at that many events, its first rows, next to the sqlite3 shell.
//
//   bench_trail              1,000,000 events
//   bench_trail -events N    another number of events

#include "SampleInvoice.h"
#include "core/db/Database.h"
#include "core/db/ListRows.h"
#include "core/db/columns/EventColumns.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/stores/Invoices.h"
#include "core/stores/Trail.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Flushed at each line, so that a figure shows at once even through a pipe, while the next long
// measure runs.
void line(const QString &name, double ms, const QString &anchorName, double anchorMs)
{
    std::printf("%s: %.1f ms (%s %.1f ms, %.1fx)\n", qPrintable(name), ms, qPrintable(anchorName),
                anchorMs, ms / anchorMs);
    std::fflush(stdout);
}

// Needs at least one run. With an odd number it returns the middle time (the third of five); with
// an even one, the upper of the two middle times. With one run it is a plain stopwatch, which is
// how the saves use it.
double medianOf(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

using Bench::sampleInvoice;

// Events written straight into the table, each chained to the one before, in one transaction.
void fill(const Connection &db, int events)
{
    namespace Column = EventColumns;
    QSqlQuery query(db.database());
    // One transaction for all the events: a commit for each would make the filling far longer.
    query.exec(QStringLiteral("BEGIN"));
    // The column order is the contract with the bindings below: eight values of the event, then
    // the previous hash, then its own. The table name takes %1, so the ten columns are %2 to %11,
    // the last filled by the second arg call.
    query.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(Column::Table, Column::When, Column::Who, Column::Desk, Column::Kind,
                           Column::TableName, Column::Key, Column::Before, Column::After,
                           Column::PreviousHash)
                      .arg(Column::Hash));
    // The first event has none before it and is chained to 64 zeros.
    QString previous(64, QLatin1Char('0'));
    const QStringList people{QStringLiteral("Medico"), QStringLiteral("Banco"),
                             QStringLiteral("Vice")};
    const QStringList kinds = Trail::kindNames();
    for (int i = 0; i < events; ++i) {
        // The previous hash comes first in the list that is hashed, which makes each hash depend
        // on the whole chain before it. For i = 30 the time is 2026-07-03T09:30:00; days stop at
        // 28, so the date exists in any month. Month and person move together, as 12 is a multiple
        // of 3: events of March (i % 12 = 2) have i % 3 = 2 and are all by "Vice".
        const QStringList fields{previous,
                                 QStringLiteral("2026-%1-%2T09:%3:00")
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(i % 60, 2, 10, QLatin1Char('0')),
                                 people.at(i % people.size()),
                                 QStringLiteral("banco-1"),
                                 kinds.at(i % kinds.size()),
                                 QStringLiteral("Anagrafica"),
                                 QString::number(i),
                                 QStringLiteral("{\"citta\":\"Pisa\"}"),
                                 QStringLiteral("{\"citta\":\"Lucca\"}")};
        const QString hash = QString::fromLatin1(Trail::hashOf(fields));
        // Starts at 1 because the previous hash, first in the list, is bound after the others,
        // where its column stands.
        for (qsizetype f = 1; f < fields.size(); ++f)
            query.addBindValue(fields.at(f));
        query.addBindValue(previous);
        query.addBindValue(hash);
        if (!query.exec())
            qFatal("the events were not written");
        // Moved on after the insert: the row must hold the hash of its predecessor, not its own.
        previous = hash;
    }
    QSqlQuery(db.database()).exec(QStringLiteral("COMMIT"));
}

// The statements Invoices::store runs, without the event: the anchor of "Salva".
void storeWithoutEvent(const Connection &db, qint64 number)
{
    namespace Column = InvoiceColumns;
    Transaction transaction(db);
    // The value read is not used, since the caller gives the number; the read is here so that its
    // cost counts in the anchor.
    if (!Invoices::upcomingNumber(db, 2027))
        qFatal("the anchor's number was not read");
    // The year's counter is updated first, and a row is inserted when the update touched none. In
    // a new database number 1 inserts the row and the following ones update it.
    Query counted(
        db, QStringLiteral("UPDATE %1 SET %2 = :number WHERE %3 = :year")
                .arg(NumberingColumns::Table, NumberingColumns::Number, NumberingColumns::Year));
    counted.bind(QStringLiteral(":number"), number).bind(QStringLiteral(":year"), 2027);
    const Invoice invoice = sampleInvoice();
    // The steps run in order through short-circuiting: counter, invoice, commit, each tried if the
    // one before went well. A negative result of an insert is its failure. The amounts are
    // dereferenced unchecked, so the sample invoice must have them all set.
    if (!counted.exec() ||
        (counted.numRowsAffected() == 0 &&
         Sql::insert(db, NumberingColumns::Table,
                     {{Column::Year, 2027}, {NumberingColumns::Number, number}}) < 0) ||
        Sql::insert(db, Column::Table,
                    {{Column::Year, 2027},
                     {Column::Number, number},
                     {Column::Visit, *invoice.visit},
                     {Column::Vaccines, *invoice.vaccines},
                     {Column::Date, invoice.date},
                     {Column::Taxable, *invoice.taxable},
                     {Column::Vat, *invoice.vat},
                     {Column::Enpav, *invoice.enpav},
                     {Column::Total, *invoice.total},
                     {Column::ClientCode, invoice.clientCode},
                     {Column::PaymentType, invoice.paymentType},
                     {Column::State, QStringLiteral("Attiva")},
                     {Column::VatRate, invoice.vatRate},
                     {Column::Regime, invoice.regime}}) < 0 ||
        !transaction.commit())
        qFatal("the anchor invoice was not stored");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    int events = 1000000;
    const qsizetype given = arguments.indexOf(QStringLiteral("-events"));
    // Without a number after it, the option is ignored and the million stays.
    if (given > 0 && given + 1 < arguments.size())
        events = arguments.at(given + 1).toInt();
    QTemporaryDir folder;
    // Set before the database is opened: the sqlite3 shell below is given the bare file name and
    // inherits this working folder, so both sides must meet there.
    QDir::setCurrent(folder.path());
    // Stays open through the whole run. Declared after the folder, it is also closed before the
    // folder is removed.
    const Connection db;
    if (!db.isOpen())
        return 1;
    fill(db, events);

    constexpr int Runs = 200;
    const Invoice invoice = sampleInvoice();
    // Alternated, so that the file's growth and the machine's load weigh on both alike.
    std::vector<double> with;
    std::vector<double> without;
    qint64 anchorNumber = 0;
    // Each save on a connection made for it while another lives, as the entry screen saves.
    for (int run = 0; run < Runs; ++run) {
        // The connection is made and closed inside the timed work, so both are part of the figure,
        // here as in the anchor.
        with.push_back(medianOf(1, [&] {
            const Connection fresh;
            if (Invoices::store(fresh, invoice) == 0)
                qFatal("the invoice was not stored");
        }));
        without.push_back(medianOf(1, [&] {
            const Connection fresh;
            // Incremented before use, so the anchor's invoices are numbered 1, 2, 3 and no number
            // comes twice.
            storeWithoutEvent(fresh, ++anchorNumber);
        }));
    }
    // With 200 times each, the figure printed is the one at index 100, the upper of the two middle
    // ones.
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    line(QStringLiteral("invoice Salva with its event, %1 events, median").arg(events),
         with[with.size() / 2], QStringLiteral("same statements without the event"),
         without[without.size() / 2]);

    // A broken chain stops the program, so a figure is printed only for a check that went through
    // to the end. It also proves that the events written by fill are chained as the program
    // expects.
    const double verified = medianOf(3, [&] {
        if (!Trail::verify(db).whole)
            qFatal("the chain is not whole");
    });
    // The shell's time includes starting its process. Its rows are still formatted, but go to the
    // null device, so no terminal slows it down.
    const double shell = medianOf(3, [&] {
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        sqlite.start(QStringLiteral("sqlite3"),
                     {QString::fromLatin1(DatabaseFileName),
                      QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                          .arg(EventColumns::Table, EventColumns::Code)});
        // No time limit: the default of 30 seconds could cut a long read short and make the anchor
        // look faster.
        sqlite.waitForFinished(-1);
    });
    line(QStringLiteral("chain of %1 events checked whole").arg(events), verified,
         QStringLiteral("sqlite3 shell reading them"), shell);
    // "Registro attività": a month of one person's events, counted and its first rows read,
    // next to the shell counting and reading the same rows.
    const auto shellRun = [](const QString &sql) {
        // The SQL travels as a single argument, with no command shell between, so its quotes need
        // no escaping; two statements in one text run one after the other.
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        sqlite.start(QStringLiteral("sqlite3"), {QString::fromLatin1(DatabaseFileName), sql});
        sqlite.waitForFinished(-1);
    };
    // "Vice" is the person to ask for: fill gives the events of March to nobody else, and another
    // name would list none of them. At a million events this finds 83,334 of them.
    const Trail::Filter month{
        QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("Vice"), {}, {}};
    const double listed = medianOf(5, [&] {
        std::unique_ptr<ListRows> rows = Trail::list(month);
        if (!rows)
            qFatal("the events were not listed");
        // Forty rows stand for the first screenful. The smaller of the two counts guards short
        // lists: with 10 events March has one row.
        for (qsizetype row = 0; row < std::min<qsizetype>(rows->size(), 40); ++row)
            rows->row(row);
    });
    const double listedByShell = medianOf(5, [&] {
        // The end is the first day of the next month, excluded, because the times are texts:
        // '2026-03-31T09:00:00' sorts after '2026-03-31' and would be lost with that as the limit.
        // Table and columns are spelled out here, so a change of their names in EventColumns has
        // to be repeated by hand.
        shellRun(QStringLiteral("SELECT count(*) FROM RegistroEventi WHERE quando >= "
                                "'2026-03-01' AND quando < '2026-04-01' AND chi = 'Vice'; SELECT "
                                "* FROM RegistroEventi WHERE quando >= '2026-03-01' AND quando < "
                                "'2026-04-01' AND chi = 'Vice' ORDER BY codice DESC LIMIT 40"));
    });
    line(QStringLiteral("Registro attività, a month of one person at %1 events, first rows")
             .arg(events),
         listed, QStringLiteral("sqlite3 shell"), listedByShell);
    // No person is given, and fill dates its events all in 2026, so each of them matches: the
    // widest count the list has to make here.
    const Trail::Filter year{QDate(2026, 1, 1), QDate(2026, 12, 31), {}, {}, {}};
    const double all = medianOf(5, [&] {
        std::unique_ptr<ListRows> rows = Trail::list(year);
        if (!rows)
            qFatal("the events were not listed");
        for (qsizetype row = 0; row < std::min<qsizetype>(rows->size(), 40); ++row)
            rows->row(row);
    });
    const double allByShell = medianOf(5, [&] {
        // The same pair of statements as for the month, without the person and with the first day
        // of 2027 as the excluded end.
        shellRun(QStringLiteral("SELECT count(*) FROM RegistroEventi WHERE quando >= "
                                "'2026-01-01' AND quando < '2027-01-01'; SELECT * FROM "
                                "RegistroEventi WHERE quando >= '2026-01-01' AND quando < "
                                "'2027-01-01' ORDER BY codice DESC LIMIT 40"));
    });
    line(QStringLiteral("Registro attività, a whole year at %1 events, first rows").arg(events),
         all, QStringLiteral("sqlite3 shell"), allByShell);
    // Steps out of the temporary folder, which is removed when main returns.
    QDir::setCurrent(QDir::rootPath());
    return 0;
}
