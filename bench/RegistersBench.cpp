// The client and patient registers at the size of a busy clinic: 100,000 clients and 150,000
// patients. Every figure goes through the real screens, as a click on their buttons.
//
//   bench_registers            run every benchmark
//   bench_registers -keep DIR  also leave the database in DIR, for the sqlite3 shell; a
//                              later run with the same DIR uses it again
//
// The list benchmarks also time the sqlite3 shell running the same query to /dev/null, when
// the shell is installed, and print the ratio.

#include "RegisterData.h"
#include "core/db/Database.h"
#include "shell/Screens.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <sys/resource.h>

namespace {

using RegisterData::build;
using RegisterData::Clients;
using RegisterData::Patients;

struct Timing
{
    double wallMs = -1;
    double cpuMs = -1;
};

double processCpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The best of a few runs of the sqlite3 shell, wall clock and processor time (user + system)
// apart; none without the shell.
Timing shellTiming(const QString &query)
{
    Timing best;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return best;
    for (int run = 0; run < 5; ++run) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const double cpuBefore = processCpuMs(RUSAGE_CHILDREN);
        QElapsedTimer timer;
        timer.start();
        process.start(shell, {QString::fromLatin1(DatabaseFileName), query});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return {};
        const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const double cpu = processCpuMs(RUSAGE_CHILDREN) - cpuBefore;
        if (best.wallMs < 0 || wall < best.wallMs)
            best.wallMs = wall;
        if (best.cpuMs < 0 || cpu < best.cpuMs)
            best.cpuMs = cpu;
    }
    return best;
}

enum class Until { Done, Painted };

void press(QWidget *screen, const char *button, Until until = Until::Painted)
{
    screen->findChild<QAbstractButton *>(QString::fromLatin1(button))->click();
    // The view lays out and paints what the button filled.
    if (until == Until::Painted)
        QCoreApplication::processEvents();
}

// Every search is timed twice: the button's own work (the query and the filled list), and
// that work with the screen laid out and painted again afterwards.
void untilColumn()
{
    QTest::addColumn<int>("until");
}

void type(QWidget *screen, const char *box, const QString &text)
{
    screen->findChild<QLineEdit *>(QString::fromLatin1(box))->setText(text);
}

int lines(QWidget *screen)
{
    return screen->findChild<ResultList *>(QStringLiteral("ListView1"))->count();
}

} // namespace

class RegistersBench : public QObject
{
    Q_OBJECT

public:
    explicit RegistersBench(QString keep) : m_keep(std::move(keep)) {}

private:
    QWidget *open(const QString &name)
    {
        QWidget *screen = Screens::open(name);
        screen->resize(1000, 700);
        if (!QTest::qWaitForWindowExposed(screen))
            qFatal("screen %s not shown", qPrintable(name));
        return screen;
    }

    // Fills a whole list through its screen. Besides the benchmark's own figure it prints the
    // best wall clock and processor time of a few fills next to the sqlite3 shell's: on a busy
    // machine the processor times compare more fairly.
    void list(const char *screenName, const QString &query, int expected)
    {
        QWidget *screen = open(QString::fromLatin1(screenName));
        Timing best;
        QElapsedTimer timer;
        QBENCHMARK
        {
            const double cpuBefore = processCpuMs(RUSAGE_SELF);
            timer.start();
            press(screen, "Command1");
            const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            const double cpu = processCpuMs(RUSAGE_SELF) - cpuBefore;
            if (best.wallMs < 0 || wall < best.wallMs)
                best.wallMs = wall;
            if (best.cpuMs < 0 || cpu < best.cpuMs)
                best.cpuMs = cpu;
        }
        QCOMPARE(lines(screen), expected);
        QCOMPARE(m_messages, 0);
        for (int run = 0; run < 2; ++run) {
            const double cpuBefore = processCpuMs(RUSAGE_SELF);
            timer.start();
            press(screen, "Command1");
            best.wallMs = std::min(best.wallMs, static_cast<double>(timer.nsecsElapsed()) / 1e6);
            best.cpuMs = std::min(best.cpuMs, processCpuMs(RUSAGE_SELF) - cpuBefore);
        }
        const Timing shell = shellTiming(query);
        qInfo("%s, %d lines: fill %.0f ms wall, %.0f ms processor", screenName, expected,
              best.wallMs, best.cpuMs);
        if (shell.wallMs > 0)
            qInfo("sqlite3 shell \"%s\" > /dev/null: %.0f ms wall, %.0f ms processor; "
                  "ratio %.2f wall, %.2f processor",
                  qPrintable(query), shell.wallMs, shell.cpuMs, best.wallMs / shell.wallMs,
                  best.cpuMs / shell.cpuMs);
    }

    // A kept database from an earlier run, when it is complete.
    bool isBuilt()
    {
        if (!QFile::exists(QString::fromLatin1(DatabaseFileName)))
            return false;
        const Connection db;
        QSqlQuery count(db.database());
        return count.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM Anagrafica), "
                                         "(SELECT COUNT(*) FROM Animali)")) &&
               count.next() && count.value(0).toInt() == Clients &&
               count.value(1).toInt() == Patients;
    }

    QString m_keep;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previous;
    int m_messages = 0;

private slots:
    void initTestCase()
    {
        m_previous = QDir::currentPath();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        QDir::setCurrent(m_keep.isEmpty() ? m_folder->path() : m_keep);
        if (!m_keep.isEmpty() && isBuilt()) {
            qInfo("reusing the database in %s", qPrintable(m_keep));
            return;
        }
        QFile::remove(QString::fromLatin1(DatabaseFileName));
        Messages::setSink([this](const Message &message) {
            ++m_messages;
            qWarning("unexpected message: %s", qPrintable(message.text));
        });
        QElapsedTimer timer;
        timer.start();
        QString error;
        QVERIFY2(build(&error), qPrintable(error));
        qInfo("built %d clients and %d patients in %lld ms in %s", Clients, Patients,
              timer.elapsed(), qPrintable(QDir::currentPath()));
    }

    void cleanupTestCase()
    {
        QApplication::closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Messages::setSink({});
        QDir::setCurrent(m_previous);
    }

    // "Ricerca Soggetto" of the client modification screen: surname and first name.
    void clientSearch_data()
    {
        untilColumn();
        QTest::newRow("search") << int(Until::Done);
        QTest::newRow("search and paint") << int(Until::Painted);
    }
    void clientSearch()
    {
        QFETCH(int, until);
        QWidget *screen = open(QStringLiteral("ModificaA"));
        type(screen, "Text7", QStringLiteral("d'angelo"));
        type(screen, "Text8", QStringLiteral("MARIO"));
        QBENCHMARK
        {
            press(screen, "Command3", Until(until));
        }
        QCOMPARE(lines(screen), 2);
        QCOMPARE(m_messages, 0);
    }

    // "Dettaglio Soggetto": the client and the list of its patients.
    void clientDetailWithPatients_data() { clientSearch_data(); }
    void clientDetailWithPatients()
    {
        QFETCH(int, until);
        QWidget *screen = open(QStringLiteral("LeggiAnagrafe"));
        type(screen, "Text1", QStringLiteral("Rossi"));
        type(screen, "Text2", QStringLiteral("Niccolò"));
        QBENCHMARK
        {
            press(screen, "Command1", Until(until));
        }
        QVERIFY(!screen->findChild<QLineEdit *>(QStringLiteral("Text17"))->text().isEmpty());
        QVERIFY(lines(screen) >= 3);
        QCOMPARE(m_messages, 0);
    }

    // "Ricerca Paziente" by name across every owner.
    void patientSearch_data()
    {
        untilColumn();
        QTest::addColumn<QString>("name");
        QTest::newRow("a usual name, search") << int(Until::Done) << QStringLiteral("zeusino");
        QTest::newRow("a usual name, search and paint")
            << int(Until::Painted) << QStringLiteral("zeusino");
        QTest::newRow("the most common name, search") << int(Until::Done) << QStringLiteral("LUNA");
        QTest::newRow("the most common name, search and paint")
            << int(Until::Painted) << QStringLiteral("LUNA");
    }
    void patientSearch()
    {
        QFETCH(int, until);
        QFETCH(QString, name);
        QWidget *screen = open(QStringLiteral("RicercaP"));
        type(screen, "Text2", name);
        QBENCHMARK
        {
            press(screen, "Command2", Until(until));
        }
        QVERIFY(lines(screen) > 50);
        QCOMPARE(m_messages, 0);
    }

    void clientList()
    {
        list("ListaA", QStringLiteral("SELECT * FROM Anagrafica order by cognome"), Clients);
    }

    void patientList() { list("ListaP", QStringLiteral("SELECT * FROM Animali "), Patients); }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    QStringList arguments = QCoreApplication::arguments();
    QString keep;
    const qsizetype at = arguments.indexOf(QStringLiteral("-keep"));
    if (at > 0 && at + 1 < arguments.size()) {
        keep = QDir(arguments.at(at + 1)).absolutePath();
        arguments.remove(at, 2);
    }
    RegistersBench bench(keep);
    return QTest::qExec(&bench, arguments);
}

#include "RegistersBench.moc"
