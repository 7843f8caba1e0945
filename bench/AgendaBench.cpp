// The appointment book with 50,000 appointments over five years and six vets: a day read and a
// vet's week read, next to the sqlite3 shell running the same query on the same file; and the
// day's screen and a vet's week shown and painted, next to the shell's queries, and the memory
// with the week open.
//
//   bench_agenda

#include "Timing.h"
#include "agenda/Appuntamenti.h"
#include "core/db/Database.h"
#include "core/stores/Appointments.h"
#include "shell/Screens.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The row count, not a date, ends the filling loop. At 30 rows a weekday, 50,000 rows fill 1,666
// days and leave 20 rows for the last one.
constexpr int Booked = 50000;
constexpr int Vets = 6;
constexpr int Runs = 5;
const QDate FirstDay(2022, 1, 3);
// 700 days are exactly 100 weeks, so this is a Monday like FirstDay, and it falls well inside the
// booked range. A weekend day here would read no rows.
const QDate BusyDay = FirstDay.addDays(700);

// Takes a zero-based vet and numbers the name from 1, so vet 2 is "dott. Veterinario 3". The
// layout, the stored rows and the week queries all take their text from here and must agree for
// the rows to be found.
QString vetName(int vet)
{
    return QStringLiteral("dott. Veterinario %1").arg(vet + 1);
}

// Writes through the raw SQLite API into tables that must already exist, because it only inserts.
// main therefore makes a Connection on the same file first.
bool build(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    // One transaction without disk syncs keeps the filling quick; a commit for each row would
    // dominate the start-up. The transaction stays open until the commit at the end.
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Appuntamenti (giorno, ora, durata, veterinario, "
                       "codice_cliente, nome_cliente, nome_animale, motivo, stato) VALUES (?1, "
                       "?2, 15, ?3, ?4, ?5, 'Fido', 'Vaccino', 'prenotato')",
                       -1, &insert, nullptr);
    // About 27 a working day: five years of 260 days.
    int booked = 0;
    for (QDate day = FirstDay; booked < Booked; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        // The slots are 0, 9, 18, 27 and 36, and six vets in each make 30 rows a day. The count is
        // tested in all three loops, so the filling can stop in the middle of a slot.
        for (int slot = 0; slot < 40 && booked < Booked; slot += 9) {
            for (int vet = 0; vet < Vets && booked < Booked; ++vet, ++booked) {
                const QByteArray iso = day.toString(Qt::ISODate).toUtf8();
                // Each vet starts a quarter of an hour after the one before. Slot 9 with vet 2
                // gives 11 quarters after 09:00, which is 11:45; the latest start is slot 36 with
                // vet 5, at 19:15.
                const QByteArray time =
                    QTime(9, 0).addSecs((slot + vet) * 15 * 60).toString("HH:mm").toUtf8();
                const QByteArray vetText = vetName(vet).toUtf8();
                const QByteArray client = QStringLiteral("Cliente %1").arg(booked).toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding
                // doesn't depend on the lifetime of these byte arrays.
                sqlite3_bind_text(insert, 1, iso.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, time.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, vetText.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 4, booked + 1);
                sqlite3_bind_text(insert, 5, client.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(insert);
                // A stepped statement must be reset before it can take new bindings for the next
                // row.
                sqlite3_reset(insert);
            }
        }
    }
    // The statement has to go before the connection is closed, since SQLite refuses to close a
    // connection with unfinalized statements.
    sqlite3_finalize(insert);
    return Bench::commitAndClose(db);
}

template <typename Work> double best(Work work)
{
    return Bench::best(Runs, work);
}

using Bench::line;

// Each run starts a new sqlite3 process, so the figure holds process start, opening the file, the
// query and passing the rows through a pipe. The Qt side is timed on a connection that is already
// open.
double shell(const QString &file, const QString &sql)
{
    return best([&] {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {file, sql});
        sqlite.waitForFinished(60000);
        sqlite.readAllStandardOutput();
    });
}

// The process's resident memory, from /proc.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For a line such as "VmRSS:   51200 kB", the text after the six-character label is
        // trimmed and cut at the first space, giving 51200. The result is -1 if the file can't be
        // opened or has no such line.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform must be chosen before QApplication is constructed. A value already set in the
    // environment is kept, so the bench can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    QTemporaryDir folder;
    // Connection is given no path, so the current folder decides which database it opens. This has
    // to come before the first Connection.
    QDir::setCurrent(folder.path());
    {
        // The block ends this Connection before build writes to the same file through its own
        // handle.
        const Connection create; // the tables
        AgendaLayout layout;
        for (int vet = 0; vet < Vets; ++vet)
            layout.vets << vetName(vet);
        if (!Appointments::writeLayout(create, layout))
            return 1;
    }
    if (!build(folder.filePath(DatabaseFileName))) {
        std::fprintf(stderr, "cannot build the database\n");
        return 1;
    }
    int unexpected = 0;
    // A message raised by a store or screen is counted and printed to stderr instead of shown, and
    // one is enough to make the exit code 1.
    Messages::setSink([&unexpected](const Message &message) {
        ++unexpected;
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(message.text));
    });
    const QString file = folder.filePath(DatabaseFileName);
    const Connection db;
    char name[96];

    const QString daySql = QStringLiteral("SELECT * FROM Appuntamenti WHERE giorno = '%1' ORDER "
                                          "BY ora, veterinario, codice")
                               .arg(BusyDay.toString(Qt::ISODate));
    const double shellDay = shell(file, daySql);
    // Set inside the timed work and read after it, so the printed line tells how many rows the
    // measured call returned: 30 for this day.
    std::size_t shown = 0;
    const double day = best([&] { shown = Appointments::ofDay(db, BusyDay).size(); });
    std::snprintf(name, sizeof name, "a day read, %zu of %d appointments", shown, Booked);
    line(name, day, "sqlite3 shell", shellDay);

    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 1 - 3 = -2 days
    // and a Monday stays where it is.
    const QDate monday = BusyDay.addDays(1 - BusyDay.dayOfWeek());
    // The dates are stored as ISO text, whose alphabetical order is also date order, so plain
    // comparisons select the week. Five weekdays of five slots give this vet 25 rows.
    const QString weekSql =
        QStringLiteral("SELECT * FROM Appuntamenti WHERE giorno >= '%1' AND giorno <= '%2' AND "
                       "veterinario = '%3' ORDER BY giorno, ora, codice")
            .arg(monday.toString(Qt::ISODate), monday.addDays(6).toString(Qt::ISODate), vetName(2));
    const double shellWeek = shell(file, weekSql);
    const double week = best(
        [&] { shown = Appointments::ofVet(db, vetName(2), monday, monday.addDays(6)).size(); });
    std::snprintf(name, sizeof name, "a vet's week read, %zu appointments", shown);
    line(name, week, "sqlite3 shell", shellWeek);

    auto *screen = qobject_cast<Appuntamenti *>(Screens::open(QStringLiteral("Appuntamenti")));
    screen->resize(1024, 768);
    // grab renders the widget into a pixmap at once, which puts the painting inside the measured
    // time without waiting for the event loop.
    const double painted = best([&] {
        screen->showDay(BusyDay);
        screen->grab();
    });
    line("the day shown and painted, 6 vets", painted, "sqlite3 shell's day", shellDay);
    // Taken before the controls below are changed, while the screen still holds the day.
    const long before = residentKb();
    // Both controls are set once, outside the timing, so the work their change signals start is
    // not in the week's figure.
    screen->findChild<QComboBox *>(QStringLiteral("Combo4"))->setCurrentIndex(2);
    screen->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
    const double weekPainted = best([&] {
        screen->showDay(BusyDay);
        screen->grab();
    });
    line("a vet's week shown and painted", weekPainted, "sqlite3 shell's week", shellWeek);
    std::printf("memory with the week open: %ld kB resident (the day open: %ld kB)\n", residentKb(),
                before);
    screen->close();
    // No event loop runs here, so pending deferred deletions are delivered by hand. The sink is
    // still in place and counts a message raised while they run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The sink holds a reference to the local counter, so it is removed before main returns.
    Messages::setSink({});
    // Steps out of the temporary folder before QTemporaryDir deletes it.
    QDir::setCurrent(QDir::rootPath());
    return unexpected == 0 ? 0 : 1;
}
