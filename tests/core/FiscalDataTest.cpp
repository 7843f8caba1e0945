/*
 * Checks the studio's fiscal data from the shape of single codes up to what is saved and loaded
 * again, together with the IVA rates by date. Before each test or row, init() makes a new work
 * folder, whose database holds the data, and points Settings at a file of the test's own;
 * cleanup() takes both away, so nothing saved by one case reaches the next. The checks on codes
 * and messages work on values alone, while the saving and rate tests rely on that database.
 */
#include "core/Settings.h"
#include "core/tax/FiscalCodes.h"
#include "core/tax/StudioData.h"
#include "core/tax/VatRates.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Starting point for the tests that change one field at a time: it must pass every check as it
// stands. The rate and the progressive are not set, so their defaults have to be valid too.
StudioData validStudio()
{
    StudioData data;
    data.surname = QStringLiteral("Bianchi");
    data.name = QStringLiteral("Luca");
    data.vatNumber = QStringLiteral("01234567897");
    data.taxCode = QStringLiteral("BNCLCU70A01H501O");
    data.address = QStringLiteral("Via Appia Nuova 12");
    data.postCode = QStringLiteral("00183");
    data.town = QStringLiteral("Roma");
    data.province = QStringLiteral("RM");
    return data;
}

} // namespace

// The studio's fiscal data: the shapes of the codes and the settings file that keeps them.
class FiscalDataTest : public QObject
{
    Q_OBJECT

private slots:
    // Without the temporary folder the tests would have nowhere to keep their settings, so a
    // failure here stops the whole run.
    void initTestCase() { QVERIFY(m_settings.isValid()); }
    // Qt Test calls this before each row of a table too, not just once for each slot.
    void init()
    {
        // The studio's data live in the database of a folder of the test's own.
        m_folder = std::make_unique<WorkFolder>();
        Settings::useFile(m_settings.filePath(QStringLiteral("impostazioni.ini")));
    }
    // Runs also after a row that failed. The settings file is removed here because its folder
    // lasts for the whole run.
    void cleanup()
    {
        QFile::remove(m_settings.filePath(QStringLiteral("impostazioni.ini")));
        Settings::useFile(QString());
        m_folder.reset();
    }

    void vatNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The last digit checks the first ten: the digits in odd places add up to 0+2+4+6+8 = 20,
        // those in even places are doubled, less 9 when above 9, and give 2+6+1+5+9 = 23. The sum
        // 43 needs 7 to reach the next ten.
        QTest::newRow("valid") << "01234567897" << true;
        QTest::newRow("valid, check digit 3") << "12345678903" << true;
        QTest::newRow("wrong check digit") << "01234567890" << false;
        // Eleven digits, but swapping the first two moves the sum to 42, which needs 8 and not 7.
        QTest::newRow("two digits swapped") << "10234567897" << false;
        QTest::newRow("ten digits") << "0123456789" << false;
        QTest::newRow("twelve digits") << "012345678970" << false;
        QTest::newRow("a letter") << "0123456789A" << false;
        QTest::newRow("with country code") << "IT01234567897" << false;
        QTest::newRow("empty") << "" << false;
    }
    void vatNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(FiscalCodes::isVatNumber(text), valid);
    }

    void taxCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("person") << "RSSMRA85T10A562S" << true;
        QTest::newRow("small letters") << "rssmra85t10a562s" << true;
        // A woman's day of birth is written with 40 added, so 41 stands for the 1st and must not
        // be refused as a day out of range.
        QTest::newRow("woman") << "VRDGPP80M41F205S" << true;
        QTest::newRow("wrong check letter") << "RSSMRA85T10A562T" << false;
        QTest::newRow("a letter changed") << "RSSMRB85T10A562S" << false;
        QTest::newRow("digit where a letter goes") << "RSSMR185T10A562S" << false;
        QTest::newRow("fifteen characters") << "RSSMRA85T10A562" << false;
        // A company's tax code has the form of a VAT number and the same check digit, so 11 digits
        // are accepted here as well.
        QTest::newRow("company: 11 digits") << "12345678903" << true;
        QTest::newRow("company: wrong check digit") << "12345678901" << false;
        QTest::newRow("empty") << "" << false;
    }
    void taxCode()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(FiscalCodes::isTaxCode(text), valid);
    }

    void postCodeAndProvince()
    {
        QVERIFY(FiscalCodes::isPostCode("00183"));
        QVERIFY(!FiscalCodes::isPostCode("0183"));
        QVERIFY(!FiscalCodes::isPostCode("001830"));
        QVERIFY(!FiscalCodes::isPostCode("0018A"));
        QVERIFY(FiscalCodes::isProvince("RM"));
        // Small letters are refused for a province, whereas a tax code may be written with them.
        QVERIFY(!FiscalCodes::isProvince("rm"));
        QVERIFY(!FiscalCodes::isProvince("ROM"));
        QVERIFY(!FiscalCodes::isProvince("R1"));
    }

    // Each row spoils a single field of a valid studio and gives the exact message expected. The
    // field travels as an int and is cast back in the test.
    void everyFieldIsChecked_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        using F = Studio::Field;
        // A lone space must count as empty.
        QTest::newRow("surname empty") << int(F::Surname) << " "
                                       << "Inserire il Cognome del veterinario o il nome dello "
                                          "studio";
        QTest::newRow("VAT number empty") << int(F::VatNumber) << ""
                                          << "Inserire la Partita IVA dello studio";
        QTest::newRow("VAT number check digit")
            << int(F::VatNumber) << "01234567890"
            << "Partita IVA dello studio non valida: sono 11 cifre e l'ultima è la cifra di "
               "controllo";
        QTest::newRow("tax code empty") << int(F::TaxCode) << ""
                                        << "Inserire il Codice Fiscale dello studio";
        QTest::newRow("tax code check character")
            << int(F::TaxCode) << "BNCLCU70A01H501A"
            << "Codice Fiscale dello studio non valido: 16 lettere e cifre con il carattere di "
               "controllo, oppure 11 cifre";
        QTest::newRow("address empty") << int(F::Address) << ""
                                       << "Inserire l'Indirizzo dello studio";
        QTest::newRow("post code")
            << int(F::PostCode) << "183"
            << "CAP dello studio non valido: scrivere 5 cifre, per esempio 00185";
        QTest::newRow("town empty") << int(F::Town) << ""
                                    << "Inserire la Città dello studio";
        QTest::newRow("province")
            << int(F::Province) << "Roma"
            << "Provincia dello studio non valida: scrivere la sigla di 2 lettere maiuscole, "
               "per esempio RM";
        // 21 is refused as the studio's own rate although VatRates gives it for days between 2011
        // and 2013.
        QTest::newRow("rate") << int(F::VatRate) << "21"
                              << "Aliquota IVA non valida: scegliere 20% o 22%";
        // One above the highest number that five digits can hold.
        QTest::newRow("progressive") << int(F::Progressive) << "100000"
                                     << "Progressivo non valido: scrivere un numero da 1 a 99999";
    }
    void everyFieldIsChecked()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        StudioData data = validStudio();
        // The untouched data must have no problem, otherwise the one found below might not come
        // from the changed field.
        QVERIFY(Studio::problems(data).isEmpty());
        switch (static_cast<Studio::Field>(field)) {
        case Studio::Field::Surname:
            data.surname = value;
            break;
        case Studio::Field::VatNumber:
            data.vatNumber = value;
            break;
        case Studio::Field::TaxCode:
            data.taxCode = value;
            break;
        case Studio::Field::Address:
            data.address = value;
            break;
        case Studio::Field::PostCode:
            data.postCode = value;
            break;
        case Studio::Field::Town:
            data.town = value;
            break;
        case Studio::Field::Province:
            data.province = value;
            break;
        case Studio::Field::VatRate:
            data.vatRate = value.toInt();
            break;
        case Studio::Field::Progressive:
            data.nextProgressive = value.toInt();
            break;
        // A row for a field with no case above fails here instead of testing unchanged data.
        default:
            QFAIL("field not in the table");
        }
        const QList<Studio::Problem> problems = Studio::problems(data);
        // The size is checked before first() is called: a failed QCOMPARE leaves the function, so
        // an empty list is never read. It also shows that one bad field gives one message.
        QCOMPARE(problems.size(), 1);
        QCOMPARE(int(problems.first().field), field);
        QCOMPARE(problems.first().message, message);
    }

    // The data are the clinic's, in its database: the desk's settings file gets none of them.
    void savedDataComeBackFromTheDatabase()
    {
        StudioData data = validStudio();
        data.nextProgressive = 41;
        // Given in small letters to show that the code comes back in capitals after saving and
        // loading.
        data.taxCode = data.taxCode.toLower();
        QVERIFY(Studio::save(data));
        const StudioData back = Studio::load();
        QCOMPARE(back.surname, data.surname);
        QCOMPARE(back.vatNumber, data.vatNumber);
        QCOMPARE(back.taxCode, data.taxCode.toUpper());
        QCOMPARE(back.postCode, data.postCode);
        QCOMPARE(back.province, data.province);
        QCOMPARE(back.nextProgressive, 41);
        // Reads the table directly, so the test does not rest on load() alone, which could agree
        // with save() about a wrong place.
        QCOMPARE(
            TestDb::scalar("SELECT valore FROM DatiStudio WHERE chiave = 'partita_iva'").toString(),
            data.vatNumber);
        QVERIFY(!QFile::exists(m_settings.filePath(QStringLiteral("impostazioni.ini"))));
    }

    // The rows stand on both sides of each change, as a rate holds from its first day: 16/09/2011
    // still has 20% and 17/09/2011 has 21%.
    void rateByDate_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("rate");
        QTest::newRow("2005") << QDate(2005, 6, 1) << 20;
        QTest::newRow("last day at 20%") << QDate(2011, 9, 16) << 20;
        QTest::newRow("first day at 21%") << QDate(2011, 9, 17) << 21;
        QTest::newRow("2012") << QDate(2012, 7, 1) << 21;
        QTest::newRow("last day at 21%") << QDate(2013, 9, 30) << 21;
        QTest::newRow("first day at 22%") << QDate(2013, 10, 1) << 22;
        QTest::newRow("2026") << QDate(2026, 3, 5) << 22;
    }
    void rateByDate()
    {
        QFETCH(QDate, day);
        QFETCH(int, rate);
        QCOMPARE(VatRates::inForce(day), rate);
        // New invoices dated today take today's rate.
        FixedDay today(day);
        // The fixed day stands for today until the function ends, so the result does not depend on
        // when the tests are run.
        QCOMPARE(Studio::rateForNewInvoices(), rate);
    }

    // The studio adds the rate of a new law; it is kept with its data and read back.
    void studioAddsARate()
    {
        QVERIFY(VatRates::setAdded({{QDate(2027, 1, 1), 23}}));
        // The extra parentheses keep the commas inside the braces from being read as separate
        // arguments of the macro.
        QCOMPARE(VatRates::added(), (QList<VatRates::Period>{{QDate(2027, 1, 1), 23}}));
        // The day before the new period still has the law's rate; from its first day on the added
        // one holds, with no end, as 2030 shows.
        QCOMPARE(VatRates::inForce(QDate(2026, 12, 31)), 22);
        QCOMPARE(VatRates::inForce(QDate(2027, 1, 1)), 23);
        QCOMPARE(VatRates::inForce(QDate(2030, 1, 1)), 23);
        // Rates before 2013 are the law's and stay as they are.
        QCOMPARE(VatRates::inForce(QDate(2012, 1, 1)), 21);
        // An empty list takes the added rates away, and 2027 falls back to 22%.
        QVERIFY(VatRates::setAdded({}));
        QCOMPARE(VatRates::inForce(QDate(2027, 1, 1)), 22);
    }

    void addedRateProblems_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("message");
        // An empty message means that the rate can be added.
        QTest::newRow("valid") << QDate(2027, 1, 1) << 23 << "";
        QTest::newRow("no day") << QDate() << 23
                                << "Data di inizio dell'aliquota non valida: scriverla come "
                                   "giorno/mese/anno, per esempio 01/01/2027";
        // The limit itself is excluded: a period must start after 01/10/2013, so that an added
        // rate cannot replace the law's on its first day.
        QTest::newRow("the law's own day") << QDate(2013, 10, 1) << 22
                                           << "Si aggiungono solo aliquote in vigore dopo il "
                                              "01/10/2013";
        // Zero and 100 lie just outside the accepted range of 1 to 99.
        QTest::newRow("zero") << QDate(2027, 1, 1) << 0
                              << "Aliquota IVA non valida: scrivere un numero intero da 1 a 99";
        QTest::newRow("100") << QDate(2027, 1, 1) << 100
                             << "Aliquota IVA non valida: scrivere un numero intero da 1 a 99";
    }
    void addedRateProblems()
    {
        QFETCH(QDate, from);
        QFETCH(int, rate);
        QFETCH(QString, message);
        QCOMPARE(VatRates::problem({from, rate}), message);
    }

    // Shorter numbers are filled with zeros on the left, and the highest one fits without being
    // cut.
    void progressiveHasFiveDigits()
    {
        QCOMPARE(Studio::progressiveText(7), QString("00007"));
        QCOMPARE(Studio::progressiveText(99999), QString("99999"));
    }

private:
    // Lives as long as the test object, while the work folder below is made anew for each test; a
    // pointer holds it so that cleanup() can end it early.
    QTemporaryDir m_settings;
    std::unique_ptr<WorkFolder> m_folder;
};

ZAMPALOG_TEST(FiscalDataTest)
#include "FiscalDataTest.moc"
