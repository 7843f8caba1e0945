/*
 * Checks amounts on their way through the program: typed text parsed into a number, numbers
 * rounded or written back as text with a decimal comma, and a sum of fees split into the parts of
 * an invoice. Qt Test calls a _data method before the test of the same name, then runs that test
 * once per row, handing over the values by column name. The invoice test writes its results
 * through Money::format, so a change to the rounding rule shows up there too.
 */
#include "core/Money.h"
#include "core/stores/Invoices.h"
#include "support/TestMain.h"

#include <QTest>

class MoneyTest : public QObject
{
    Q_OBJECT

private slots:
    // Only the comma separates decimals and nothing may group the thousands: "12.50" is refused
    // rather than read as 12.5 or 1250. Blank text counts as a fee of 0, while a sign or a comma
    // without digits is no number. In refused rows the value is a filler that is not compared.
    void parsesTypedFees_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "100" << true << 100.0;
        QTest::newRow("decimal comma") << "12,50" << true << 12.5;
        QTest::newRow("blanks around") << "  7,25 " << true << 7.25;
        QTest::newRow("empty is 0") << "" << true << 0.0;
        QTest::newRow("blank is 0") << "   " << true << 0.0;
        QTest::newRow("leading comma") << ",5" << true << 0.5;
        QTest::newRow("trailing comma") << "5," << true << 5.0;
        QTest::newRow("negative") << "-3,1" << true << -3.1;
        QTest::newRow("dot") << "12.50" << false << 0.0;
        QTest::newRow("thousands") << "1.000,50" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("letters") << "dieci" << false << 0.0;
        QTest::newRow("digits then letters") << "10 euro" << false << 0.0;
        QTest::newRow("comma alone") << "," << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("inner blank") << "1 000" << false << 0.0;
    }
    void parsesTypedFees()
    {
        QFETCH(QString, typed);
        QFETCH(bool, number);
        QFETCH(double, value);
        const std::optional<double> parsed = Money::parse(typed);
        QCOMPARE(parsed.has_value(), number);
        // Refused text has no value to dereference. If a number was expected and none came, the
        // QCOMPARE above has already ended the test.
        if (number)
            QCOMPARE(*parsed, value);
    }

    // A tie goes to the neighbour whose last digit is even: 0.125 lies between 0,12 and 0,13 and
    // gives 0,12, while 0.375 gives 0,38. The tied values here are exact in binary, so they really
    // are halfway.
    void roundsTiesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("tie down to even") << 0.125 << 2 << "0,12";
        QTest::newRow("tie up to even") << 0.375 << 2 << "0,38";
        QTest::newRow("tie 0.625") << 0.625 << 2 << "0,62";
        QTest::newRow("tie 2.5 to 0 places") << 2.5 << 0 << "2";
        QTest::newRow("tie 3.5 to 0 places") << 3.5 << 0 << "4";
        QTest::newRow("negative tie") << -0.125 << 2 << "-0,12";
        // 1.005 is stored just below the tie, so it rounds down.
        QTest::newRow("below a decimal tie") << 1.005 << 2 << "1";
        QTest::newRow("plain up") << 81.9672131147541 << 2 << "81,97";
        QTest::newRow("plain down") << 16.39344262295082 << 2 << "16,39";
        QTest::newRow("no trailing zeros") << 119.5 << 2 << "119,5";
        QTest::newRow("whole") << 100.0 << 2 << "100";
        QTest::newRow("no thousands separator") << 1234567.891 << 2 << "1234567,89";
        QTest::newRow("three places") << 0.1 + 0.2 << 3 << "0,3";
        // The value rounds to zero, and the minus sign has to go too, or the text would be "-0".
        QTest::newRow("negative zero") << -0.001 << 2 << "0";
    }
    void roundsTiesToEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Money::format(value, decimals), text);
    }

    void plainTextOfStoredNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 122.0 << "122";
        QTest::newRow("decimal") << 81.97 << "81,97";
        QTest::newRow("sum noise hidden") << 0.1 + 0.2 << "0,3";
        // Nothing is rounded to cents here: fifteen significant digits stay, two before the comma
        // and thirteen after it. The noise in 0.1 + 0.2 lies beyond them, hence "0,3" above.
        QTest::newRow("unrounded total") << 100.0 / 3 << "33,3333333333333";
        QTest::newRow("large") << 1234567.5 << "1234567,5";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void plainTextOfStoredNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Money::text(value), text);
        QCOMPARE(Money::text(std::optional<double>(value)), text);
        // A missing amount gives empty text, unlike a stored 0, which gives "0".
        QCOMPARE(Money::text(std::optional<double>()), QString());
    }

    // The figures the clinic checks by hand; each amount is worked out from S alone.
    void invoiceAmounts_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QStringList>("shown"); // S, taxable, ENPAV, IVA[, withholding, total]
        QTest::newRow("private 100+22") << false << 122.0 << QStringList{"122", "100", "2", "20"};
        QTest::newRow("private 100")
            << false << 100.0 << QStringList{"100", "81,97", "1,64", "16,39"};
        QTest::newRow("private 0") << false << 0.0 << QStringList{"0", "0", "0", "0"};
        // The total is taxable + ENPAV + IVA, 1000 + 20 + 204 = 1224, without taking off the
        // withholding of 200. For a private person the same three parts add up to S itself: 100 +
        // 2 + 20 = 122.
        QTest::newRow("legal 1024")
            << true << 1024.0 << QStringList{"1024", "1000", "20", "204", "200", "1224"};
        QTest::newRow("legal 100")
            << true << 100.0 << QStringList{"100", "97,66", "1,95", "19,92", "19,53", "119,53"};
        // ENPAV 0.625 and IVA 6.375 are exact ties: to even gives 0,62 and 6,38.
        QTest::newRow("legal tie 32")
            << true << 32.0 << QStringList{"32", "31,25", "0,62", "6,38", "6,25", "38,25"};
        // ENPAV 0.125 is an exact tie: 0,12, where rounding half up would give 0,13.
        QTest::newRow("legal tie 6,4")
            << true << 6.4 << QStringList{"6,4", "6,25", "0,12", "1,28", "1,25", "7,65"};
    }
    void invoiceAmounts()
    {
        QFETCH(bool, legal);
        QFETCH(double, sum);
        QFETCH(QStringList, shown);
        const Amounts a = legal ? Invoices::legalPerson(sum) : Invoices::privatePerson(sum);
        QStringList got{Money::format(a.total, 3), Money::format(a.taxable, 2),
                        Money::format(a.enpav, 2), Money::format(a.vat, 2)};
        // Only a legal person's amounts carry these two values. Checking them first keeps the
        // dereferences below valid.
        QCOMPARE(a.withholding.has_value(), legal);
        QCOMPARE(a.invoiceTotal.has_value(), legal);
        if (legal)
            got << Money::format(*a.withholding, 2) << Money::format(*a.invoiceTotal, 2);
        QCOMPARE(got, shown);
    }

    void feesAreAddedInTheirOrder()
    {
        // Added left to right from the vaccines: (0.1 + 0.2) + 0.3 differs from 0.1 + (0.2 + 0.3).
        QCOMPARE(Invoices::feeSum(0.1, 0.2, 0.3, 0, 0, 0), (0.1 + 0.2) + 0.3);
        // QCOMPARE allows doubles a small relative difference, so it would accept either order of
        // adding. This exact comparison is what rules out the other grouping.
        QVERIFY(Invoices::feeSum(0.1, 0.2, 0.3, 0, 0, 0) != 0.1 + (0.2 + 0.3));
    }
};

ZAMPALOG_TEST(MoneyTest)
#include "MoneyTest.moc"
