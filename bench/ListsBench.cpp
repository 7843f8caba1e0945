// The lists, searches and saves of a clinic at 10,000 and 100,000 clients (and 1,000,000 with
// -million), each register in proportion: one and a half patients and one invoice per client.
// Every figure goes through the real screens or stores, next to its anchor measured in the same
// run on the same file: the sqlite3 shell running the same statement to /dev/null, or, for a
// save, the same transaction on a connection kept open. One line per measure:
//
//   name: 12.3 ms (shell 4.5 ms, 2.7x)
//
// and the resident memory (VmRSS) after each list is filled and after its screen is closed.
//
//   bench_lists            10,000 and 100,000 clients
//   bench_lists -million   also 1,000,000 clients
//   bench_lists -keep DIR  build (or reuse) the databases under DIR and leave them there

#include "SampleInvoice.h"
#include "core/db/Database.h"
#include "core/db/ListRows.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "core/stores/Patients.h"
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
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QStringList surnameStarts = {"Ross",  "Bian", "Ferr",   "Espos", "Roman", "Colomb", "Ricc",
                                   "Marin", "Gall", "Conti",  "Brun",  "Leon",  "Lomb",   "Morett",
                                   "Barb",  "Sant", "Rinald", "Carus", "Pell",  "D_Ang"};
const QStringList surnameEnds = {"i",    "o",   "a",   "ini", "elli", "etti", "one",
                                 "ucci", "ato", "ari", "oni", "esi",  "ettà", "iè"};
const QStringList firstNames = {"Mario", "Anna",  "Luca",    "Giulia", "Marco",
                                "Sara",  "Paolo", "Niccolò", "Elena",  "Giorgio"};
const QStringList patientNames = {"Fido",  "Birba", "Lulù", "Rex",   "Micia", "Argo", "Kira",
                                  "Leo",   "Milo",  "Nala", "Oscar", "Pepe",  "Zoe",  "Teddy",
                                  "Romeo", "Maya",  "Toby", "Emma",  "Simba", "Nina"};
const QStringList nameEndings = {"", "ino", "etta", "one", "ina", "y", "ix", "ù", "à", "ito"};

sqlite3 *engineOf(const Connection &db)
{
    return *static_cast<sqlite3 *const *>(db.database().driver()->handle().data());
}

bool run(sqlite3 *engine, const char *sql)
{
    return sqlite3_exec(engine, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

struct Statement
{
    Statement(sqlite3 *engine, const char *sql)
    {
        sqlite3_prepare_v2(engine, sql, -1, &raw, nullptr);
    }
    ~Statement() { sqlite3_finalize(raw); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void text(int at, const QString &value)
    {
        const QByteArray bytes = value.toUtf8();
        sqlite3_bind_text(raw, at, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }
    bool step()
    {
        const bool ok = sqlite3_step(raw) == SQLITE_DONE;
        sqlite3_reset(raw);
        return ok;
    }
    sqlite3_stmt *raw = nullptr;
};

// Clients, patients (one in fifty a "Luna"; one in a thousand an "Èva", written in three
// ways) and invoices (one in twenty cancelled).
bool build(int clients)
{
    const Connection db;
    sqlite3 *engine = engineOf(db);
    if (!db.isOpen() || !run(engine, "PRAGMA synchronous=OFF") || !run(engine, "BEGIN"))
        return false;
    Statement client(engine,
                     "INSERT INTO Anagrafica (tipo_persona, cognome, nome, citta, provincia, cap, "
                     "indirizzo, nato_a, sesso, codice_fiscale, tel_abitazione, tel_cellulare, "
                     "e_mail, registrato_da, registrato_il) VALUES ('Fisica', ?1, ?2, 'Bologna', "
                     "'BO', ?3, ?4, 'Modena', ?5, ?6, ?7, ?8, ?9, 'Giulia', '12/03/26')");
    quint32 seed = 1997;
    const auto random = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(bound));
    };
    for (int i = 0; i < clients; ++i) {
        const int s = random(static_cast<int>(surnameStarts.size() * surnameEnds.size()));
        client.text(1, surnameStarts[s % surnameStarts.size()] +
                           surnameEnds[s / surnameStarts.size()]);
        client.text(2, firstNames[random(static_cast<int>(firstNames.size()))]);
        client.text(3, QString::number(40100 + i % 100));
        client.text(4, QStringLiteral("Via Emilia %1").arg(i % 500));
        client.text(5, i % 2 ? QStringLiteral("Maschio") : QStringLiteral("Femmina"));
        client.text(6, QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0')));
        client.text(7, QStringLiteral("051 %1").arg(i));
        client.text(8, QStringLiteral("333 %1").arg(i));
        client.text(9, QStringLiteral("cliente%1@example.it").arg(i));
        if (!client.step())
            return false;
    }
    Statement patient(engine, "INSERT INTO Animali (Nome, Specie, Razza, Sesso, \"Età\", Peso, "
                              "Codice_cliente, Numero_tatuaggio, Numero_microchip, "
                              "Data_inserimento) VALUES (?1, ?2, 'Meticcio', ?3, ?4, ?5, ?6, ?7, "
                              "?8, '12/03/26')");
    const QStringList evas = {QStringLiteral("Èva"), QStringLiteral("èva"), QStringLiteral("ÈVA")};
    const int patients = clients + clients / 2;
    for (int i = 0; i < patients; ++i) {
        QString name = patientNames[random(static_cast<int>(patientNames.size()))] +
                       nameEndings[random(static_cast<int>(nameEndings.size()))];
        if (i % 50 == 7)
            name = QStringLiteral("Luna");
        else if (i % 1000 == 11)
            name = evas[(i / 1000) % 3];
        patient.text(1, name);
        patient.text(2, i % 3 ? QStringLiteral("Cane") : QStringLiteral("Gatto"));
        patient.text(3, i % 2 ? QStringLiteral("Maschio") : QStringLiteral("Femmina"));
        patient.text(4, QString::number(i % 18));
        patient.text(5, QString::number(3 + i % 40));
        patient.text(6, QString::number(1 + random(clients)));
        patient.text(7, QStringLiteral("T%1").arg(i));
        patient.text(8, QStringLiteral("380%1").arg(i, 12, 10, QLatin1Char('0')));
        if (!patient.step())
            return false;
    }
    Statement invoice(engine,
                      "INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                      "Importo_vaccini, data_fattura, totale_imponibile, iva_20, enpav_2, "
                      "totale_complessivo, Codice_cliente, Tipo_Pagamento, stato_fattura) "
                      "VALUES (2026, ?1, ?2, 15, '12/03/26', ?3, ?4, ?5, ?6, ?7, 'Contanti', ?8)");
    for (int i = 0; i < clients; ++i) {
        const double visit = 30 + i % 70;
        sqlite3_bind_int64(invoice.raw, 1, i + 1);
        sqlite3_bind_double(invoice.raw, 2, visit);
        sqlite3_bind_double(invoice.raw, 3, visit + 15);
        sqlite3_bind_double(invoice.raw, 4, (visit + 15) * 0.2);
        sqlite3_bind_double(invoice.raw, 5, (visit + 15) * 0.02);
        sqlite3_bind_double(invoice.raw, 6, (visit + 15) * 1.22);
        invoice.text(7, QString::number(1 + random(clients)));
        invoice.text(8, i % 20 == 3 ? QStringLiteral("Annullata") : QStringLiteral("Attiva"));
        if (!invoice.step())
            return false;
    }
    return run(engine, "COMMIT") && run(engine, "PRAGMA wal_checkpoint(TRUNCATE)");
}

double milliseconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The best of a few runs of the sqlite3 shell over the statement, output to /dev/null.
double shellMs(const QString &statement, int runs)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return -1;
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(shell, {QString::fromLatin1(DatabaseFileName), statement});
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            return -1;
        const double wall = milliseconds(timer);
        best = best < 0 ? wall : std::min(best, wall);
    }
    return best;
}

void line(const QString &name, double ms, const QString &anchorName, double anchorMs)
{
    if (anchorMs > 0)
        std::printf("%s: %.1f ms (%s %.1f ms, %.1fx)\n", qPrintable(name), ms,
                    qPrintable(anchorName), anchorMs, ms / anchorMs);
    else
        std::printf("%s: %.1f ms (%s not measured)\n", qPrintable(name), ms,
                    qPrintable(anchorName));
    std::fflush(stdout);
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &text : status.readAll().split('\n')) {
        if (text.startsWith("VmRSS:"))
            return text.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

QWidget *open(const QString &name)
{
    QWidget *screen = Screens::open(name);
    screen->resize(1000, 700);
    if (!QTest::qWaitForWindowExposed(screen))
        qFatal("screen %s not shown", qPrintable(name));
    return screen;
}

void close(QWidget *screen)
{
    screen->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int shownLines(QWidget *screen)
{
    return screen->findChild<ResultList *>(QStringLiteral("ListView1"))->count();
}

// The best of a few presses of a screen's button, the window painted after each.
double pressMs(QWidget *screen, const char *button, int runs)
{
    auto *pressed = screen->findChild<QAbstractButton *>(QString::fromLatin1(button));
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        pressed->click();
        QCoreApplication::processEvents();
        screen->repaint(); // painted now, whatever the platform left for later
        const double wall = milliseconds(timer);
        best = best < 0 ? wall : std::min(best, wall);
    }
    return best;
}

// Every cell of every row read through the list's model, from the top line to the last, as
// scrolling page by page to the end of the list reads them.
double readToTheEndMs(ResultList *list)
{
    QElapsedTimer timer;
    timer.start();
    const QAbstractItemModel *model = list->model();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    qsizetype characters = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            characters += model->data(model->index(row, column)).toString().size();
    }
    if (characters == 0)
        qFatal("the list's cells are empty");
    return milliseconds(timer);
}

// The whole list (fill and first paint), its first rows painted next to the shell reading
// only those rows, the jump to its last line, every row read to the end, and the resident
// memory after the list is filled and after its screen is closed.
// The list as its store hands it to the screen (counted, first block read), before the view
// lays out its lines.
double listStoreMs(const std::function<std::unique_ptr<ListRows>()> &listRows, int runs)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<ListRows> rows = listRows();
        if (!rows || rows->size() == 0 || rows->row(0).isEmpty())
            return -1;
        const double wall = milliseconds(timer);
        best = best < 0 ? wall : std::min(best, wall);
    }
    return best;
}

void listLine(const QString &label, const char *screenName, const QString &statement,
              const QString &firstRows, int rows, int runs,
              const std::function<std::unique_ptr<ListRows>()> &listRows)
{
    QWidget *screen = open(QString::fromLatin1(screenName));
    const double ms = pressMs(screen, "Command1", runs);
    if (shownLines(screen) != rows)
        qFatal("%s shows %d lines instead of %d", screenName, shownLines(screen), rows);
    const double filled = residentMb();
    const double shell = shellMs(statement, runs);
    const QString name =
        QStringLiteral("%1 (%2), %3 rows, ").arg(label, QLatin1String(screenName)).arg(rows);
    line(name + QStringLiteral("fill + paint"), ms, QStringLiteral("shell"), shell);
    line(name + QStringLiteral("first rows painted"), ms,
         QStringLiteral("shell, same LIMIT statement"), shellMs(firstRows, runs));
    line(name + QStringLiteral("first rows read by the store"), listStoreMs(listRows, runs),
         QStringLiteral("shell, same LIMIT statement"), shellMs(firstRows, runs));

    auto *list = screen->findChild<ResultList *>(QStringLiteral("ListView1"));
    QElapsedTimer timer;
    timer.start();
    list->scrollToBottom();
    QCoreApplication::processEvents();
    list->viewport()->repaint();
    line(name + QStringLiteral("jump to the last line + paint"), milliseconds(timer),
         QStringLiteral("shell, same LIMIT statement"), shellMs(firstRows, runs));
    line(name + QStringLiteral("scroll to the end, every row read"), readToTheEndMs(list),
         QStringLiteral("shell reading all rows"), shell);
    const double scrolled = residentMb();
    close(screen);
    std::printf("%s (%s), %d rows: VmRSS %.0f MB filled, %.0f MB scrolled to the end, %.0f MB "
                "closed\n",
                qPrintable(label), screenName, rows, filled, scrolled, residentMb());
}

// A search screen whose answer is a long list: the search pressed until its first rows are
// painted, next to the shell reading those rows, and the resident memory once it is filled.
void searchListLine(const QString &label, const char *screenName, const char *box,
                    const QString &typed, const QString &firstRows, int runs)
{
    QWidget *screen = open(QString::fromLatin1(screenName));
    screen->findChild<QLineEdit *>(QString::fromLatin1(box))->setText(typed);
    const double ms = pressMs(screen, "Command3", runs);
    const double filled = residentMb();
    const QString name = QStringLiteral("%1 (%2), %3 rows, ")
                             .arg(label, QLatin1String(screenName))
                             .arg(shownLines(screen));
    line(name + QStringLiteral("first rows painted"), ms,
         QStringLiteral("shell, same LIMIT statement"), shellMs(firstRows, runs));
    close(screen);
    std::printf("%s (%s): VmRSS %.0f MB filled, %.0f MB closed\n", qPrintable(label), screenName,
                filled, residentMb());
}

// The search as the store hands it to the screen: counted, and the first block read.
double searchStoreMs(const QString &name, int runs)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<ListRows> rows = Patients::byNameRows(name);
        if (!rows || rows->size() == 0 || rows->row(0).isEmpty())
            return -1;
        const double wall = milliseconds(timer);
        best = best < 0 ? wall : std::min(best, wall);
    }
    return best;
}

// statement: the search's whole read, in the store's order (ORDER BY the code).
void searchLine(const QString &label, const QString &name, const QString &statement, int runs)
{
    QWidget *screen = open(QStringLiteral("RicercaP"));
    screen->findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(name);
    const double ms = pressMs(screen, "Command2", runs * 4);
    line(QStringLiteral("%1, %2 lines").arg(label).arg(shownLines(screen)), ms,
         QStringLiteral("shell"), shellMs(statement, runs));
    line(QStringLiteral("%1, first rows read by the store").arg(label),
         searchStoreMs(name, runs * 4), QStringLiteral("shell, same first block"),
         shellMs(statement + QStringLiteral(" DESC LIMIT 256"), runs));
    close(screen);
}

using Bench::sampleInvoice;

struct Spread
{
    double median = 0;
    double p90 = 0;
};

Spread timed(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(milliseconds(timer));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

// "Salva" of an invoice entry screen: the invoice stored on a Connection made for the save
// while the screen's own connection lives (as the screen does it), and on a Connection that
// opens the file anew, next to the same transaction on one connection kept open.
void saveLines()
{
    constexpr int Runs = 60;
    const Invoice invoice = sampleInvoice();
    const auto store = [&invoice](const Connection &db) {
        if (Invoices::store(db, invoice) == 0)
            qFatal("the invoice was not stored");
    };
    Spread kept;
    Spread screen;
    Spread alone;
    {
        const Connection screenOwn;
        kept = timed(Runs, [&] { store(screenOwn); });
        screen = timed(Runs, [&] {
            const Connection fresh;
            store(fresh);
        });
        // Every save's connection still open: the next one finds none to take again and
        // opens the file anew, as every save did before connections were kept.
        std::vector<std::unique_ptr<Connection>> held;
        alone = timed(Runs, [&] {
            held.push_back(std::make_unique<Connection>());
            store(*held.back());
        });
    }
    line(QStringLiteral("invoice Salva, median (p90 %1 ms)").arg(screen.p90, 0, 'f', 1),
         screen.median, QStringLiteral("same transaction on a kept connection"), kept.median);
    line(QStringLiteral("invoice Salva without a kept connection, median (p90 %1 ms)")
             .arg(alone.p90, 0, 'f', 1),
         alone.median, QStringLiteral("same transaction on a kept connection"), kept.median);
}

void measure(int clients, const QString &folder)
{
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    const int patients = clients + clients / 2;
    bool built = false;
    int invoices = clients;
    {
        const Connection db;
        QSqlQuery count(db.database());
        built = count.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM Anagrafica), (SELECT "
                                          "COUNT(*) FROM Animali), (SELECT COUNT(*) FROM "
                                          "Fatture)")) &&
                count.next() && count.value(0).toInt() == clients &&
                count.value(1).toInt() == patients && count.value(2).toInt() >= clients;
        // The saves of an earlier run with -keep are there too.
        invoices = built ? count.value(2).toInt() : clients;
    }
    if (!built) {
        QFile::remove(QString::fromLatin1(DatabaseFileName));
        QElapsedTimer timer;
        timer.start();
        if (!build(clients))
            qFatal("cannot build the database in %s", qPrintable(folder));
        std::printf("built %d clients, %d patients, %d invoices in %.1f s\n", clients, patients,
                    clients, milliseconds(timer) / 1e3);
    }
    std::printf("--- %d clients, %d patients, %d invoices (%s)\n", clients, patients, clients,
                qPrintable(folder));
    const int runs = clients >= 1000000 ? 1 : 3;
    // The first rows: one block of the list's rows, the last of the query's order.
    listLine(QStringLiteral("client list"), "ListaA",
             QStringLiteral("SELECT * FROM Anagrafica order by cognome"),
             QStringLiteral("SELECT * FROM Anagrafica ORDER BY cognome DESC, Codice_cliente "
                            "DESC LIMIT 256"),
             clients, runs, [] { return Clients::listRows(); });
    listLine(QStringLiteral("patient list"), "ListaP", QStringLiteral("SELECT * FROM Animali "),
             QStringLiteral("SELECT * FROM Animali ORDER BY Codice_paziente DESC LIMIT 256"),
             patients, runs, [] { return Patients::listRows(); });
    // ListaS reads its columns by rowid; the shell reads the same columns.
    listLine(QStringLiteral("invoice list"), "ListaS",
             QStringLiteral("SELECT numerofattura, data_fattura, totale_complessivo, "
                            "stato_fattura, Codice_cliente, Importo_visita, Importo_vaccini, "
                            "Importo_chirurgia, Importo_prest_mediche, esami_di_laboratorio, "
                            "importo_terapia, iva_20, enpav_2 FROM Fatture ORDER BY rowid"),
             QStringLiteral("SELECT numerofattura, data_fattura, totale_complessivo, "
                            "stato_fattura, Codice_cliente, Importo_visita, Importo_vaccini, "
                            "Importo_chirurgia, Importo_prest_mediche, esami_di_laboratorio, "
                            "importo_terapia, iva_20, enpav_2 FROM Fatture ORDER BY rowid DESC "
                            "LIMIT 256"),
             invoices, runs, []() -> std::unique_ptr<ListRows> {
                 std::optional<Invoices::RegisterList> list = Invoices::registerList();
                 return list ? std::move(list->rows) : nullptr;
             });
    searchLine(QStringLiteral("patient search \"Èva\" (accented first letter)"),
               QStringLiteral("Èva"),
               QStringLiteral("SELECT * FROM Animali WHERE Nome = 'Èva' OR Nome = 'èva' ORDER "
                              "BY Codice_paziente"),
               3);
    searchLine(QStringLiteral("patient search \"LUNA\" (one patient in fifty)"),
               QStringLiteral("LUNA"),
               QStringLiteral("SELECT * FROM Animali WHERE Nome = 'LUNA' ORDER BY "
                              "Codice_paziente"),
               3);
    // Every invoice of the register was written on the same day.
    searchListLine(QStringLiteral("invoices of a day"), "Stampas2", "Text7",
                   QStringLiteral("12/03/26"),
                   QStringLiteral("SELECT numerofattura, data_fattura, totale_complessivo, "
                                  "Codice_cliente, anno_riferimento FROM Fatture WHERE "
                                  "data_fattura = '12/03/26' ORDER BY rowid DESC LIMIT 256"),
                   runs);
    saveLines();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    const QStringList arguments = QCoreApplication::arguments();
    QTemporaryDir temporary;
    QString root = temporary.path();
    const qsizetype keep = arguments.indexOf(QStringLiteral("-keep"));
    if (keep > 0 && keep + 1 < arguments.size())
        root = QDir(arguments.at(keep + 1)).absolutePath();
    QList<int> sizes = {10000, 100000};
    if (arguments.contains(QStringLiteral("-million")))
        sizes << 1000000;
    int unexpected = 0;
    Messages::setSink([&unexpected](const Message &message) {
        ++unexpected;
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(message.text));
    });
    std::printf("VmRSS at start: %.0f MB\n", residentMb());
    for (const int clients : sizes)
        measure(clients, QDir(root).filePath(QString::number(clients)));
    Messages::setSink({});
    QDir::setCurrent(QDir::rootPath());
    return unexpected == 0 ? 0 : 1;
}
