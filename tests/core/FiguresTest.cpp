#include "core/stores/Invoices.h"
#include "support/TestMain.h"

#include <QTest>

// The amounts each rate works out from the sum S of the fees.
class FiguresTest : public QObject
{
    Q_OBJECT

private slots:
    void privatePerson_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("enpav");
        QTest::addColumn<double>("vat");
        // At 20% the figures stay those the program has always had.
        QTest::newRow("20%: 122") << 20 << 122.0 << 100.0 << 2.0 << 20.0;
        QTest::newRow("20%: 100") << 20 << 100.0 << 81.97 << 1.64 << 16.39;
        // 21% (17/09/2011 to 30/09/2013) reckons as 22% does: the ENPAV bears IVA.
        QTest::newRow("21%: 123,42") << 21 << 123.42 << 100.0 << 2.0 << 21.42;
        QTest::newRow("21%: 100") << 21 << 100.0 << 81.02 << 1.62 << 17.36;
        QTest::newRow("22%: 124,44") << 22 << 124.44 << 100.0 << 2.0 << 22.44;
        QTest::newRow("22%: 100") << 22 << 100.0 << 80.36 << 1.61 << 18.03;
        QTest::newRow("22%: 1244,40") << 22 << 1244.40 << 1000.0 << 20.0 << 224.40;
        QTest::newRow("22%: 0,01") << 22 << 0.01 << 0.01 << 0.0 << 0.0;
        // Exact ties of the double go to the even cent: ENPAV 0,125 and 0,375, IVA 1,375 and
        // 4,125.
        QTest::newRow("22%: tie ENPAV down") << 22 << 7.7775 << 6.25 << 0.12 << 1.40;
        QTest::newRow("22%: tie ENPAV up") << 22 << 23.3325 << 18.75 << 0.38 << 4.21;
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
        QCOMPARE(amounts.total, sum);
        QCOMPARE(amounts.taxable, taxable);
        QCOMPARE(amounts.enpav, enpav);
        QCOMPARE(amounts.vat, vat);
        QCOMPARE(amounts.vatRate, rate);
        QVERIFY(!amounts.withholding);
        QVERIFY(!amounts.invoiceTotal);
    }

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
        QTest::newRow("22%: 100") << 22 << 100.0 << 95.75 << 1.91 << 21.49 << 19.15 << 119.15;
        QTest::newRow("22%: 1044,40")
            << 22 << 1044.40 << 1000.0 << 20.0 << 224.40 << 200.0 << 1244.40;
        QTest::newRow("22%: tie ENPAV") << 22 << 6.5275 << 6.25 << 0.12 << 1.40 << 1.25 << 7.78;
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
        QCOMPARE(amounts.withholding.value_or(-1), withholding);
        QCOMPARE(amounts.invoiceTotal.value_or(-1), invoiceTotal);
        QCOMPARE(amounts.vatRate, rate);
    }
};

ZAMPALOG_TEST(FiguresTest)
#include "FiguresTest.moc"
