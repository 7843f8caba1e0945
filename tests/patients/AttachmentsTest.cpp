/*
 * Attaches files to an animal through the StoriaP screen, by a direct call or by a drop, then
 * compares the messages, the list on the screen and the rows of the Allegati table with the files
 * on disk. The helpers write their files into the current folder, so a test makes its WorkFolder
 * before calling them. Where a patient is needed, it must exist before storyOf searches for it.
 * The date is fixed around each test, which makes the dates in the list predictable.
 */
#include "core/stores/Attachments.h"
#include "clients/RegisterFixtures.h"
#include "patients/StoriaP.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QUrl>

#include <optional>

using namespace Register;

namespace {

// Opens the screen and searches for the patient by code. The search is what gives the screen its
// patient: without it attachFiles refuses, as the last test shows.
StoriaP *storyOf(qint64 patient)
{
    auto *screen = qobject_cast<StoriaP *>(Ui::open("StoriaP"));
    Ui::setText(screen, "Text1", QString::number(patient));
    Ui::click(screen, "Command1");
    return screen;
}

// Writes a file and returns its full path. A failure ends the run with qFatal, because QVERIFY
// returns without a value and so cannot be used in a function that returns one.
QString written(const QString &name, const QByteArray &bytes)
{
    QFile file(QDir::current().filePath(name));
    // The count of bytes is compared too, so a partly written file, for example on a full disk, is
    // not taken for a good one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return file.fileName();
}

// Makes a plain picture of a known size; the suffix of the name decides the format it is saved in.
QString picture(const QString &name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    const QString path = QDir::current().filePath(name);
    if (!image.save(path))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

ResultList *files(QWidget *screen)
{
    return screen->findChild<ResultList *>("ListView3");
}

} // namespace

// Files attached to an animal: kept whole in the database, pictures with a thumbnail.
class AttachmentsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_day.emplace(QDate(2026, 6, 15)); }
    // Runs after each test, also after a failed one. The screens are closed while the fixed day
    // still holds.
    void cleanup()
    {
        Ui::closeAll();
        m_day.reset();
    }

    void picturesAndOtherFilesAreKept()
    {
        WorkFolder folder;
        MessageLog log;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        // The record is put straight into the table before the screen searches, so that it can be
        // chosen in Combo2 below.
        TestDb::exec("INSERT INTO SchedaPaziente (codice_paziente, NomePaziente, data) VALUES "
                     "(?, 'Fido', '14/06/26')",
                     {QString::number(patient)});
        const QString png = picture("lastra.png", QSize(400, 300));
        const QByteArray pdfBytes("%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");
        const QString pdf = written("esami del sangue.pdf", pdfBytes);
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end. The 24 bytes are three control bytes, twenty characters and the closing zero
        // of the literal.
        const QByteArray other("\x00\x01\x02 dati di un ecografo", 24);
        const QString raw = written("ecografia.dat", other);
        StoriaP *screen = storyOf(patient);
        Ui::choose(screen, "Combo2", "Scheda n. 1 del 14/06/26");
        QCOMPARE(screen->attachFiles({png, pdf, raw}), 3);
        // One confirmation for the whole call, not one for each of the three files.
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});

        // The newest first, as every list of the program.
        ResultList *list = files(screen);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->text(0, 0), QString("ecografia.dat"));
        QCOMPARE(list->text(1, 0), QString("esami del sangue.pdf"));
        QCOMPARE(list->text(1, 1), QString("application/pdf"));
        QCOMPARE(list->text(2, 1), QString("image/png"));
        QVERIFY(list->text(2, 3).startsWith("15/06/2026 "));

        // Ordered by code, the rows come in the order of attaching, the reverse of the list:
        // rows[0] is the picture, which stands in row 2 on the screen.
        const QList<QVariantMap> rows = TestDb::rows("SELECT * FROM Allegati ORDER BY codice");
        QCOMPARE(rows[0]["contenuto"].toByteArray(), fileContent(png));
        QCOMPARE(rows[1]["contenuto"].toByteArray(), pdfBytes);
        QCOMPARE(rows[2]["contenuto"].toByteArray(), other);
        QCOMPARE(rows[1]["dimensione"].toLongLong(), qint64(pdfBytes.size()));
        QCOMPARE(rows[0]["numeroscheda"].toLongLong(), qint64(1));
        QVERIFY(!rows[0]["anteprima"].toByteArray().isEmpty());
        // A file that is no picture has NULL here, not an empty value.
        QVERIFY(rows[1]["anteprima"].isNull());

        // The picture's thumbnail, and the picture large.
        list->selectRow(2);
        const QPixmap thumbnail = screen->findChild<QLabel *>("Picture2")->pixmap();
        // The proportions are kept: 400 / 160 is 2.5, and 300 / 2.5 is 120.
        QCOMPARE(thumbnail.size(), QSize(160, 120));
        QWidget *large = screen->openAttachment();
        QVERIFY(large);
        QCOMPARE(large->findChild<QLabel *>("Picture3")->pixmap().size(), QSize(400, 300));
        large->close();
    }

    void aFileOver50MegabytesIsRefused()
    {
        WorkFolder folder;
        MessageLog log;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        QFile big(QDir::current().filePath("tac.zip"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Sets the size without writing the content, so the test needs no 60 MB in memory.
        QVERIFY(big.resize(qint64(60) * 1024 * 1024));
        big.close();
        const QString edge = written("limite.bin", QByteArray());
        // Made empty first and then stretched to exactly the limit, to test the last size that is
        // accepted.
        QVERIFY(QFile::resize(edge, Attachments::MostBytes));
        StoriaP *screen = storyOf(patient);
        QCOMPARE(screen->attachFiles({big.fileName()}), 0);
        // The message counts a megabyte as 1024 * 1024 bytes, so the file shows as 60,0; counted
        // in millions of bytes it would be 62,9.
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Il file \"tac.zip\" è di 60,0 MB: si "
                                                "possono allegare file fino a 50 MB. Non è stato "
                                                "allegato."});
        QCOMPARE(count("Allegati"), 0);
        // Fifty megabytes exactly are taken.
        QCOMPARE(screen->attachFiles({edge}), 1);
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        // A single row is expected: the refused file left none, as checked above.
        QCOMPARE(TestDb::scalar("SELECT dimensione FROM Allegati").toLongLong(),
                 Attachments::MostBytes);
    }

    void filesDroppedOnTheScreenAreAttached()
    {
        WorkFolder folder;
        MessageLog log;
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        const QString path = written("referto.txt", "Emocromo nella norma");
        StoriaP *screen = storyOf(patient);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The events are made by hand and sent straight to the screen, without a real mouse. They
        // only point to the data, which must therefore outlive them both.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(screen, &enter);
        // In a real drag, a widget that does not accept the entry never receives the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(screen, &drop);
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(files(screen)->text(0, 0), QString("referto.txt"));
    }

    void anAttachmentNeedsAPatient()
    {
        WorkFolder folder;
        MessageLog log;
        const QString path = written("referto.txt", "Emocromo");
        // Opened without storyOf, so no patient has been searched when the file is attached.
        auto *screen = qobject_cast<StoriaP *>(Ui::open("StoriaP"));
        QCOMPARE(screen->attachFiles({path}), 0);
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Ricercare il Paziente"});
        QCOMPARE(count("Allegati"), 0);
    }

private:
    static QByteArray fileContent(const QString &path)
    {
        QFile file(path);
        // An unreadable file gives an empty array, which then differs from the stored content and
        // fails the comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Optional, so that init can create it and cleanup can end it for each test, while the test
    // object itself lives through all of them.
    std::optional<FixedDay> m_day;
};

ZAMPALOG_TEST(AttachmentsTest)
#include "AttachmentsTest.moc"
