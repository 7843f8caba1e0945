// The animal's story: the history PDF of an animal with 200 record cards, next to a plain
// QPdfWriter loop writing the same texts on as many pages; and the story's screen of an animal
// with 500 weighings opened and painted, next to a bare window of the same size painting the
// same 500 points.
//
//   bench_story

#include "Timing.h"
#include "core/db/Database.h"
#include "core/stores/Patients.h"
#include "patients/PatientStory.h"
#include "patients/StoriaP.h"
#include "patients/WeightChart.h"
#include "printing/Page.h"
#include "printing/Printing.h"
#include "shell/Screens.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// These counts also go into the printed labels, so changing them keeps figure and label in step.
constexpr int Cards = 200;
constexpr int Weighings = 500;
// Each figure is the fastest of five runs, which leaves out runs slowed by other load on the
// machine.
constexpr int Runs = 5;

// Fills a database whose tables already exist: main opens and closes a Connection on the file
// first. The rows go in through SQLite directly, with three animals that main tells apart by code:
// 1 has the cards, 2 the 500 weighings, 3 has none.
bool build(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db,
                 "PRAGMA synchronous=OFF; BEGIN; INSERT INTO Anagrafica (cognome, nome) VALUES "
                 "('Rossi', 'Anna'); INSERT INTO Animali (Nome, Specie, Codice_cliente, Peso) "
                 "VALUES ('Fido', 'Cane', '1', '20'); INSERT INTO Animali (Nome, Codice_cliente) "
                 "VALUES ('Birba', '1'); INSERT INTO Animali (Nome, Codice_cliente) VALUES "
                 "('Nuvola', '1')",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *card = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO SchedaPaziente (Codice_cliente, NomePaziente, "
                       "codice_paziente, nome_medico, data, Anamnesi_recente, Anamnesi_remota, "
                       "temperatura, mucose, Piano_diagnostico, Terapia) VALUES ('1', 'Fido', "
                       "?1, 'Verdi', ?2, 'Zoppia anteriore destra da tre giorni, peggiorata dopo "
                       "una corsa nel parco', 'Vaccinato regolarmente, nessun intervento', "
                       "'38,5', 'rosee', 'Radiografia della spalla e del gomito, esami del "
                       "sangue', 'Riposo per dieci giorni, antinfiammatorio due volte al "
                       "giorno dopo il pasto')",
                       -1, &card, nullptr);
    // Cards are nine days apart, in the two-digit-year form: the first is 01/01/20, the last (i =
    // 199, 1791 days on) 26/11/24.
    for (int i = 0; i < Cards; ++i) {
        sqlite3_bind_text(card, 1, "1", -1, SQLITE_STATIC);
        const QByteArray day =
            QDate(2020, 1, 1).addDays(qint64(i) * 9).toString("dd/MM/yy").toUtf8();
        // SQLite takes its own copy, since the byte array ends with this turn of the loop while
        // the binding outlasts it. The literal above needs no copy.
        sqlite3_bind_text(card, 2, day.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(card);
        // Reset readies the statement for the next step and leaves its bindings in place until
        // they are bound again.
        sqlite3_reset(card);
    }
    // Statements are finalized before the close at the end, because sqlite3_close refuses a
    // connection that still has some.
    sqlite3_finalize(card);
    sqlite3_stmt *weight = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Pesi (codice_paziente, data, peso, registrato_da) VALUES "
                       "(?1, ?2, ?3, 'verdi')",
                       -1, &weight, nullptr);
    for (int i = 0; i < Weighings; ++i) {
        for (const int patient : {1, 2}) {
            if (patient == 1 && i >= 20)
                continue; // the first animal's history has a few weighings, the second 500
            sqlite3_bind_int(weight, 1, patient);
            // One weighing a week, from 2015-01-01 to 2024-07-25 for the 500th, in ISO form,
            // unlike the dates of the cards.
            const QByteArray day =
                QDate(2015, 1, 1).addDays(qint64(i) * 7).toString(Qt::ISODate).toUtf8();
            sqlite3_bind_text(weight, 2, day.constData(), -1, SQLITE_TRANSIENT);
            // A sawtooth from 15.00 to 24.00: i = 36 gives 24.00, i = 37 starts again at 15.00.
            // The line drawn thus keeps rising and falling instead of lying flat.
            sqlite3_bind_double(weight, 3, 15.0 + (i % 37) * 0.25);
            sqlite3_step(weight);
            sqlite3_reset(weight);
        }
    }
    sqlite3_finalize(weight);
    return Bench::commitAndClose(db);
}

template <typename Work> double best(Work work)
{
    return Bench::best(Runs, work);
}

using Bench::line;

// The same texts on as many pages, written straight with QPdfWriter and a QPainter.
void plainPdf(const QString &path, const QList<QList<Layout::Row>> &pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 1200 dots per inch a centimetre is about 472.4 units, so a row at x = 2 is drawn at about
    // 945. Resolution and page size are set before the painter starts, so that the first page has
    // them too.
    writer.setResolution(1200);
    QPainter painter(&writer);
    const double perCm = 1200 / 2.54;
    for (qsizetype k = 0; k < pages.size(); ++k) {
        // The writer opens on its first page; a new page is asked for from the second on, or the
        // file would start with a blank one.
        if (k > 0)
            writer.newPage();
        for (const Layout::Row &row : pages[k]) {
            // Rows of other kinds are skipped, so the anchor's cost is that of the texts.
            if (row.content != Layout::Content::Text)
                continue;
            Page::Style style = Layout::styleOf(row.size, row.style);
            painter.setFont(Page::font(style));
            // Rows are placed by their top, while drawText wants the baseline, hence the ascent.
            // The metrics are those of the font just set, so setFont has to come first.
            painter.drawText(QPointF(row.x * perCm, row.y * perCm + painter.fontMetrics().ascent()),
                             row.text);
        }
    }
}

// A bare window of the screen's size that paints the 500 points as the chart does.
class BareChart : public QWidget
{
public:
    // The points are already in widget pixels: the window must have the size they were computed
    // for, as nothing is scaled while painting.
    explicit BareChart(QList<QPointF> points) : m_points(std::move(points)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawPolyline(m_points.constData(), int(m_points.size()));
    }

private:
    QList<QPointF> m_points;
};

} // namespace

int main(int argc, char *argv[])
{
    // The platform is read when QApplication is built, so it is chosen before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    {
        // This connection ends with the block, before build opens the same file on its own.
        const Connection create; // the tables
    }
    if (!build(folder.filePath(DatabaseFileName))) {
        std::fprintf(stderr, "cannot build the database\n");
        return 1;
    }
    // Counts the messages no measure should cause; one is enough to make the exit status 1. The
    // sink holds a reference to this local, so it is taken away before main returns.
    int unexpected = 0;
    Messages::setSink([&unexpected](const Message &message) {
        // The notice of each PDF written is expected; anything else is not.
        if (message.kind != Message::Notice || !message.text.contains(QLatin1String(".pdf"))) {
            ++unexpected;
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(message.text));
        }
    });
    Printing::setDestination(Printing::Destination::PdfFiles);

    const Connection db;
    const Patient fido = *Patients::byCode(db, 1);
    // Laid out once, outside the clock: the anchor gets its pages ready and is charged for drawing
    // and writing alone.
    const QList<QList<Layout::Row>> pages = PatientStory::historyPages(db, fido);
    const double history = best([&] { PatientStory::printHistory(db, fido); });
    const double plain = best([&] { plainPdf(folder.filePath("plain.pdf"), pages); });
    char name[80];
    std::snprintf(name, sizeof name, "history PDF, %d cards, %lld pages", Cards,
                  static_cast<long long>(pages.size()));
    line(name, history, "QPdfWriter", plain);

    // Grabbing renders the screen at once, without an event loop. For the same reason a deletion
    // left pending by the closing is delivered by hand, or closed screens could pile up from run
    // to run.
    const auto openAndPaint = [](qint64 patient) {
        auto *screen = qobject_cast<StoriaP *>(Screens::open(QStringLiteral("StoriaP")));
        screen->showPatient(patient);
        screen->grab();
        screen->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const double story = best([&] { openAndPaint(2); });
    // The anchor is the same screen on the animal without weighings, so the ratio shows what the
    // 500 weights add.
    const double empty = best([&] { openAndPaint(3); });
    std::snprintf(name, sizeof name, "patient's story, %d weights, opened and painted", Weighings);
    line(name, story, "no weights", empty);

    // The chart alone, next to a bare window drawing the same polyline at the same size.
    WeightChart chart(QStringLiteral("Picture1"));
    chart.setWeights(Weights::ofPatient(db, 2));
    // The size is set before the points are computed, as they are fitted to the chart's rectangle;
    // the bare window then takes the same size.
    chart.resize(900, 300);
    const QList<QPointF> points = WeightChart::points(chart.weights(), QRectF(chart.rect()));
    BareChart bareChart(points);
    bareChart.resize(chart.size());
    const double drawn = best([&] { chart.grab(); });
    const double bare = best([&] { bareChart.grab(); });
    std::snprintf(name, sizeof name, "weight chart, %d points, painted", Weighings);
    line(name, drawn, "bare polyline", bare);
    Messages::setSink({});
    // Leaves the temporary folder before it is removed, since some systems refuse to delete a
    // current folder.
    QDir::setCurrent(QDir::rootPath());
    return unexpected == 0 ? 0 : 1;
}
