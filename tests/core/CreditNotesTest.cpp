/*
 * Checks credit notes against a database: each test of CreditNotesTest makes a WorkFolder, stores
 * invoices with addInvoice(), credits them through CreditNotes::store() and reads the result back
 * with the store's own queries or plain SQL. A refused note comes back as number 0 with a text in
 * Stored, and the MessageLog compared at the end shows that no message went out beside it. The day
 * is held fixed, since store() compares a note's date with today. The last test starts this same
 * program twice as CreditNoteDesk, so that two processes number notes in one table.
 */
#include "core/stores/CreditNotes.h"
#include "core/db/Database.h"
#include "core/stores/FlatRate.h"
#include "core/stores/Invoices.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <array>
#include <memory>

namespace {

// Two desks with 40 notes of one cent each make 80 notes and 0.80 of the visit, far below the 100
// invoiced, so no note is refused for lack of credit. The desk counts its notes by this constant
// and the parent checks the total by it.
constexpr int PerDesk = 40;

// An issued invoice of 2026: visit 100 and surgery 22 (S 122) for client 1, at 20% or in the
// flat-rate regime, for a private person or a company.
qint64 addInvoice(bool flat = false, bool legal = false, bool stampCharged = true)
{
    Invoice invoice;
    invoice.year = 2026;
    invoice.visit = 100;
    invoice.vaccines = 0;
    invoice.surgery = 22;
    // Has to stay the sum of the fees above, 100 + 0 + 22: the totals are worked out from it,
    // while credit notes are measured against the fees one by one.
    const double sum = 122;
    // stampCharged reaches only FlatRate::amounts(); at 20% the flag has no effect.
    const Amounts amounts = flat    ? FlatRate::amounts(sum, legal, stampCharged)
                            : legal ? Invoices::legalPerson(sum, 20)
                                    : Invoices::privatePerson(sum, 20);
    invoice.taxable = amounts.taxable;
    invoice.enpav = amounts.enpav;
    invoice.vat = amounts.vat;
    invoice.withholding = amounts.withholding;
    invoice.invoiceTotal = amounts.invoiceTotal;
    invoice.total = amounts.total;
    invoice.regime = amounts.regime;
    invoice.stamp = amounts.stamp;
    invoice.stampCharged = amounts.stampCharged;
    invoice.date = "02/03/26";
    invoice.clientCode = "1";
    invoice.paymentType = "Contanti";
    const Connection db;
    // Returns the invoice's number, 1 for the first and 2 for the next; the tests compare it
    // before they credit the invoice under that number.
    return Invoices::store(db, invoice);
}

// Fees holds six amounts by position: the visit at 0 and the surgery at 2, the places read back
// from credited() as [0] and [2]. The other four stay at zero in every test.
CreditNotes::Fees fees(double visit, double surgery)
{
    return {visit, 0, surgery, 0, 0, 0};
}

} // namespace

// One desk of CreditNotesTest, run in a process of its own: credits one cent of invoice 1/2026
// PerDesk times.
class CreditNoteDesk : public QObject
{
    Q_OBJECT

private slots:
    // Makes no WorkFolder and no invoice: invoice 1/2026 must already be in the database that the
    // starting test prepared, or the first store() is refused. A failed check ends the loop and
    // fails this process, which the parent sees in the exit code.
    void creditMany()
    {
        // A note is never dated after today: a day after every date the notes carry.
        const FixedDay day(QDate(2027, 6, 30));
        // Open through all 40 notes, so that both desks can hold a connection at once and store()
        // has to keep their numbers apart.
        const Connection db;
        QVERIFY(db.isOpen());
        for (int i = 0; i < PerDesk; ++i) {
            const CreditNotes::Stored stored =
                CreditNotes::store(db, 2026, 1, 2026, fees(0.01, 0), "14/12/26", "desk");
            QVERIFY2(stored.number > 0, qPrintable(stored.refusal));
        }
    }
};

// Credit notes: their numbering, what may be credited, the amounts at the invoice's rate and
// regime.
class CreditNotesTest : public QObject
{
    Q_OBJECT

private slots:
    // A note is never dated after today: a day after every date the notes carry.
    void init() { m_day = std::make_unique<FixedDay>(QDate(2027, 6, 30)); }
    // Qt Test calls this after each row, even when a failed check has left the test early, so the
    // fixed day does not outlive its row.
    void cleanup() { m_day.reset(); }

    void numbersRunPerYearAndLinkTheInvoice()
    {
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(addInvoice(), 1);
        const Connection db;
        // store() takes the note's year, then the invoice's number and year. The numbering follows
        // the first of these: the notes of 2026 get 1 and 2, the one of 2027 gets 1 again, though
        // all three credit invoice 1/2026.
        const auto first = CreditNotes::store(db, 2026, 1, 2026, fees(10, 0), "10/03/26", "Sconto");
        const auto second = CreditNotes::store(db, 2026, 1, 2026, fees(0, 5), "11/03/26", "Errore");
        const auto next = CreditNotes::store(db, 2027, 1, 2026, fees(1, 0), "02/01/27", "Reso");
        QCOMPARE(first.number, 1);
        QCOMPARE(second.number, 2);
        QCOMPARE(next.number, 1);
        const std::optional<CreditNote> note = CreditNotes::fetch(db, 2, 2026);
        QVERIFY(note);
        QCOMPARE(note->invoiceNumber, 1);
        QCOMPARE(note->invoiceYear, 2026);
        QCOMPARE(note->invoiceDate, QString("02/03/26"));
        QCOMPARE(note->reason, QString("Errore"));
        QCOMPARE(note->figures.date, QString("11/03/26"));
        QCOMPARE(note->figures.surgery.value_or(-1), 5.0);
        QCOMPARE(note->figures.clientCode, QString("1"));
        QCOMPARE(CreditNotes::title(*note), QString("NOTA DI CREDITO N° 2/2026"));
        QCOMPARE(CreditNotes::ofYear(db, 2026).size(), 2);
        QCOMPARE(CreditNotes::ofInvoice(db, 1, 2026).size(), 3);
        // credited() goes by invoice, not by the note's year: the visit is 10 from 2026 plus 1
        // from 2027, so 11. It takes the year before the number, the reverse of fetch() and
        // ofInvoice().
        const std::optional<CreditNotes::Fees> credited = CreditNotes::credited(db, 2026, 1);
        QVERIFY(credited);
        QCOMPARE((*credited)[0], 11.0);
        QCOMPARE((*credited)[2], 5.0);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Never more than invoiced and not yet credited, fee by fee; nothing on a cancelled invoice.
    void creditBeyondTheInvoiceIsRefused()
    {
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(addInvoice(), 1);
        const Connection db;
        auto refused = CreditNotes::store(db, 2026, 1, 2026, fees(100.01, 0), "10/03/26", "x");
        QCOMPARE(refused.number, 0);
        QCOMPARE(refused.refusal, QString("Importo Visita: si possono stornare al massimo 100 "
                                          "(fatturati 100, già stornati 0)"));
        QCOMPARE(CreditNotes::store(db, 2026, 1, 2026, fees(60, 22), "10/03/26", "x").number, 1);
        // After 60 of the visit, 100 - 60 = 40 are left, so 40.01 is a cent too much. The
        // surgery's 22 are used up, so even 0.01 of it is refused while the visit still has
        // credit: one fee cannot borrow from another.
        refused = CreditNotes::store(db, 2026, 1, 2026, fees(40.01, 0), "10/03/26", "x");
        QCOMPARE(refused.refusal, QString("Importo Visita: si possono stornare al massimo 40 "
                                          "(fatturati 100, già stornati 60)"));
        refused = CreditNotes::store(db, 2026, 1, 2026, fees(0, 0.01), "10/03/26", "x");
        QVERIFY(refused.refusal.startsWith("Importo Chirurgia"));
        refused = CreditNotes::store(db, 2026, 1, 2026, fees(-1, 0), "10/03/26", "x");
        QVERIFY(refused.refusal.contains("negativo"));
        refused = CreditNotes::store(db, 2026, 1, 2026, fees(0, 0), "10/03/26", "x");
        QCOMPARE(refused.refusal, QString("Indicare almeno un importo da stornare"));
        refused = CreditNotes::store(db, 2026, 9, 2026, fees(1, 0), "10/03/26", "x");
        QCOMPARE(refused.refusal, QString("Nessuna fattura numero 9 dell'anno 2026"));
        // Exactly what is left is accepted, and as number 2: the refusals since note 1 used up no
        // number.
        QCOMPARE(CreditNotes::store(db, 2026, 1, 2026, fees(40, 0), "10/03/26", "x").number, 2);
        // Invoices::cancel() goes through although two notes credit this invoice; the rule against
        // that is kept by CreditNotes::voidInvoice(). The cancelled invoice keeps its number, so
        // the next one is 2.
        QVERIFY(Invoices::cancel(db, 1, 2026));
        QCOMPARE(addInvoice(), 2);
        QVERIFY(Invoices::cancel(db, 2, 2026));
        refused = CreditNotes::store(db, 2026, 2, 2026, fees(1, 0), "10/03/26", "x");
        QCOMPARE(refused.refusal,
                 QString("La fattura 2/2026 è annullata: non si emette una nota di credito"));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM NoteDiCredito").toInt(), 2);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A note's date is a real day, not before its invoice's (02/03/26), not after today; it is
    // kept in the stored form.
    void dateIsChecked_data()
    {
        // An empty refusal marks a row whose note is accepted; kept is then the date read back
        // from the table.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("kept");
        QTest::newRow("no such day")
            << "31/02/26"
            << "Data Nota non valida (\"31/02/26\"): scrivere una data come 15/03/26"
            << "";
        QTest::newRow("a word") << "domani"
                                << "Data Nota non valida (\"domani\"): scrivere una data come "
                                   "15/03/26"
                                << "";
        QTest::newRow("before the invoice")
            << "01/03/26"
            << "La nota di credito non può essere del 01/03/26, prima della fattura 1/2026 del "
               "02/03/26"
            << "";
        QTest::newRow("tomorrow") << "16/03/26"
                                  << "La nota di credito non può essere del 16/03/26, dopo oggi "
                                     "(15/03/26)"
                                  << "";
        // Both ends of the period are accepted, the invoice's own day and today, while the days
        // just outside, 01/03/26 and 16/03/26, are refused in the rows above.
        QTest::newRow("the invoice's day") << "02/03/26"
                                           << ""
                                           << "02/03/26";
        QTest::newRow("today, four digits") << "15/03/2026"
                                            << ""
                                            << "15/03/26";
    }
    void dateIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, kept);
        WorkFolder folder;
        MessageLog log;
        // Takes the place of the day set by init(): seen from June 2027, 16/03/26 would be in the
        // past and the "tomorrow" row would not be refused.
        const FixedDay day(QDate(2026, 3, 15));
        QCOMPARE(addInvoice(), 1);
        const Connection db;
        const CreditNotes::Stored stored =
            CreditNotes::store(db, 2026, 1, 2026, fees(10, 0), typed, "x");
        QCOMPARE(stored.refusal, refusal);
        QCOMPARE(stored.number, refusal.isEmpty() ? 1 : 0);
        if (!kept.isEmpty())
            QCOMPARE(CreditNotes::fetch(db, 1, 2026)->figures.date, kept);
        // isEmpty() counts as 1 or 0 here: one row for an accepted note, none for a refused one.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM NoteDiCredito").toInt(), refusal.isEmpty());
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The stamp duty the client paid is given back once, by the note that completes the credit;
    // a note above the threshold owes its own, borne by the studio.
    void stampDutyIsGivenBackOnce_data()
    {
        QTest::addColumn<QList<double>>("visits"); // the visit credited by each note (of 100)
        QTest::addColumn<QList<double>>("totals");
        QTest::addColumn<QList<bool>>("ownStamp");
        // The last note adds the surgery's 22 and the stamp's 2: 100 + 22 + 2 = 124 in one note,
        // 50 + 22 + 2 = 74 after a first note of 50, 10 + 22 + 2 = 34 after one of 90.
        QTest::newRow("whole") << QList<double>{100} << QList<double>{124} << QList<bool>{true};
        QTest::newRow("halves") << QList<double>{50, 50} << QList<double>{50, 74}
                                << QList<bool>{false, true};
        // The note of 90 carries a stamp and still totals 90, not 92, because a stamp borne by the
        // studio stays out of the total.
        QTest::newRow("most, then the rest")
            << QList<double>{90, 10} << QList<double>{90, 34} << QList<bool>{true, false};
    }
    void stampDutyIsGivenBackOnce()
    {
        QFETCH(QList<double>, visits);
        QFETCH(QList<double>, totals);
        QFETCH(QList<bool>, ownStamp);
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(addInvoice(true, false, true), 1); // 122 + 2 = 124 paid
        const Connection db;
        double given = 0;
        for (qsizetype i = 0; i < visits.size(); ++i) {
            // Keeping the surgery for the last note leaves the invoice open until then, so that
            // only this note completes the credit.
            const double surgery = i + 1 == visits.size() ? 22 : 0;
            QCOMPARE(
                CreditNotes::store(db, 2026, 1, 2026, fees(visits[i], surgery), "10/03/26", "x")
                    .number,
                i + 1);
            const Invoice f = CreditNotes::fetch(db, i + 1, 2026)->figures;
            QCOMPARE(f.total.value_or(-1), totals[i]);
            const bool last = i + 1 == visits.size();
            QCOMPARE(FlatRate::chargedStampCents(f), last ? 200 : 0);
            // The last note has a stamp in every row, since it gives back the client's; before it,
            // the field is set only where ownStamp says so.
            QCOMPARE(f.stamp.has_value(), ownStamp[i] || last);
            given += f.total.value_or(0);
        }
        QCOMPARE(given, 124.0);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // An invoice is voided only while no note credits it.
    void creditedInvoiceIsNotVoided()
    {
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(addInvoice(), 1);
        QCOMPARE(addInvoice(), 2);
        const Connection db;
        QCOMPARE(CreditNotes::store(db, 2026, 1, 2026, fees(10, 0), "10/03/26", "x").number, 1);
        // Starts as true so that the check below shows voidInvoice() clearing it. A refusal is not
        // a failure: it leaves failed at false and explains itself in the refusal text.
        bool failed = true;
        CreditNotes::Voided voided = CreditNotes::voidInvoice(db, 1, 2026, &failed);
        QVERIFY(!failed);
        QVERIFY(!voided.done);
        QCOMPARE(voided.refusal, QString("La fattura N° 1/2026 non si può annullare: la storna la "
                                         "nota di credito N° 1/2026. Per stornare quello che resta "
                                         "emettere un'altra nota di credito."));
        QCOMPARE(Invoices::fetch(db, 1, 2026)->state, Invoices::Issued);
        voided = CreditNotes::voidInvoice(db, 2, 2026, &failed);
        QVERIFY(!failed);
        QVERIFY(voided.done);
        QCOMPARE(voided.refusal, QString());
        QCOMPARE(Invoices::fetch(db, 2, 2026)->state, Invoices::Cancelled);
        // An invoice that does not exist gives neither done nor failed, so a caller has to look at
        // done as well.
        voided = CreditNotes::voidInvoice(db, 9, 2026, &failed);
        QVERIFY(!failed);
        QVERIFY(!voided.done);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A note is worked out as its invoice was: a whole credit gives back the invoice's figures.
    void amountsFollowTheInvoice_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("legal");
        QTest::addColumn<bool>("charged");
        QTest::newRow("20%, private") << false << false << false;
        QTest::newRow("20%, company") << false << true << false;
        QTest::newRow("flat rate, stamp charged") << true << false << true;
        QTest::newRow("flat rate, company, stamp borne") << true << true << false;
    }
    void amountsFollowTheInvoice()
    {
        QFETCH(bool, flat);
        QFETCH(bool, legal);
        QFETCH(bool, charged);
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(addInvoice(flat, legal, charged), 1);
        const Connection db;
        QCOMPARE(CreditNotes::store(db, 2026, 1, 2026, fees(100, 22), "10/03/26", "x").number, 1);
        const std::optional<Invoice> invoice = Invoices::fetch(db, 1, 2026);
        const std::optional<CreditNote> note = CreditNotes::fetch(db, 1, 2026);
        QVERIFY(invoice && note);
        const Invoice &f = note->figures;
        QCOMPARE(f.taxable, invoice->taxable);
        QCOMPARE(f.enpav, invoice->enpav);
        QCOMPARE(f.vat, invoice->vat);
        QCOMPARE(f.withholding, invoice->withholding);
        QCOMPARE(f.total, invoice->total);
        QCOMPARE(f.regime, invoice->regime);
        QCOMPARE(f.stamp, invoice->stamp);
        QCOMPARE(f.stampCharged, invoice->stampCharged);
        // A part: 51 in the flat-rate regime is below the stamp duty's threshold.
        QCOMPARE(CreditNotes::figures(*invoice, fees(0, 0)).total.value_or(-1), 0.0);
        // figures() needs no connection and accepts zero fees, which store() refuses. In the
        // flat-rate regime 51 splits into 50 taxable plus 2% of it, 1, hence the 50.0 below.
        const Invoice part = CreditNotes::figures(*invoice, fees(51, 0));
        QCOMPARE(part.taxable.value_or(-1), flat    ? 50.0
                                            : legal ? Invoices::legalPerson(51).taxable
                                                    : Invoices::privatePerson(51).taxable);
        QVERIFY(!flat || !part.stamp);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Two desks crediting at the same time: every number once, and never more than invoiced.
    void twoProcessesNumberOnce()
    {
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(addInvoice(), 1);
        std::array<QProcess, 2> desks;
        // Both desks are started before either is waited for; waiting inside this loop would run
        // them one after the other and test nothing about concurrency. Merged channels put all of
        // a desk's output into the failure text below.
        for (QProcess &desk : desks) {
            desk.setProcessChannelMode(QProcess::MergedChannels);
            desk.start(QCoreApplication::applicationFilePath(), {"CreditNoteDesk"});
        }
        for (QProcess &desk : desks) {
            QVERIFY(desk.waitForFinished(300000));
            QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                     desk.readAll().constData());
        }
        const QList<QVariantMap> numbers = TestDb::rows(
            "SELECT numero_nota FROM NoteDiCredito WHERE anno_riferimento = 2026 ORDER BY "
            "numero_nota");
        QCOMPARE(numbers.size(), 2 * PerDesk);
        // In sorted order the numbers must read 1 to 80: a number given twice or left out would
        // make some row differ from its index plus one.
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i].value("numero_nota").toLongLong(), qint64(i + 1));
        const Connection db;
        // Eighty additions of 0.01 need not give exactly 0.80 in a double, so the sum is compared
        // in whole cents.
        QCOMPARE(std::llround((*CreditNotes::credited(db, 2026, 1))[0] * 100), 2 * PerDesk);
        QCOMPARE(log.takeSummary(), QStringList());
    }

private:
    // A pointer because the fixed day has to live from init() to cleanup(), longer than either
    // function.
    std::unique_ptr<FixedDay> m_day;
};

// Registered apart from the ordinary tests: it depends on the invoice that
// twoProcessesNumberOnce() stores before starting it by name.
ZAMPALOG_HIDDEN_TEST(CreditNoteDesk)
ZAMPALOG_TEST(CreditNotesTest)
#include "CreditNotesTest.moc"
