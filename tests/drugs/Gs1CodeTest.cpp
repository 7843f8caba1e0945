/*
 * Feeds scanned or printed pack codes to Gs1Code::parse and compares the GTIN, lot and expiry it
 * returns. parse_data holds one row per code, and Qt Test runs parse once for each row. A row
 * first says whether the code can be read at all; the three parts are compared only when it can. A
 * code is taken whole or refused whole, so one bad part leaves no result.
 */
#include "support/TestMain.h"

#include "core/Gs1Code.h"

#include <QTest>

// The codes a barcode scanner types from a pack: GTIN, lot and expiry in any order.
class Gs1CodeTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("lot");
        QTest::addColumn<QDate>("expiry");
        // The group separator, the character that ends a part of variable length such as the lot.
        const QString gs(QChar(0x1D));
        QTest::newRow("GTIN, expiry, lot last")
            << "010801234500001117270630" + QString("10AB123") << true << "08012345000011"
            << "AB123" << QDate(2027, 6, 30);
        QTest::newRow("lot first, with a separator")
            << "0108012345000011" + QString("10L-42") + gs + "17280115" << true << "08012345000011"
            << "L-42" << QDate(2028, 1, 15);
        // Without a separator the lot's end has to be found from what follows: L4217280115 splits
        // into L42 and 17 280115, a complete expiry that ends the code.
        QTest::newRow("lot first, no separator")
            << "010801234500001110L4217280115" << true << "08012345000011"
            << "L42" << QDate(2028, 1, 15);
        QTest::newRow("lot between, no separator, GTIN last")
            << "172801151012AB0108012345000011" << true << "08012345000011"
            << "12AB" << QDate(2028, 1, 15);
        QTest::newRow("short lot")
            << "0108012345000011172801151" + QString("0X") << true << "08012345000011"
            << "X" << QDate(2028, 1, 15);
        // 17 280200 has day 00, which stands for the end of the month: 29 February, since 2028 is
        // a leap year.
        QTest::newRow("expiry day 00: the month's last day")
            << "01080123450000111728020010ZZ9" << true << "08012345000011"
            << "ZZ9" << QDate(2028, 2, 29);
        QTest::newRow("symbology prefix")
            << "]d20108012345000011172712001077" << true << "08012345000011"
            << "77" << QDate(2027, 12, 31);
        QTest::newRow("as printed, in brackets")
            << "(01)08012345000011(10)AB 12(17)270630" << true << "08012345000011"
            << "AB 12" << QDate(2027, 6, 30);
        QTest::newRow("GTIN alone") << "0108012345000011" << true << "08012345000011"
                                    << "" << QDate();
        QTest::newRow("leading separator and spaces")
            << " " + gs + "0108012345000011" + gs + "10LOT" + gs << true << "08012345000011"
            << "LOT" << QDate();
        QTest::newRow("an AIC is no GS1 code") << "104512018" << false << ""
                                               << "" << QDate();
        // Only 12 digits follow 01, where a GTIN has 14.
        QTest::newRow("a short GTIN") << "01080123450000" << false << ""
                                      << "" << QDate();
        QTest::newRow("month 13") << "010801234500001117271301" << false << ""
                                  << "" << QDate();
        // The GTIN before it is complete, yet the identifier 21 makes the whole code fail.
        QTest::newRow("an unknown identifier") << "010801234500001121SERIAL" << false << ""
                                               << "" << QDate();
        QTest::newRow("no GTIN") << "17270630" + QString("10AB") << false << ""
                                 << "" << QDate();
        QTest::newRow("empty lot")
            << "0108012345000011" + QString("10") + gs + "17270630" << false << ""
            << "" << QDate();
        QTest::newRow("empty") << "" << false << ""
                               << "" << QDate();
    }
    void parse()
    {
        QFETCH(QString, typed);
        QFETCH(bool, read);
        QFETCH(QString, gtin);
        QFETCH(QString, lot);
        QFETCH(QDate, expiry);
        const std::optional<Gs1Code> code = Gs1Code::parse(typed);
        // Compared first, because a failed comparison leaves the method: past the next check the
        // optional is known to hold a value.
        QCOMPARE(code.has_value(), read);
        if (!code)
            return;
        QCOMPARE(code->gtin, gtin);
        QCOMPARE(code->lot, lot);
        QCOMPARE(code->expiry, expiry);
    }
};

ZAMPALOG_TEST(Gs1CodeTest)

#include "Gs1CodeTest.moc"
