// The registers on a PostgreSQL server next to the same registers in the SQLite file: the
// searches and whole lists of bench_registers through the real screens, and invoices saved by
// two desks (two processes) at the same time. The benchmark starts a server of its own (a data
// folder in a temporary directory, reached through its Unix socket) and stops it at the end.
// Each line gives the server's figure, then the file's, measured in the same run:
//
//     client search: 3.1 ms (sqlite 1.2 ms, 2.6x)
//     invoice saved by the screen's "Salva": 5.2 ms (file 3.9 ms, 1.3x)
//
// The save is the median of a desk's day: the invoice screen opened, the client looked up, the
// amounts calculated, then "Salva" timed until the screen has confirmed the invoice and closed.
//
//   bench_server                      every measure
//   bench_server --desk COUNT         (internal) one desk: saves COUNT invoices

#include "RegisterData.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/safety/DatabaseCopy.h"
#include "core/stores/Invoices.h"
#include "shell/Screens.h"
#include "support/PrivateServer.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 5;
constexpr int Saves = 21;
constexpr int InvoicesPerDesk = 300;

int unexpectedMessages = 0;
int savedInvoices = 0;

// Chooses the engine for what follows: the server's database, or the file (no address).
void useEngine(const QString &address)
{
    // Screens delete themselves on close, and their connections with them.
    QApplication::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (address.isEmpty())
        qunsetenv(Engine::AddressVariable);
    else
        qputenv(Engine::AddressVariable, address.toUtf8());
}

QWidget *openScreen(const QString &name)
{
    QWidget *screen = Screens::open(name);
    screen->resize(1000, 700);
    if (!QTest::qWaitForWindowExposed(screen))
        qFatal("screen %s not shown", qPrintable(name));
    return screen;
}

void type(QWidget *screen, const char *box, const QString &text)
{
    screen->findChild<QLineEdit *>(QString::fromLatin1(box))->setText(text);
}

int lines(QWidget *screen)
{
    return screen->findChild<ResultList *>(QStringLiteral("ListView1"))->count();
}

struct Measure
{
    const char *name;
    const char *screen;
    QList<std::pair<const char *, QString>> typed;
    const char *button;
    int fewestLines;
};

// The best of a few presses of the button, the list filled and painted; -1 when the screen
// showed fewer lines than expected or a message.
double timed(const Measure &measure)
{
    QWidget *screen = openScreen(QString::fromLatin1(measure.screen));
    for (const auto &[box, text] : measure.typed)
        type(screen, box, text);
    double best = -1;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        screen->findChild<QAbstractButton *>(QString::fromLatin1(measure.button))->click();
        QCoreApplication::processEvents();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    const int shown = lines(screen);
    if (shown < measure.fewestLines || unexpectedMessages > 0) {
        std::fprintf(stderr, "%s: %d lines shown, %d messages\n", measure.name, shown,
                     unexpectedMessages);
        return -1;
    }
    return best;
}

// The median time of "Salva" on the invoice screen, one new screen per invoice as at the desk;
// -1 when a save was not confirmed or a message came.
double screenSave()
{
    std::vector<double> times;
    const int savedBefore = savedInvoices;
    for (int run = 0; run < Saves; ++run) {
        QWidget *screen = openScreen(QStringLiteral("InserimentoS"));
        type(screen, "Text7", QStringLiteral("Rossi"));
        type(screen, "Text8", QStringLiteral("Niccolò"));
        type(screen, "Text1", QStringLiteral("100"));
        screen->findChild<QAbstractButton *>(QStringLiteral("Command3"))->click();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        screen->findChild<QAbstractButton *>(QStringLiteral("Command1"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    if (savedInvoices - savedBefore != Saves || unexpectedMessages > 0) {
        std::fprintf(stderr, "screen save: %d invoices confirmed of %d, %d messages\n",
                     savedInvoices - savedBefore, Saves, unexpectedMessages);
        return -1;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Two desks saving invoices together on the database of the working directory or of the
// address: the time per invoice over both, or -1 when a desk failed.
double twoDesks(const QString &address)
{
    std::array<QProcess, 2> desks;
    QElapsedTimer timer;
    timer.start();
    for (QProcess &desk : desks) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (address.isEmpty())
            environment.remove(QString::fromLatin1(Engine::AddressVariable));
        else
            environment.insert(QString::fromLatin1(Engine::AddressVariable), address);
        desk.setProcessEnvironment(environment);
        desk.setProcessChannelMode(QProcess::ForwardedChannels);
        desk.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--desk"), QString::number(InvoicesPerDesk)});
    }
    bool ok = true;
    for (QProcess &desk : desks)
        ok = desk.waitForFinished(600000) && desk.exitStatus() == QProcess::NormalExit &&
             desk.exitCode() == 0 && ok;
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return ok ? ms / (2 * InvoicesPerDesk) : -1;
}

int desk(int count)
{
    const Connection connection;
    if (!connection.isOpen())
        return 1;
    for (int i = 0; i < count; ++i) {
        Invoice invoice;
        invoice.year = 2026;
        invoice.visit = 100;
        invoice.taxable = 100;
        invoice.vat = 20;
        invoice.enpav = 2;
        invoice.total = 122;
        invoice.date = QStringLiteral("14/12/26");
        invoice.clientCode = QString::number(1 + i);
        invoice.paymentType = QStringLiteral("Contanti");
        invoice.state = QStringLiteral("Attiva");
        if (Invoices::store(connection, invoice) <= 0)
            return 1;
    }
    return 0;
}

void print(const char *name, double server, double file, const char *unit = "ms",
           const char *anchor = "sqlite")
{
    if (server < 0 || file < 0) {
        std::printf("%s: failed\n", name);
        return;
    }
    std::printf("%s: %.1f %s (%s %.1f %s, %.1fx)\n", name, server, unit, anchor, file, unit,
                server / file);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--desk") == 0) {
        const QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Zampalog"));
        Messages::setSink([](const Message &message) {
            std::fprintf(stderr, "desk: %s\n", qPrintable(message.text));
        });
        return desk(QByteArray(argv[2]).toInt());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    qunsetenv(Engine::AddressVariable);
    Messages::setSink([](const Message &message) {
        if (message.kind == Message::Confirmation &&
            message.text.startsWith(QLatin1String("Inserimento effettuato: fattura"))) {
            ++savedInvoices;
            return;
        }
        ++unexpectedMessages;
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(message.text));
    });

    PrivateServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(server.problem()));
        return 1;
    }
    const QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());

    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!RegisterData::build(&error)) {
        std::fprintf(stderr, "the registers were not built: %s\n", qPrintable(error));
        return 1;
    }
    const QString address = server.createDatabase(QStringLiteral("registri"));
    const DatabaseCopy::Result copy =
        address.isEmpty() ? DatabaseCopy::Result{false, server.problem(), {}}
                          : DatabaseCopy::copy(QString::fromLatin1(DatabaseFileName), address);
    if (!copy.ok) {
        std::fprintf(stderr, "the registers were not copied to the server: %s\n",
                     qPrintable(copy.error));
        return 1;
    }
    std::printf("%d clients and %d patients in the file and on the server (%s) in %lld ms\n",
                RegisterData::Clients, RegisterData::Patients, qPrintable(address),
                timer.elapsed());

    const QList<Measure> measures = {
        {"client search", "ModificaA", {{"Text7", "d'angelo"}, {"Text8", "MARIO"}}, "Command3", 2},
        {"client detail with patients",
         "LeggiAnagrafe",
         {{"Text1", "Rossi"}, {"Text2", "Niccolò"}},
         "Command1",
         3},
        {"patient search, a usual name", "RicercaP", {{"Text2", "zeusino"}}, "Command2", 1},
        {"patient search, the most common name", "RicercaP", {{"Text2", "LUNA"}}, "Command2", 50},
        {"client list", "ListaA", {}, "Command1", RegisterData::Clients},
        {"patient list", "ListaP", {}, "Command1", RegisterData::Patients},
    };
    int status = 0;
    for (const Measure &measure : measures) {
        useEngine(QString());
        const double file = timed(measure);
        useEngine(address);
        const double onServer = timed(measure);
        print(measure.name, onServer, file);
        status |= file < 0 || onServer < 0 ? 1 : 0;
    }
    {
        useEngine(QString());
        const double file = screenSave();
        useEngine(address);
        const double onServer = screenSave();
        print("invoice saved by the screen's \"Salva\"", onServer, file, "ms", "file");
        status |= file < 0 || onServer < 0 ? 1 : 0;
    }
    useEngine(QString());

    const double file = twoDesks(QString());
    const double onServer = twoDesks(address);
    print("invoice saving, two desks together, per invoice", onServer, file);
    if (onServer > 0 && file > 0)
        std::printf("invoices saved per second by two desks: %.0f (sqlite %.0f; goal above 100)\n",
                    1000 / onServer, 1000 / file);
    status |= file < 0 || onServer < 0 ? 1 : 0;

    QDir::setCurrent(previous);
    return status;
}
