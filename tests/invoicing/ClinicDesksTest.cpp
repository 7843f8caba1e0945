#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "core/tax/ElectronicInvoice.h"
#include "core/tax/StudioData.h"
#include "invoicing/InvoicePrint.h"
#include "printing/Letterhead.h"
#include "printing/Printing.h"
#include "support/Fixtures.h"
#include "support/OldDesk.h"
#include "support/TestMain.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a desk makes of the clinic's invoices.
struct DeskWork
{
    QStringList shown;   // the figures the entry screen worked out
    QStringList stored;  // the invoice row it wrote, less its number
    QStringList printed; // every text of the printed invoice 1, with its place
    QByteArray file;     // the electronic invoice 1
    QStringList refusals;
};

QStringList storedRow(qint64 number)
{
    const QList<QVariantMap> rows =
        TestDb::rows("SELECT * FROM Fatture WHERE numerofattura = ?", {number});
    QStringList values;
    if (rows.size() != 1)
        return values;
    for (auto it = rows[0].begin(); it != rows[0].end(); ++it)
        if (it.key().toLower() != "numerofattura" && it.key().toLower() != "rowid")
            values << it.key().toLower() + "=" + it.value().toString();
    values.sort();
    return values;
}

} // namespace

// Two desks of one clinic, each with the settings file it had before the clinic's data moved to
// the database (different regimes, different studios), compute, store, print and e-invoice one
// invoice the same way, on the file or on a server.
class ClinicDesksTest : public QObject
{
    Q_OBJECT

private slots:
    void twoDesksIssueOneInvoiceAlike()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 12, 13));
        MessageLog log;
        // No letterhead file: the letterhead is made from the studio's data.
        QTemporaryDir letterheads;
        Letterhead::setFolder(letterheads.path());
        const auto reset = qScopeGuard([] {
            Letterhead::setFolder(QString());
            Settings::useFile(QString());
        });
        const QString deskA = folder.filePath("scrivania-a.ini");
        const QString deskB = folder.filePath("scrivania-b.ini");
        OldDesk().write(deskA);
        OldDesk other;
        other.surname = "Rossi";
        other.regime = "RF01";
        other.stampCharged = "no";
        other.write(deskB);
        Fixtures::client("Canile Sereno S.r.l.", "",
                         {{"tipo_persona", "Giuridica"},
                          {"partita_iva", "09876543217"},
                          {"codice_fiscale", "09876543217"},
                          {"indirizzo", "Via Tuscolana 5"},
                          {"cap", "00181"},
                          {"citta", "Roma"},
                          {"provincia", "RM"}});

        QList<DeskWork> desks;
        for (const QString &desk : {deskA, deskB}) {
            Settings::useFile(desk);
            DeskWork work;
            QWidget *entry = Ui::open("InserimentoSG");
            Ui::setText(entry, "Text1", "100");
            Ui::setText(entry, "Text7", "Canile Sereno S.r.l.");
            Ui::click(entry, "Command3");
            for (const char *box :
                 {"Text11", "Text14", "Text5", "Text6", "Text17", "Text15", "Text16"})
                work.shown << Ui::text(entry, box);
            Ui::click(entry, "Command1");
            const qint64 number = desks.size() + 1;
            QCOMPARE(log.takeSummary(),
                     QStringList{QString("Confirmation:CONFERMA:Inserimento effettuato: fattura "
                                         "N° %1/2026")
                                     .arg(number)});
            work.stored = storedRow(number);

            const Connection db;
            const std::optional<Invoice> invoice = Invoices::fetch(db, 1, 2026);
            QVERIFY(invoice);
            Printing::Recorder recorder;
            QVERIFY(InvoicePrint::print(*invoice,
                                        {"Canile Sereno S.r.l.", "", "Via Tuscolana 5", "Roma",
                                         "09876543217", "09876543217"},
                                        InvoicePrint::ByClientLabel));
            QCOMPARE(recorder.count(), 1);
            for (const RecordingPage::Text &text : recorder.last().texts)
                work.printed << QString("%1,%2 %3").arg(text.x).arg(text.y).arg(text.text);
            const std::optional<ElectronicInvoice::Subject> subject =
                ElectronicInvoice::find(db, 1, 2026);
            QVERIFY(subject);
            const StudioData studio = Studio::load();
            work.refusals = ElectronicInvoice::refusals(*subject, studio);
            work.file = ElectronicInvoice::document(*subject, studio, "00001");
            desks << work;
        }
        QCOMPARE(log.takeSummary(), QStringList());

        // The first desk's data became the clinic's: the flat-rate regime, the stamp charged.
        const DeskWork &first = desks[0];
        const DeskWork &second = desks[1];
        QCOMPARE(first.shown.value(4), QString("2,00 (a carico del cliente)"));
        QVERIFY(first.stored.contains("regime_fiscale=RF19"));
        QVERIFY(first.printed.join('\n').contains("Bianchi"));
        QVERIFY(!first.printed.join('\n').contains("Rossi"));
        QCOMPARE(first.refusals, QStringList());
        QVERIFY(first.file.contains("<RegimeFiscale>RF19</RegimeFiscale>"));
        QVERIFY(first.file.contains("<Cognome>Bianchi</Cognome>"));

        // The second desk, whatever its settings file held, issues the same invoice.
        QCOMPARE(second.shown, first.shown);
        QCOMPARE(second.stored, first.stored);
        QCOMPARE(second.printed, first.printed);
        QCOMPARE(second.refusals, first.refusals);
        QCOMPARE(second.file, first.file);
        // Neither file keeps the clinic's data any longer.
        QCOMPARE(keysOf(deskA), OldDesk::deskOwnKeys());
        QCOMPARE(keysOf(deskB), OldDesk::deskOwnKeys());
    }
};

ZAMPALOG_TEST(ClinicDesksTest)
#include "ClinicDesksTest.moc"
