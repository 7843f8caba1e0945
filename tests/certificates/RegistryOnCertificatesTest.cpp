/*
 * Prints the same certificate twice, once with a marker typed as microchip number and once with
 * the number under test, and compares the two prints text by text. The first print is the
 * yardstick: the second must repeat its texts at the same heights and may only add the registry's
 * lines after them. Two animals are stored beforehand, one with registry data and one with a chip
 * alone, so that a match with data is told from a match without.
 */
#include "printing/Printing.h"
#include "support/Fixtures.h"
#include "support/PrintCheck.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// The texts a rabies certificate prints with that microchip number typed.
QList<RecordingPage::Text> printedWithChip(const QString &chip)
{
    // Stands ahead of the click on Command1, whose print it has to catch.
    Printing::Recorder recorder;
    QWidget *screen = Ui::open("CertRabbia");
    Ui::setText(screen, "Text1", chip);
    Ui::click(screen, "Command1");
    Ui::closeAll();
    // Anything but exactly one print gives an empty list.
    return recorder.count() == 1 ? recorder.last().texts : QList<RecordingPage::Text>();
}

} // namespace

// The registry's data of an animal the clinic knows, printed beside its microchip number.
class RegistryOnCertificatesTest : public QObject
{
    Q_OBJECT

private slots:
    void theRegistryStandsBesideTheChip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("added");
        // Dates are stored as 2026-03-02 and printed day first, 02/03/2026; the order here is the
        // order on the page.
        const QStringList registry{"Impianto microchip: 02/03/2026",
                                   "SINAC: Registrato il 05/03/2026", "Passaporto: IT123456789"};
        QTest::newRow("the animal's chip") << "380260000123456" << registry;
        QTest::newRow("typed with blanks") << "380 260 000 123 456" << registry;
        QTest::newRow("another chip") << "380260000999999" << QStringList();
        QTest::newRow("a chip without registry data") << "380260000555555" << QStringList();
        QTest::newRow("no chip's form") << "vText1" << QStringList();
    }
    void theRegistryStandsBesideTheChip()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, added);
        WorkFolder folder;
        MessageLog log;
        LetterheadFolder letterhead;
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        const qint64 known = Fixtures::patient("Fido", owner);
        TestDb::exec("UPDATE Animali SET Numero_microchip = '380260000123456', "
                     "data_impianto_microchip = '2026-03-02', data_registrazione_sinac = "
                     "'2026-03-05', stato_sinac = 'Registrato', numero_passaporto = 'IT123456789' "
                     "WHERE Codice_paziente = ?",
                     {known});
        const qint64 plain = Fixtures::patient("Birba", owner);
        TestDb::exec("UPDATE Animali SET Numero_microchip = '380260000555555' WHERE "
                     "Codice_paziente = ?",
                     {plain});
        // "vText1" is neither stored chip, and marks in the yardstick where the typed number is
        // printed.
        const QList<RecordingPage::Text> base = printedWithChip("vText1");
        const QList<RecordingPage::Text> printed = printedWithChip(typed);
        QCOMPARE(printed.size(), base.size() + added.size());
        // What the certificate always prints stays as it was.
        for (qsizetype k = 0; k < base.size(); ++k) {
            const bool chip = base[k].text == "vText1";
            QCOMPARE(printed[k].text, chip ? typed : base[k].text);
            QCOMPARE(printed[k].y, base[k].y);
        }
        for (qsizetype k = 0; k < added.size(); ++k) {
            const RecordingPage::Text &text = printed[base.size() + k];
            QCOMPARE(text.text, added[k]);
            QCOMPARE(text.x, 11.0);
            // The added lines stand 0.4 apart: 16.6, 17.0, 17.4.
            QCOMPARE(text.y, 16.6 + 0.4 * double(k));
            QCOMPARE(text.points, 8.0);
        }
        QCOMPARE(log.takeSummary(), QStringList());
    }
};

ZAMPALOG_TEST(RegistryOnCertificatesTest)
#include "RegistryOnCertificatesTest.moc"
