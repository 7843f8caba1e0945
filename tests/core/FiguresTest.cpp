/*
 * Checks how one sum S of the fees is split into taxable amount, ENPAV, IVA, withholding and stamp
 * duty, for private clients, legal persons and the flat-rate regime. Cases come in pairs: a slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once for each row,
 * handing it the columns by name. S goes in with the tax already inside it, so the taxable amount
 * is found by division. The figures are rounded to the cent one by one, so they need not add up
 * exactly to S.
 */
#include "core/stores/FlatRate.h"
#include "core/stores/Invoices.h"
#include "support/TestMain.h"

#include <QDate>
#include <QTest>

// The amounts each rate works out from the sum S of the fees.
class FiguresTest : public QObject
{
    Q_OBJECT

private slots:
    // S is divided by 1.22 at 20%, where IVA falls on the taxable amount alone, and by 1.02 x 1.21
    // = 1.2342 or 1.02 x 1.22 = 1.2444 at the other two rates, where it falls on the ENPAV too. A
    // row streams its values in the order of the columns, with exactly their types.
    void privatePerson_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("enpav");
        QTest::addColumn<double>("vat");
        // At 20% the figures stay those the program has always had.
        QTest::newRow("20%: 122") << 20 << 122.0 << 100.0 << 2.0 << 20.0;
        // 100 / 1.22 = 81.967, so 81.97; 2% of it is 1.639 and 20% is 16.393.
        QTest::newRow("20%: 100") << 20 << 100.0 << 81.97 << 1.64 << 16.39;
        // 21% (17/09/2011 to 30/09/2013) reckons as 22% does: the ENPAV bears IVA.
        QTest::newRow("21%: 123,42") << 21 << 123.42 << 100.0 << 2.0 << 21.42;
        // IVA comes from the unrounded parts: 100 / 1.2342 x 1.02 x 0.21 = 17.3554, so 17.36.
        // Taken from the rounded 81.02 + 1.62 it would be 17.3544, a cent less.
        QTest::newRow("21%: 100") << 21 << 100.0 << 81.02 << 1.62 << 17.36;
        QTest::newRow("22%: 124,44") << 22 << 124.44 << 100.0 << 2.0 << 22.44;
        QTest::newRow("22%: 100") << 22 << 100.0 << 80.36 << 1.61 << 18.03;
        QTest::newRow("22%: 1244,40") << 22 << 1244.40 << 1000.0 << 20.0 << 224.40;
        // The smallest sum keeps its cent in the taxable amount (0.0080 becomes 0.01), while ENPAV
        // and IVA both round to zero.
        QTest::newRow("22%: 0,01") << 22 << 0.01 << 0.01 << 0.0 << 0.0;
        // Exact ties of the double go to the even cent: ENPAV 0,125 and 0,375, IVA 1,375 and
        // 4,125.
        QTest::newRow("22%: tie ENPAV down") << 22 << 7.7775 << 6.25 << 0.12 << 1.40;
        QTest::newRow("22%: tie ENPAV up") << 22 << 23.3325 << 18.75 << 0.38 << 4.21;
        // Here the tie is in the IVA: 7.625 x 0.22 / 1.22 = 1.375, which goes to 1.38. The next
        // row gives 4.125, which goes to 4.12.
        QTest::newRow("22%: tie IVA up") << 22 << 7.625 << 6.13 << 0.12 << 1.38;
        QTest::newRow("22%: tie IVA down") << 22 << 22.875 << 18.38 << 0.37 << 4.12;
    }
    void privatePerson()
    {
        QFETCH(int, rate);
        QFETCH(double, sum);
        QFETCH(double, taxable);
        QFETCH(double, enpav);
        QFETCH(double, vat);
        const Amounts amounts = Invoices::privatePerson(sum, rate);
        // The total stays the S that was passed in, unrounded: the row of 7.7775 expects 7.7775
        // back.
        QCOMPARE(amounts.total, sum);
        QCOMPARE(amounts.taxable, taxable);
        QCOMPARE(amounts.enpav, enpav);
        QCOMPARE(amounts.vat, vat);
        QCOMPARE(amounts.vatRate, rate);
        // Both are optional values that a private person's invoice leaves empty, which is not the
        // same as zero.
        QVERIFY(!amounts.withholding);
        QVERIFY(!amounts.invoiceTotal);
    }

    // From 17/09/2011 every rate puts IVA on the ENPAV contribution too, a 20% the studio adds
    // for a later day as well: the formula goes by the invoice's day, not by the rate's number.
    void privatePersonByDay_data()
    {
        // The same 20% gives two results: with IVA on the ENPAV, 122.40 / 1.224 = 100 and the IVA
        // is 20.40; without it, 122.00 / 1.22 = 100 and the IVA is 20.00.
        QTest::addColumn<int>("rate");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("enpav");
        QTest::addColumn<double>("vat");
        QTest::newRow("20% added by the studio from 01/01/2027")
            << 20 << QDate(2027, 1, 15) << 122.40 << 100.0 << 2.0 << 20.40;
        QTest::newRow("20% on the law's first day")
            << 20 << QDate(2011, 9, 17) << 122.40 << 100.0 << 2.0 << 20.40;
        QTest::newRow("20% on the day before it")
            << 20 << QDate(2011, 9, 16) << 122.0 << 100.0 << 2.0 << 20.0;
        // An invalid date counts as before the law for a 20% rate, so the older formula holds.
        QTest::newRow("20% without a day") << 20 << QDate() << 122.0 << 100.0 << 2.0 << 20.0;
        // For 22% even a day in 2010 leaves IVA on the ENPAV: the day decides nothing here.
        QTest::newRow("22% on any day")
            << 22 << QDate(2010, 6, 15) << 124.44 << 100.0 << 2.0 << 22.44;
    }
    void privatePersonByDay()
    {
        QFETCH(int, rate);
        QFETCH(QDate, day);
        QFETCH(double, sum);
        const Amounts amounts =
            Invoices::privatePerson(sum, rate, Invoices::enpavBearsVat(rate, day));
        // QTEST fetches the expected value from the named column itself, so these three need no
        // QFETCH.
        QTEST(amounts.taxable, "taxable");
        QTEST(amounts.enpav, "enpav");
        QTEST(amounts.vat, "vat");
        QCOMPARE(amounts.vatRate, rate);
        // Stored, the invoice is read back as its figures were worked out.
        Invoice stored;
        // The stored invoice is given no day, only its rate and three amounts. The answer must
        // still agree with the one worked out from rate and day, or an old 20% invoice would be
        // read with the wrong formula.
        stored.vatRate = rate;
        stored.taxable = amounts.taxable;
        stored.enpav = amounts.enpav;
        stored.vat = amounts.vat;
        QCOMPARE(Invoices::enpavBearsVat(stored), Invoices::enpavBearsVat(rate, day));
    }

    // S is what the client pays after holding back 20% of the taxable amount, so the divisor is
    // 1.2444 - 0.20 = 1.0444 at 22%, 1.0342 at 21% and 1.024 at 20%. Unlike for a private person,
    // 20% puts IVA on the ENPAV here: 1020 x 0.20 = 204. The invoice total is the amount before
    // the withholding, 1024 + 200 = 1224.
    void legalPerson_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("enpav");
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("withholding");
        QTest::addColumn<double>("invoiceTotal");
        QTest::newRow("20%: 1024") << 20 << 1024.0 << 1000.0 << 20.0 << 204.0 << 200.0 << 1224.0;
        QTest::newRow("20%: 100") << 20 << 100.0 << 97.66 << 1.95 << 19.92 << 19.53 << 119.53;
        QTest::newRow("21%: 103,42") << 21 << 103.42 << 100.0 << 2.0 << 21.42 << 20.0 << 123.42;
        QTest::newRow("21%: 100") << 21 << 100.0 << 96.69 << 1.93 << 20.71 << 19.34 << 119.34;
        QTest::newRow("22%: 104,44") << 22 << 104.44 << 100.0 << 2.0 << 22.44 << 20.0 << 124.44;
        // ENPAV is taken from the unrounded taxable amount: 95.7488 x 0.02 = 1.91498, so 1.91.
        // From the rounded 95.75 it would be 1.915, a tie that goes to 1.92.
        QTest::newRow("22%: 100") << 22 << 100.0 << 95.75 << 1.91 << 21.49 << 19.15 << 119.15;
        QTest::newRow("22%: 1044,40")
            << 22 << 1044.40 << 1000.0 << 20.0 << 224.40 << 200.0 << 1244.40;
        QTest::newRow("22%: tie ENPAV") << 22 << 6.5275 << 6.25 << 0.12 << 1.40 << 1.25 << 7.78;
        // Two ties in one row: IVA 70.125 goes down to 70.12 and the invoice total 388.875 goes up
        // to 388.88.
        QTest::newRow("22%: ties IVA and total")
            << 22 << 326.375 << 312.5 << 6.25 << 70.12 << 62.5 << 388.88;
    }
    void legalPerson()
    {
        QFETCH(int, rate);
        QFETCH(double, sum);
        QFETCH(double, taxable);
        QFETCH(double, enpav);
        QFETCH(double, vat);
        QFETCH(double, withholding);
        QFETCH(double, invoiceTotal);
        const Amounts amounts = Invoices::legalPerson(sum, rate);
        QCOMPARE(amounts.total, sum);
        QCOMPARE(amounts.taxable, taxable);
        QCOMPARE(amounts.enpav, enpav);
        QCOMPARE(amounts.vat, vat);
        // A missing value turns into -1, which no row expects, so the check fails without reading
        // an empty optional.
        QCOMPARE(amounts.withholding.value_or(-1), withholding);
        QCOMPARE(amounts.invoiceTotal.value_or(-1), invoiceTotal);
        QCOMPARE(amounts.vatRate, rate);
    }

    // The flat-rate regime: T = S x 100 / 102, ENPAV = S x 2 / 102, no IVA, no withholding, and
    // 2,00 of stamp duty when T + ENPAV is above 77,47, in the total when the client pays it.
    void flatRate_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("enpav");
        QTest::addColumn<bool>("stamp");
        QTest::addColumn<double>("total");
        // The stamp is due in this row and the next, since 102 is above the threshold; only who
        // pays it changes, and with it the total, 104 or 102.
        QTest::newRow("102, charged") << false << true << 102.0 << 100.0 << 2.0 << true << 104.0;
        QTest::newRow("102, borne") << false << false << 102.0 << 100.0 << 2.0 << true << 102.0;
        QTest::newRow("102, company, charged")
            << true << true << 102.0 << 100.0 << 2.0 << true << 104.0;
        QTest::newRow("102, company, borne")
            << true << false << 102.0 << 100.0 << 2.0 << true << 102.0;
        QTest::newRow("51: below") << false << true << 51.0 << 50.0 << 1.0 << false << 51.0;
        QTest::newRow("1020, company")
            << true << true << 1020.0 << 1000.0 << 20.0 << true << 1022.0;
        // The threshold: 77,47 is not above it, one cent more is.
        QTest::newRow("77,47: at the threshold")
            << false << true << 77.47 << 75.95 << 1.52 << false << 77.47;
        QTest::newRow("77,47: company") << true << true << 77.47 << 75.95 << 1.52 << false << 77.47;
        // 77.48 gives 75.9608 and 1.5192, so 75.96 and 1.52; the stamp then brings the total to
        // 79.48.
        QTest::newRow("77,48: a cent above")
            << false << true << 77.48 << 75.96 << 1.52 << true << 79.48;
        QTest::newRow("77,46: a cent below")
            << false << true << 77.46 << 75.94 << 1.52 << false << 77.46;
        QTest::newRow("77,52") << false << true << 77.52 << 76.0 << 1.52 << true << 79.52;
        QTest::newRow("77,52, borne") << false << false << 77.52 << 76.0 << 1.52 << true << 77.52;
        QTest::newRow("0") << false << true << 0.0 << 0.0 << 0.0 << false << 0.0;
        // Exact ties of the double go to the even cent: taxable 3,125 and 9,375, ENPAV 0,0625
        // is no tie, 0,125 and 0,375 are.
        QTest::newRow("tie taxable down")
            << false << true << 3.1875 << 3.12 << 0.06 << false << 3.1875;
        QTest::newRow("tie taxable up")
            << true << true << 9.5625 << 9.38 << 0.19 << false << 9.5625;
        QTest::newRow("tie ENPAV down") << false << true << 6.375 << 6.25 << 0.12 << false << 6.375;
        QTest::newRow("tie ENPAV up")
            << true << false << 19.125 << 18.75 << 0.38 << false << 19.125;
    }
    void flatRate()
    {
        QFETCH(bool, legal);
        QFETCH(bool, charged);
        QFETCH(double, sum);
        QFETCH(double, taxable);
        QFETCH(double, enpav);
        QFETCH(bool, stamp);
        QFETCH(double, total);
        const Amounts amounts = FlatRate::amounts(sum, legal, charged);
        QCOMPARE(amounts.regime, QString("RF19"));
        QCOMPARE(amounts.taxable, taxable);
        QCOMPARE(amounts.enpav, enpav);
        QCOMPARE(amounts.vat, 0.0);
        QCOMPARE(amounts.stamp.has_value(), stamp);
        if (stamp)
            QCOMPARE(*amounts.stamp, 2.0);
        // Asking to charge the client is not enough: at 51 no stamp is due, so nothing counts as
        // charged.
        QCOMPARE(amounts.stampCharged, stamp && charged);
        QCOMPARE(amounts.total, total);
        // A legal person gets both values even though nothing is withheld: the withholding is a
        // present zero and the invoice total equals the total, stamp included.
        QCOMPARE(amounts.withholding.has_value(), legal);
        QCOMPARE(amounts.invoiceTotal.has_value(), legal);
        if (legal) {
            QCOMPARE(*amounts.withholding, 0.0);
            QCOMPARE(*amounts.invoiceTotal, total);
        }
    }
};

ZAMPALOG_TEST(FiguresTest)
#include "FiguresTest.moc"
