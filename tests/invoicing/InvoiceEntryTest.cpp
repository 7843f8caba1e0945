/*
 * Drives the two invoice-entry screens, "InserimentoS" for private clients and "InserimentoSG" for
 * companies, through their widgets and checks what they show, which messages they give and which
 * rows reach the database. A typical test makes a work folder and a message log, adds a client,
 * opens a screen, types into its boxes and clicks: Command3 searches the client and calculates,
 * Command1 saves and Command2 leaves. Saving relies on an earlier successful search, so the order
 * of clicks matters. The clock decides the default date and the year of the numbering, which is
 * why tests with fixed dates or numbers pin the day first.
 */
#include "core/Clock.h"
#include "core/Settings.h"
#include "core/tax/StudioData.h"
#include "core/tax/VatRates.h"
#include "shell/Screens.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Form.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Opens a screen and waits until its window is exposed, then activates it. Tests that check the
// keyboard focus open their screen this way, because Qt reports a focus widget only while a window
// of the application is active. A window that does not appear ends the whole run through qFatal:
// QTest's checking macros return without a value, so they cannot be used in a function that
// returns a pointer.
QWidget *openActive(const QString &name)
{
    QWidget *screen = Ui::open(name);
    if (!QTest::qWaitForWindowExposed(screen))
        qFatal("window not shown");
    screen->activateWindow();
    return screen;
}

// Tells whether the screen has been destroyed, not merely hidden. The caller must hold it in a
// QPointer, which turns null by itself when the widget dies; a plain pointer would be left
// dangling.
bool isClosed(const QPointer<QWidget> &screen)
{
    // A widget released with deleteLater() lives until its DeferredDelete event is delivered, and
    // no event loop is running here to do that. Delivering those events now makes the answer
    // definite in both directions: a screen still alive afterwards had no deletion pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return screen.isNull();
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// Returns the single row of Fatture and aborts on zero or several, so a test that expects one
// invoice also proves that no second one was written.
QVariantMap onlyInvoice()
{
    const QList<QVariantMap> rows = TestDb::rows("SELECT * FROM Fatture");
    // The cast keeps the argument matched to %lld whatever integer type size() returns.
    if (rows.size() != 1)
        qFatal("expected one invoice, found %lld", static_cast<long long>(rows.size()));
    return rows.first();
}

// The order is that of the screen: visit, vaccines, surgery, medical, laboratory, therapy. The box
// numbers do not follow it at the end (Text13 comes before Text10), so tests must go by index here
// and not by number. The "fees" lists and the labels in firstBadFeeOnTheScreenIsNamed rely on the
// same six positions.
const char *const feeBoxes[] = {"Text1", "Text2", "Text3", "Text4", "Text13", "Text10"};

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data supplies the rows for the slot
// of the same name, which reads them with QFETCH. Boxes used throughout: Text7 surname or company
// name, Text8 first name (private screen alone), Text9 client code, Text12 date, Text11 total,
// Text14 taxable amount, Text5 ENPAV, Text6 IVA, Text17 stamp duty, and on the company screen
// Text15 withholding and Text16 invoice total. Tests share no fields, so each can run alone.
class InvoiceEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsDefaults_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("private") << "InserimentoS";
        QTest::newRow("legal") << "InserimentoSG";
    }
    // Checks a screen just opened, before any typing: fees at 0, today's date, the first payment
    // method selected, and result boxes that are empty and read-only.
    void opensWithItsDefaults()
    {
        QFETCH(QString, screen);
        WorkFolder folder;
        // The date box is filled from the clock, so the day is fixed before the screen opens; 5
        // March 2026 must then appear as 05/03/26, with a two-digit year.
        FixedDay day(QDate(2026, 3, 5));
        QWidget *entry = Ui::open(screen);
        const bool legal = screen == "InserimentoSG";
        QCOMPARE(entry->windowTitle(), QString("Inserimento Fattura"));
        for (const char *fee : feeBoxes)
            QCOMPARE(Ui::text(entry, fee), QString("0"));
        QCOMPARE(Ui::text(entry, "Text12"), QString("05/03/26"));
        auto *payment = entry->findChild<QComboBox *>("Combo1");
        QCOMPARE(payment->currentText(), QString("Contanti"));
        QCOMPARE(payment->count(), 3);
        QCOMPARE(payment->itemText(1), QString("Pos"));
        QCOMPARE(payment->itemText(2), QString("Assegno"));
        QVERIFY(Form::isRequired(entry->findChild<QLineEdit *>("Text7")));
        // The first-name box must exist on the private screen and be absent from the company one,
        // so the comparison fails on either mistake.
        QCOMPARE(entry->findChild<QLineEdit *>("Text8") != nullptr, !legal);
        if (!legal)
            QVERIFY(Form::isRequired(entry->findChild<QLineEdit *>("Text8")));
        // The company screen has two more result boxes, withholding and invoice total, which are
        // added to the list below.
        QStringList readOnly{"Text9", "Text14", "Text6", "Text5", "Text11"};
        if (legal)
            readOnly << "Text15"
                     << "Text16";
        for (const QString &name : readOnly) {
            auto *box = entry->findChild<QLineEdit *>(name);
            // The pointer is tested first, so a missing box fails with its name in the report
            // instead of crashing on isReadOnly() or on the text() call that follows.
            QVERIFY2(box && box->isReadOnly(), qPrintable(name));
            QCOMPARE(box->text(), QString());
        }
        QVERIFY(!legal || !entry->findChild<QLineEdit *>("Text16")->text().size());
    }

    // Fees as typed in the six boxes (visit, vaccines, surgery, medical, lab, therapy) and the
    // amounts the screen shows (total, taxable, ENPAV, IVA[, withholding, invoice total]).
    void calculationShowsTheAmounts_data()
    {
        // Expected amounts come from dividing the typed total back into its parts. From 17/09/2011
        // the private divisor is 1,02 × (1 + rate), as IVA also falls on the 2% ENPAV; at the old
        // 20% it is 1,22, with IVA on the taxable amount alone. The company divisor is 1,02 × (1 +
        // rate) − 0,20, because the 20% withholding is taken off what the client pays.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("fees");
        // The order here must match the list built in calculationShowsTheAmounts; company rows
        // carry six values and private rows four.
        QTest::addColumn<QStringList>("shown");
        // Each invoice is computed at the rate in force on its date: 20% until 16/09/2011, 21%
        // from 17/09/2011, 22% from 01/10/2013.
        QTest::addColumn<QString>("date");
        // This is the caption expected beside the IVA box, not a number to calculate with.
        QTest::addColumn<QString>("rate");
        // Round figures for 22%: 100 taxable, 2 ENPAV and 22% of 102 = 22,44 add up to 124,44. The
        // empty date stands for the fixed day.
        QTest::newRow("private 22% today")
            << "InserimentoS" << QStringList{"100", "24,44", "0", "0", "0", "0"}
            << QStringList{"124,44", "100", "2", "22,44"} << ""
            << "IVA 22%";
        // Dividing 100 by 1,2444 gives 80,36 taxable; ENPAV is 1,61 and IVA 18,03, which add up to
        // 100 again. Together with the next row it pins the change of rate to the exact day.
        QTest::newRow("private 22%, first day")
            << "InserimentoS" << QStringList{"100", "0", "0", "0", "0", "0"}
            << QStringList{"100", "80,36", "1,61", "18,03"} << "01/10/13"
            << "IVA 22%";
        QTest::newRow("private 21%, last day")
            << "InserimentoS" << QStringList{"100", "23,42", "0", "0", "0", "0"}
            << QStringList{"123,42", "100", "2", "21,42"} << "30/09/13"
            << "IVA 21%";
        // The divisor is 1,02 × 1,21 = 1,2342, so 100 gives 81,02. The date has a four-digit year
        // here, which the box must accept as well as the short form.
        QTest::newRow("private 21%, first day")
            << "InserimentoS" << QStringList{"100", "0", "0", "0", "0", "0"}
            << QStringList{"100", "81,02", "1,62", "17,36"} << "17/09/2011"
            << "IVA 21%";
        // One day earlier the old formula applies: 122 / 1,22 = 100, and IVA is 20% of 100, not of
        // 102.
        QTest::newRow("private 20%, last day")
            << "InserimentoS" << QStringList{"100", "22", "0", "0", "0", "0"}
            << QStringList{"122", "100", "2", "20"} << "16/09/11"
            << "IVA 20%";
        // The client pays 104,44 net of withholding: 100 + 2 + 22,44 − 20. Adding the 20 back
        // gives the invoice total of 124,44.
        QTest::newRow("legal 22% today")
            << "InserimentoSG" << QStringList{"104,44", "0", "0", "0", "0", "0"}
            << QStringList{"104,44", "100", "2", "22,44", "20", "124,44"} << ""
            << "IVA 22%";
        QTest::newRow("legal 21%")
            << "InserimentoSG" << QStringList{"100", "0", "0", "0", "0", "0"}
            << QStringList{"100", "96,69", "1,93", "20,71", "19,34", "119,34"} << "15/03/12"
            << "IVA 21%";
        // The rows below are dated in 2010, at 20%.
        QTest::newRow("private 100+22")
            << "InserimentoS" << QStringList{"100", "22", "0", "0", "0", "0"}
            << QStringList{"122", "100", "2", "20"} << "15/06/10"
            << "IVA 20%";
        // With the divisor 1,22 the taxable amount is 81,97, ENPAV 1,64 and IVA 16,39.
        QTest::newRow("private 100")
            << "InserimentoS" << QStringList{"100", "0", "0", "0", "0", "0"}
            << QStringList{"100", "81,97", "1,64", "16,39"} << "15/06/10"
            << "IVA 20%";
        // The calculation takes an empty or blank fee as 0, so 60 + 40 gives the same amounts as a
        // single 100. Saving is stricter about the first two boxes, as saveChecksInOrder shows.
        QTest::newRow("private, emptied boxes count 0")
            << "InserimentoS" << QStringList{"60", "40", "", " ", "", ""}
            << QStringList{"100", "81,97", "1,64", "16,39"} << "15/06/10"
            << "IVA 20%";
        // The fees add up to 0,6004, shown as 0,6. The parts are 0,492, 0,0098 and 0,0984, rounded
        // to 0,49, 0,01 and 0,1.
        QTest::newRow("private, cents in every box")
            << "InserimentoS" << QStringList{"0,1", "0,2", "0,3", "0,0004", "0", "0"}
            << QStringList{"0,6", "0,49", "0,01", "0,1"} << "15/06/10"
            << "IVA 20%";
        // On the company screen IVA falls on ENPAV at the old 20% too: 20% of 1020 is 204. The
        // divisor is therefore 1,224 − 0,20 = 1,024.
        QTest::newRow("legal 1024")
            << "InserimentoSG" << QStringList{"1000", "24", "0", "0", "0", "0"}
            << QStringList{"1024", "1000", "20", "204", "200", "1224"} << "15/06/10"
            << "IVA 20%";
        QTest::newRow("legal 100")
            << "InserimentoSG" << QStringList{"50", "20", "10", "10", "5", "5"}
            << QStringList{"100", "97,66", "1,95", "19,92", "19,53", "119,53"} << "15/06/10"
            << "IVA 20%";
        // 32 / 1,024 is exactly 31,25, so two amounts land halfway between cents: ENPAV 0,625 goes
        // down to 0,62 and IVA 6,375 goes up to 6,38. Both choose the even last digit; rounding
        // halves upwards would show 0,63 for ENPAV.
        QTest::newRow("legal tie to even")
            << "InserimentoSG" << QStringList{"32", "0", "0", "0", "0", "0"}
            << QStringList{"32", "31,25", "0,62", "6,38", "6,25", "38,25"} << "15/06/10"
            << "IVA 20%";
        // The total keeps three decimals, so 10,0015 becomes 10,002 while the other amounts stop
        // at cents. The invoice total follows total plus withholding, 10,002 + 1,95 = 11,95;
        // adding the rounded parts 9,77 + 0,2 + 1,99 would give 11,96.
        QTest::newRow("total to 3 decimals")
            << "InserimentoSG" << QStringList{"10,0015", "0", "0", "0", "0", "0"}
            << QStringList{"10,002", "9,77", "0,2", "1,99", "1,95", "11,95"} << "15/06/10"
            << "IVA 20%";
    }
    // Types the fees, the date and the client, calculates once and compares the caption of the IVA
    // box, the amounts and the client code with the row.
    void calculationShowsTheAmounts()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, fees);
        QFETCH(QStringList, shown);
        WorkFolder folder;
        FixedDay day(QDate(2026, 3, 5));
        MessageLog log;
        const qint64 code = Fixtures::client("Bianchi", "Anna");
        QWidget *entry = Ui::open(screen);
        for (int i = 0; i < 6; ++i)
            Ui::setText(entry, feeBoxes[i], fees[i]);
        QFETCH(QString, date);
        // An empty date in a row means the fixed day, written out so that it goes through the same
        // typing as the others.
        Ui::setText(entry, "Text12", date.isEmpty() ? QString("05/03/26") : date);
        Ui::setText(entry, "Text7", "Bianchi");
        if (screen == "InserimentoS")
            Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        // Checked before the amounts: if the screen refused the input, the report then shows its
        // message rather than a list of empty boxes.
        QCOMPARE(log.takeSummary(), QStringList());
        QString caption;
        // The caption is found as the label whose buddy is the IVA box, so the test does not
        // depend on the label's own name. With no such label the caption stays empty and the
        // comparison with the row fails.
        for (const QLabel *label : entry->findChildren<QLabel *>()) {
            if (label->buddy() == entry->findChild<QWidget *>("Text6"))
                caption = label->text();
        }
        QTEST(caption, "rate");
        // Total, taxable, ENPAV and IVA, in the order of the "shown" column; the company amounts
        // are appended after them.
        QStringList got{Ui::text(entry, "Text11"), Ui::text(entry, "Text14"),
                        Ui::text(entry, "Text5"), Ui::text(entry, "Text6")};
        if (screen == "InserimentoSG")
            got << Ui::text(entry, "Text15") << Ui::text(entry, "Text16");
        QCOMPARE(got, shown);
        QCOMPARE(Ui::text(entry, "Text9"), QString::number(code));
    }

    // A 20% rate the studio adds for a later day takes the formula of its day: IVA on the ENPAV
    // contribution too, as every rate since 17/09/2011.
    void addedRateTakesTheFormulaOfItsDay()
    {
        WorkFolder folder;
        FixedDay day(QDate(2027, 2, 1));
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        // The new rate starts on 1 January 2027, before the invoice date of 15 January. That date
        // also differs from the fixed day, 1 February.
        QVERIFY(VatRates::setAdded({{QDate(2027, 1, 1), 20}}));
        QWidget *entry = Ui::open("InserimentoS");
        Ui::setText(entry, feeBoxes[0], "100");
        // The fees add up to 122,40 = 100 × 1,02 × 1,20, so IVA is 20% of 102 = 20,4. The divisor
        // 1,22 of the older 20% would give 100,33 taxable, so the two formulas cannot be confused.
        Ui::setText(entry, feeBoxes[1], "22,40");
        Ui::setText(entry, "Text12", "15/01/27");
        Ui::setText(entry, "Text7", "Bianchi");
        Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE((QStringList{Ui::text(entry, "Text11"), Ui::text(entry, "Text14"),
                              Ui::text(entry, "Text5"), Ui::text(entry, "Text6")}),
                 (QStringList{"122,4", "100", "2", "20,4"}));
    }

    // Spaces count as empty. The blank-surname row leaves the first name empty too, which shows
    // that the surname is checked first.
    void searchChecksNames_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no surname") << ""
                                    << "Anna"
                                    << "Inserire Cognome Cliente"
                                    << "Text7";
        QTest::newRow("blank surname") << "  "
                                       << ""
                                       << "Inserire Cognome Cliente"
                                       << "Text7";
        QTest::newRow("no name") << "Bianchi"
                                 << " "
                                 << "Inserire Nome Cliente"
                                 << "Text8";
    }
    // Bianchi Anna is in the database, so a refusal can come from the missing name alone. After it
    // the focus must be in the box to be filled, and the code and total stay empty.
    void searchChecksNames()
    {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        QWidget *entry = openActive("InserimentoS");
        Ui::setText(entry, "Text7", surname);
        Ui::setText(entry, "Text8", name);
        Ui::click(entry, "Command3");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
        QCOMPARE(focused(), entry->findChild<QWidget *>(focus));
        QCOMPARE(Ui::text(entry, "Text9"), QString());
        QCOMPARE(Ui::text(entry, "Text11"), QString());
    }

    // On the private screen surname and first name must both match, hence one row for each
    // mismatch. The company screen does not reject an empty name: it searches for it and finds
    // nothing.
    void unknownClientKeepsTheScreenAndWhatWasTyped_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::newRow("private, other first name") << "InserimentoS"
                                                   << "Bianchi"
                                                   << "Carla";
        QTest::newRow("private, other surname") << "InserimentoS"
                                                << "Neri"
                                                << "Anna";
        QTest::newRow("legal, unknown name") << "InserimentoSG"
                                             << "Acme"
                                             << "";
        QTest::newRow("legal, empty name is searched") << "InserimentoSG"
                                                       << ""
                                                       << "";
    }
    // A search without a result must cost the user nothing: the screen stays open with fees and
    // names as typed, and a corrected name is enough to go on.
    void unknownClientKeepsTheScreenAndWhatWasTyped()
    {
        QFETCH(QString, screen);
        QFETCH(QString, surname);
        QFETCH(QString, name);
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        QPointer<QWidget> entry = openActive(screen);
        Ui::setText(entry, "Text1", "80");
        Ui::setText(entry, "Text3", "150,50");
        Ui::setText(entry, "Text7", surname);
        if (screen == "InserimentoS")
            Ui::setText(entry, "Text8", name);
        Ui::click(entry, "Command3");
        // Not finding a client is a notice and comes without a beep, unlike the input errors.
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Cliente trovato"});
        // The check also delivers pending deletions, so a screen that had begun to close would be
        // caught here.
        QVERIFY(!isClosed(entry));
        QCOMPARE(focused(), entry->findChild<QWidget *>("Text7"));
        QCOMPARE(Ui::text(entry, "Text1"), QString("80"));
        QCOMPARE(Ui::text(entry, "Text3"), QString("150,50"));
        QCOMPARE(Ui::text(entry, "Text7"), surname);
        if (screen == "InserimentoS")
            QCOMPARE(Ui::text(entry, "Text8"), name);
        QCOMPARE(Ui::text(entry, "Text11"), QString());
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 0);

        // Corrected, the same screen finds the client and calculates the typed fees.
        Ui::setText(entry, "Text7", "Bianchi");
        if (screen == "InserimentoS")
            Ui::setText(entry, "Text8", "Anna");
        // The fees are not typed again before this second click, so a total can appear only if the
        // screen kept working after the failed search. The client is the first one in a new
        // folder, hence code 1.
        Ui::click(entry, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(entry, "Text9"), QString("1"));
        QVERIFY(!Ui::text(entry, "Text11").isEmpty());
    }

    // The search ignores case and matches a typed apostrophe with the underscore used in the
    // stored surname: "d'angelo" finds "D_Angelo", and "MARIA" finds "Maria".
    void searchFindsTheStoredForms()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("D_Angelo", "Maria");
        // A second identical client makes the match ambiguous on purpose. Codes are given in
        // sequence, so second - 1 below is the code of the first.
        const qint64 second = Fixtures::client("D_Angelo", "Maria");
        QWidget *entry = Ui::open("InserimentoS");
        Ui::setText(entry, "Text7", "d'angelo");
        Ui::setText(entry, "Text8", "MARIA");
        Ui::click(entry, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        // The first client found; the box shows the apostrophe again and the stored first name.
        QCOMPARE(Ui::text(entry, "Text9"), QString::number(second - 1));
        QCOMPARE(Ui::text(entry, "Text7"), QString("d'angelo"));
        QCOMPARE(Ui::text(entry, "Text8"), QString("Maria"));
    }

    // The company screen looks at the surname or company name alone, so it also finds a private
    // person, Rossi Mario, typed in lower case. A second search must replace the first client, and
    // it is the second one that the invoice carries.
    void legalSearchUsesTheNameAloneAndCanBeRepeated()
    {
        WorkFolder folder;
        MessageLog log;
        const qint64 person = Fixtures::client("Rossi", "Mario");
        const qint64 company = Fixtures::client("Zoo S.r.l.", "");
        QWidget *entry = Ui::open("InserimentoSG");
        Ui::setText(entry, "Text7", "rossi");
        Ui::click(entry, "Command3");
        QCOMPARE(Ui::text(entry, "Text9"), QString::number(person));
        Ui::setText(entry, "Text7", "Zoo S.r.l.");
        Ui::click(entry, "Command3");
        QCOMPARE(Ui::text(entry, "Text9"), QString::number(company));
        // No fee was typed: the initial zeros count as filled in, so the invoice can be saved.
        Ui::click(entry, "Command1");
        // The log has not been read since the start of the test, so this single entry also proves
        // that both searches passed without a message.
        QCOMPARE(log.takeSummary(),
                 QStringList{"Confirmation:CONFERMA:Inserimento effettuato: fattura N° 1/" +
                             QString::number(Clock::currentYear())});
        QCOMPARE(onlyInvoice()["Codice_cliente"].toString(), QString::number(company));
    }

    // Box and label are paired here because the error names the fee by its label on the screen.
    void feeThatIsNotANumberIsNamed_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::newRow("visit") << "Text1"
                               << "Importo Visita";
        QTest::newRow("vaccines") << "Text2"
                                  << "Importo Vaccini";
        QTest::newRow("surgery") << "Text3"
                                 << "Importo Chirurgia";
        QTest::newRow("medical") << "Text4"
                                 << "Prestazioni Mediche";
        QTest::newRow("laboratory") << "Text13"
                                    << "Esami di Laboratorio";
        QTest::newRow("therapy") << "Text10"
                                 << "Importo terapia";
    }
    // Decimals are written with a comma, so "12.50" is refused rather than read as 12,50 or 1250.
    // The same error must come from the calculation and from the save.
    void feeThatIsNotANumberIsNamed()
    {
        QFETCH(QString, box);
        QFETCH(QString, label);
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        QWidget *entry = openActive("InserimentoS");
        Ui::setText(entry, "Text1", "100");
        // In the "visit" row this overwrites the 100 just typed; in the others the visit stays
        // valid and the bad box is the only obstacle.
        Ui::setText(entry, box, "12.50");
        Ui::setText(entry, "Text7", "Bianchi");
        Ui::setText(entry, "Text8", "Anna");
        const QString error =
            "Error:ERRORE:" + label + " non valido: scrivere un numero, per esempio 12,50";
        Ui::click(entry, "Command3");
        QCOMPARE(log.takeSummary(), (QStringList{error, "Beep"}));
        QCOMPARE(focused(), entry->findChild<QWidget *>(box));
        QCOMPARE(Ui::text(entry, "Text11"), QString());

        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), (QStringList{error, "Beep"}));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 0);
        // Numerazione holds the last number given in each year. It must stay empty as well, or a
        // refused save would leave a gap in the sequence.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione").toInt(), 0);
    }

    // No fee is negative, and no total is beyond what an electronic invoice can carry: said
    // at the calculation and at "Salva", and nothing is numbered.
    void amountsAnInvoiceCannotCarry_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString tooLarge = "Importi troppo grandi: il totale della fattura non può superare "
                                 "99.999.999.999,99 euro";
        QTest::newRow("negative visit")
            << "InserimentoS"
            << "Text1"
            << "-100"
            << "Importo Visita non valido: l'importo non può essere negativo";
        // The smallest negative amount in cents, on the last box of the company screen.
        QTest::newRow("negative therapy, company")
            << "InserimentoSG"
            << "Text10"
            << "-0,01"
            << "Importo terapia non valido: l'importo non può essere negativo";
        QTest::newRow("a thousand billion") << "InserimentoS"
                                            << "Text1"
                                            << "1000000000000" << tooLarge;
        // The fee alone is within the limit, but it is what the client pays net of withholding. At
        // 22% the withholding is about 19,1 billion, so the invoice total comes to some 119
        // billion and the limit must be checked on that figure.
        QTest::newRow("company, over with the IVA") << "InserimentoSG"
                                                    << "Text1"
                                                    << "99999999999" << tooLarge;
    }
    // Clicks calculate and then save with the same wrong amount. Both must give the same error, no
    // total may appear, and neither an invoice nor a number may be stored.
    void amountsAnInvoiceCannotCarry()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        WorkFolder folder;
        MessageLog log;
        const bool legal = screen == "InserimentoSG";
        Fixtures::client(legal ? "Zoo S.r.l." : "Bianchi", legal ? "" : "Anna");
        QWidget *entry = openActive(screen);
        Ui::setText(entry, box, typed);
        Ui::setText(entry, "Text7", legal ? "Zoo S.r.l." : "Bianchi");
        if (!legal)
            Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + error, "Beep"}));
        QCOMPARE(Ui::text(entry, "Text11"), QString());
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + error, "Beep"}));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 0);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione").toInt(), 0);
    }

    // A date of another year than the numbering's asks before a number is given: "No" keeps
    // the screen and numbers nothing.
    void dateOfAnotherYearAsksFirst()
    {
        WorkFolder folder;
        FixedDay day(QDate(2027, 1, 3));
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        // With invoice 3 of 2027 already present, the next number is 4, which the question has to
        // quote.
        Fixtures::invoice({.year = 2027, .number = 3, .total = 10, .date = "02/01/27"});
        QWidget *entry = openActive("InserimentoS");
        Ui::setText(entry, "Text1", "10");
        Ui::setText(entry, "Text12", "30/12/26");
        Ui::setText(entry, "Text7", "Bianchi");
        Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        const QString question = "Confirmation:CONFERMA:La data è del 2026 ma la fattura avrà il "
                                 "numero 4/2027: continuare?";
        Ui::click(entry, "Command1");
        // The log covers the calculation as well, so the question belongs to the save alone. No
        // answer has been set yet and the log replies "No": the one invoice counted next is the
        // fixture's, and the focus goes to the date.
        QCOMPARE(log.takeSummary(), QStringList{question});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 1);
        QCOMPARE(focused(), entry->findChild<QWidget *>("Text12"));
        log.answer(true);
        // Saving again needs no new calculation. The question is asked once more, and after "Yes"
        // the typed date is stored unchanged beside the number of 2027.
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{question,
                              "Confirmation:CONFERMA:Inserimento effettuato: fattura N° 4/2027"}));
        QCOMPARE(
            TestDb::scalar("SELECT Data_fattura FROM Fatture WHERE numerofattura = 4").toString(),
            QString("30/12/26"));
    }

    // Fees that are not numbers from one box onwards, in screen order: the first of them on the
    // screen is the one named, at the calculation and at "Salva", on both screens.
    void firstBadFeeOnTheScreenIsNamed_data()
    {
        // Two screens, two buttons and three starting boxes make twelve rows. firstBad is an index
        // into feeBoxes, not a box number.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("atSave");
        QTest::addColumn<int>("firstBad");
        for (const char *screen : {"InserimentoS", "InserimentoSG"}) {
            for (const bool atSave : {false, true}) {
                for (int first = 0; first < 3; ++first)
                    QTest::addRow("%s, %s, from %s", screen, atSave ? "Salva" : "calculation",
                                  feeBoxes[first])
                        << QString(screen) << atSave << first;
            }
        }
    }
    // From the chosen box to the last, all fees are made invalid, so several errors compete.
    // Exactly one must be reported, for the first box in screen order, and the focus must go
    // there.
    void firstBadFeeOnTheScreenIsNamed()
    {
        QFETCH(QString, screen);
        QFETCH(bool, atSave);
        QFETCH(int, firstBad);
        // Parallel to feeBoxes: the same index gives a box and its label, so a change in one order
        // needs the same change in the other.
        static const char *const labels[] = {"Importo Visita",       "Importo Vaccini",
                                             "Importo Chirurgia",    "Prestazioni Mediche",
                                             "Esami di Laboratorio", "Importo terapia"};
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        QWidget *entry = openActive(screen);
        Ui::setText(entry, "Text7", "Bianchi");
        if (screen == "InserimentoS")
            Ui::setText(entry, "Text8", "Anna");
        // For the save, a calculation with the initial zeros comes first so that the client is
        // already found; the fees spoiled afterwards are then the reason for the refusal.
        if (atSave) {
            Ui::click(entry, "Command3");
            QCOMPARE(log.takeSummary(), QStringList());
        }
        for (int i = firstBad; i < 6; ++i)
            Ui::setText(entry, feeBoxes[i], "1.5");
        Ui::click(entry, atSave ? "Command1" : "Command3");
        QCOMPARE(log.takeSummary(),
                 (QStringList{QString("Error:ERRORE:") + labels[firstBad] +
                                  " non valido: scrivere un numero, per esempio 12,50",
                              "Beep"}));
        QCOMPARE(focused(), entry->findChild<QWidget *>(feeBoxes[firstBad]));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 0);
    }

    // The rows walk through the checks in their order: visit, vaccines, client name, date present,
    // date valid, client searched. The early rows leave the later boxes empty too, so a check made
    // too soon would show the wrong message.
    void saveChecksInOrder_data()
    {
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("vaccines");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "Inserire Importo Visita"
                                   << "Text1";
        QTest::newRow("no vaccines") << "10"
                                     << " "
                                     << ""
                                     << ""
                                     << "Inserire Importo Vaccini"
                                     << "Text2";
        QTest::newRow("no surname") << "10"
                                    << "0"
                                    << ""
                                    << ""
                                    << "Inserire Cliente"
                                    << "Text7";
        QTest::newRow("no date") << "10"
                                 << "0"
                                 << "Bianchi"
                                 << " "
                                 << "Inserire Data Fattura"
                                 << "Text12";
        // A surname typed but never searched: no client, nothing to invoice.
        QTest::newRow("31 February") << "10"
                                     << "0"
                                     << "Bianchi"
                                     << "31/02/26"
                                     << "Data Fattura non valida: scriverla come giorno/mese/anno, "
                                        "per esempio 07/04/2026"
                                     << "Text12";
        // 2025 is not a leap year, so the day does not exist although the text has the right
        // shape.
        QTest::newRow("29 February of a common year")
            << "10"
            << "0"
            << "Bianchi"
            << "29/02/25"
            << "Data Fattura non valida: scriverla come giorno/mese/anno, per esempio 07/04/2026"
            << "Text12";
        // Read as day/month, 12/13 has no valid month; it must not be turned round into 13
        // December.
        QTest::newRow("month 13") << "10"
                                  << "0"
                                  << "Bianchi"
                                  << "12/13/26"
                                  << "Data Fattura non valida: scriverla come giorno/mese/anno, "
                                     "per esempio 07/04/2026"
                                  << "Text12";
        QTest::newRow("not a date") << "10"
                                    << "0"
                                    << "Bianchi"
                                    << "ieri"
                                    << "Data Fattura non valida: scriverla come giorno/mese/anno, "
                                       "per esempio 07/04/2026"
                                    << "Text12";
        // Everything typed is valid, but Command3 was not clicked: a name in the box is not
        // enough, the client must have been found.
        QTest::newRow("never searched") << "10"
                                        << "0"
                                        << "Bianchi"
                                        << "05/03/26"
                                        << "Ricercare il Cliente"
                                        << "Text7";
    }
    // Goes straight to Command1 without calculating. Both screens must give the same message and
    // focus; the first-name box is left alone, since saving does not ask for it.
    void saveChecksInOrder()
    {
        QFETCH(QString, visit);
        QFETCH(QString, vaccines);
        QFETCH(QString, surname);
        QFETCH(QString, date);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        for (const QString screen : {"InserimentoS", "InserimentoSG"}) {
            // Declared inside the loop so that the second screen starts with its own folder and an
            // empty log.
            WorkFolder folder;
            MessageLog log;
            Fixtures::client("Bianchi", "Anna");
            QWidget *entry = openActive(screen);
            Ui::setText(entry, "Text1", visit);
            Ui::setText(entry, "Text2", vaccines);
            Ui::setText(entry, "Text7", surname);
            // The screen opens with today's date, so the rows about a missing date work only
            // because the box is overwritten.
            Ui::setText(entry, "Text12", date);
            Ui::click(entry, "Command1");
            QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
            QCOMPARE(focused(), entry->findChild<QWidget *>(focus));
            QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 0);
        }
    }

    // Follows one private invoice from typing to the stored row, including the difference between
    // a fee left blank and a fee of 0, and the closing of the screen after the save.
    void privateInvoiceIsStored()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 3, 5));
        MessageLog log;
        // The code is larger than 32 bits can hold (the unsigned maximum is 4294967295), so a
        // narrower integer anywhere between the search and the stored row would change it.
        const qint64 code = Fixtures::client("Bianchi", "Anna", {{"Codice_cliente", 5000000000LL}});
        QPointer<QWidget> entry = Ui::open("InserimentoS");
        Ui::setText(entry, "Text1", "100");
        Ui::setText(entry, "Text2", "0");
        Ui::setText(entry, "Text3", "");
        Ui::setText(entry, "Text4", "");
        Ui::setText(entry, "Text13", "0");
        // Blank like the two emptied boxes above, but with a space: it must also be stored as
        // NULL.
        Ui::setText(entry, "Text10", " ");
        Ui::choose(entry, "Combo1", "Pos");
        Ui::setText(entry, "Text7", "Bianchi");
        Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        // Dated today, 05/03/26: at 22%.
        QCOMPARE(Ui::text(entry, "Text14"), QString("80,36"));
        // A fee changed after the calculation still reaches the stored amounts.
        Ui::setText(entry, "Text2", "22");
        // No second calculation is made after the vaccines change to 22, so the save has to work
        // out the amounts itself: 122 / 1,2444 = 98,04 instead of the 80,36 on the screen.
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Confirmation:CONFERMA:Inserimento effettuato: fattura N° 1/2026"});
        QVERIFY(isClosed(entry));

        const QVariantMap row = onlyInvoice();
        QCOMPARE(row["anno_riferimento"].toInt(), 2026);
        QCOMPARE(row["numerofattura"].toInt(), 1);
        QCOMPARE(row["Importo_visita"].toDouble(), 100.0);
        QCOMPARE(row["Importo_vaccini"].toDouble(), 22.0);
        // Boxes left blank are stored as NULL, while a typed 0 is stored as 0.
        QVERIFY(row["Importo_chirurgia"].isNull());
        QVERIFY(row["Importo_prest_mediche"].isNull());
        QCOMPARE(row["esami_di_laboratorio"].toDouble(), 0.0);
        // NULL converts to 0.0 as well, so the comparison above could not tell a stored zero from
        // a missing value without this line.
        QVERIFY(!row["esami_di_laboratorio"].isNull());
        QVERIFY(row["importo_terapia"].isNull());
        QCOMPARE(row["data_fattura"].toString(), QString("05/03/26"));
        QCOMPARE(row["totale_imponibile"].toDouble(), 98.04);
        QCOMPARE(row["enpav_2"].toDouble(), 1.96);
        // The column holds the IVA of the invoice whatever its rate: 22% of 98,04 + 1,96 = 100.
        // The rate itself is in aliquota_iva.
        QCOMPARE(row["iva_20"].toDouble(), 22.0);
        QCOMPARE(row["totale_complessivo"].toDouble(), 122.0);
        QCOMPARE(row["aliquota_iva"].toInt(), 22);
        // Withholding and Totale_fattura belong to company invoices; on a private one they stay
        // NULL and the total is in totale_complessivo.
        QVERIFY(row["ritenuta_acconto"].isNull());
        QVERIFY(row["Totale_fattura"].isNull());
        QCOMPARE(row["Codice_cliente"].toString(), QString::number(code));
        QCOMPARE(row["Tipo_Pagamento"].toString(), QString("Pos"));
        QCOMPARE(row["stato_fattura"].toString(), QString("Attiva"));
        QCOMPARE(TestDb::scalar("SELECT numero_fattura FROM Numerazione WHERE "
                                "anno_riferimento = 2026")
                     .toInt(),
                 1);
    }

    // The company counterpart: the row must also carry the withholding and the invoice total. The
    // day is not fixed here, so the expected year is read from the clock.
    void legalInvoiceIsStored()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Zoo S.r.l.", "");
        QWidget *entry = Ui::open("InserimentoSG");
        Ui::setText(entry, "Text1", "50,5");
        Ui::setText(entry, "Text2", "49,5");
        // Dated in 2010: at 20%.
        Ui::setText(entry, "Text12", "15/06/10");
        Ui::setText(entry, "Text7", "Zoo S.r.l.");
        Ui::click(entry, "Command3");
        // The date is of 2010 while the number is of the current year, so the save will ask first;
        // the "Yes" has to be ready before the click.
        log.answer(true);
        Ui::click(entry, "Command1");
        const QString year = QString::number(Clock::currentYear());
        QCOMPARE(
            log.takeSummary(),
            (QStringList{"Confirmation:CONFERMA:La data è del 2010 ma la fattura avrà il "
                         "numero 1/" +
                             year + ": continuare?",
                         "Confirmation:CONFERMA:Inserimento effettuato: fattura N° 1/" + year}));
        const QVariantMap row = onlyInvoice();
        QCOMPARE(row["Importo_visita"].toDouble(), 50.5);
        QCOMPARE(row["totale_imponibile"].toDouble(), 97.66);
        QCOMPARE(row["enpav_2"].toDouble(), 1.95);
        QCOMPARE(row["iva_20"].toDouble(), 19.92);
        QCOMPARE(row["ritenuta_acconto"].toDouble(), 19.53);
        // Two totals are stored: 119,53 is the invoice total, and totale_complessivo is the 100 of
        // the typed fees, 50,5 + 49,5, which the client pays net of the 19,53 withheld.
        QCOMPARE(row["Totale_fattura"].toDouble(), 119.53);
        QCOMPARE(row["totale_complessivo"].toDouble(), 100.0);
    }

    // A flat-rate studio: IVA and withholding 0,00 under "Regime forfettario", the stamp duty
    // shown, and the invoice stored with its regime and stamp duty.
    void flatRateInvoice_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<QString>("fee");
        // The first five values are total, taxable, ENPAV, IVA and stamp duty; company rows add
        // withholding and invoice total. The code below reads the stamp duty as shown[4], so its
        // place matters.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<double>("total");
        // Without IVA the divisor is 1,02, so 102 gives 100 and 2. The stamp duty of 2,00 is added
        // when the client pays it, for 104; when the studio bears it, as in the next row, the
        // total stays 102.
        QTest::newRow("private, 102, charged")
            << "InserimentoS" << true << "102"
            << QStringList{"104", "100", "2", "0,00", "2,00 (a carico del cliente)"} << 104.0;
        QTest::newRow("private, 102, borne")
            << "InserimentoS" << false << "102"
            << QStringList{"102", "100", "2", "0,00", "2,00 (a carico dello studio)"} << 102.0;
        // This row and the next lie on the two sides of the stamp duty threshold: 77,47 owes none,
        // while 77,52 does and becomes 79,52.
        QTest::newRow("legal, 77,47")
            << "InserimentoSG" << true << "77,47"
            << QStringList{"77,47", "75,95", "1,52", "0,00", "non dovuta", "0,00", "77,47"}
            << 77.47;
        QTest::newRow("legal, 77,52")
            << "InserimentoSG" << true << "77,52"
            << QStringList{"79,52", "76",   "1,52", "0,00", "2,00 (a carico del cliente)",
                           "0,00",  "79,52"}
            << 79.52;
    }
    // Saves a flat-rate studio, then calculates and stores an invoice, comparing the screen with
    // the row written.
    void flatRateInvoice()
    {
        QFETCH(QString, screen);
        QFETCH(bool, charged);
        QFETCH(QString, fee);
        QFETCH(QStringList, shown);
        QFETCH(double, total);
        WorkFolder folder;
        MessageLog log;
        // The studio's data go to a settings file inside the work folder, so the regime set here
        // does not touch other settings. This must come before Studio::save, and both before the
        // screen opens.
        Settings::useFile(folder.filePath("impostazioni.ini"));
        StudioData studio;
        studio.regime = Studio::FlatRateRegime;
        studio.stampCharged = charged;
        QVERIFY(Studio::save(studio));
        const bool legal = screen == "InserimentoSG";
        Fixtures::client("Bianchi", legal ? "" : "Anna");
        QWidget *entry = Ui::open(screen);
        Ui::setText(entry, "Text1", fee);
        Ui::setText(entry, "Text7", "Bianchi");
        if (!legal)
            Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        QStringList got{Ui::text(entry, "Text11"), Ui::text(entry, "Text14"),
                        Ui::text(entry, "Text5"), Ui::text(entry, "Text6"),
                        Ui::text(entry, "Text17")};
        if (legal)
            got << Ui::text(entry, "Text15") << Ui::text(entry, "Text16");
        QCOMPARE(got, shown);
        QStringList captions;
        for (QLabel *label : entry->findChildren<QLabel *>())
            captions << label->text();
        QVERIFY(captions.contains("IVA - Regime forfettario"));
        // The comparison with legal works both ways: the withholding caption must be on the
        // company screen and must not be on the private one.
        QCOMPARE(captions.contains("Ritenuta d'acconto - Regime forfettario"), legal);
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{QString("Confirmation:CONFERMA:Inserimento effettuato: fattura N° "
                                     "1/%1")
                                 .arg(Clock::currentYear())});
        const QVariantMap row = onlyInvoice();
        // Placed after the row is read and before its comparisons, because a failing QCOMPARE
        // leaves the method at once and would skip this call.
        Settings::useFile(QString());
        QCOMPARE(row["regime_fiscale"].toString(), QString("RF19"));
        QCOMPARE(row["iva_20"].toDouble(), 0.0);
        QCOMPARE(row["totale_complessivo"].toDouble(), total);
        // Stamp duty not owed is stored as NULL, not as 0.
        QCOMPARE(row["imposta_bollo"].isNull(), shown[4] == "non dovuta");
        // A company invoice stores its withholding even though it is 0,00 here; NULL is kept for
        // the private screen, which has none.
        QCOMPARE(row["ritenuta_acconto"].isNull(), !legal);
    }

    // Each opening issues one invoice; the numbers follow the year the screen was opened in.
    void numbersFollowTheYearOfOpening()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        // Fills in and calculates an invoice but does not save it, so the caller can change the
        // clock or the prepared answer before clicking Command1.
        const auto issue = [](const QString &screen, const QString &date) {
            // A screen closed by the previous save may still be waiting for its deletion. Removing
            // it first ensures that opening or finding a screen by name does not meet the old one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QWidget *entry = Ui::open(screen);
            Ui::setText(entry, "Text1", "10");
            Ui::setText(entry, "Text7", "Bianchi");
            if (screen == "InserimentoS")
                Ui::setText(entry, "Text8", "Anna");
            Ui::setText(entry, "Text12", date);
            Ui::click(entry, "Command3");
            return entry;
        };
        FixedDay day(QDate(2026, 12, 31));
        issue("InserimentoS", "30/12/26");
        Ui::click(Screens::find("InserimentoS"), "Command1");
        // Keeps its own pointer, as this screen stays open across the change of year. It is the
        // company screen and gets 2/2026 after the private 1/2026, so both draw on one sequence.
        QWidget *lateEntry = issue("InserimentoSG", "31/12/26");
        // Midnight passes while the screen is open.
        Clock::setToday(QDate(2027, 1, 1));
        Ui::click(lateEntry, "Command1");
        // Opened after midnight, so it starts the new sequence at 1/2027.
        issue("InserimentoS", "01/01/27");
        Ui::click(Screens::find("InserimentoS"), "Command1");
        // A typed date of another year does not change the sequence.
        issue("InserimentoS", "15/06/25");
        // The date of 2025 makes the save ask; the number offered is still 2/2027.
        log.answer(true);
        Ui::click(Screens::find("InserimentoS"), "Command1");
        const QString question = "Confirmation:CONFERMA:La data è del 2025 ma la fattura avrà il "
                                 "numero 2/2027: continuare?";
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Confirmation:CONFERMA:Inserimento effettuato: fattura N° 1/2026",
                              "Confirmation:CONFERMA:Inserimento effettuato: fattura N° 2/2026",
                              "Confirmation:CONFERMA:Inserimento effettuato: fattura N° 1/2027",
                              question,
                              "Confirmation:CONFERMA:Inserimento effettuato: fattura N° 2/2027"}));
        QStringList got;
        // rowid follows the order of insertion here, so the list shows the numbers in the order in
        // which they were given.
        for (const QVariantMap &row :
             TestDb::rows("SELECT anno_riferimento, numerofattura FROM Fatture ORDER BY rowid"))
            got << row["anno_riferimento"].toString() + "/" + row["numerofattura"].toString();
        QCOMPARE(got, (QStringList{"2026/1", "2026/2", "2027/1", "2027/2"}));
        // The last number of 2026 must still be 2 after the invoices of 2027: years are counted
        // separately.
        QCOMPARE(TestDb::scalar("SELECT numero_fattura FROM Numerazione WHERE "
                                "anno_riferimento = 2026")
                     .toInt(),
                 2);
    }

    // The number and the invoice must be stored together or not at all. After a refused insert the
    // screen stays open, and a second click saves with number 1, not 2.
    void failedStoreKeepsTheScreen()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        QPointer<QWidget> entry = Ui::open("InserimentoS");
        Ui::setText(entry, "Text1", "10");
        Ui::setText(entry, "Text7", "Bianchi");
        Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        // Refused after the calculation, so it is the save that fails; the text given here is what
        // the screen must show as its error.
        TestDb::refuseInserts("Fatture", "disco pieno");
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:disco pieno"});
        QVERIFY(!isClosed(entry));
        // No number may remain from the failed attempt, otherwise the retry would receive 2.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione").toInt(), 0);
        TestDb::allowInserts("Fatture");
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Confirmation:CONFERMA:Inserimento effettuato: fattura N° 1/" +
                             QString::number(Clock::currentYear())});
        QCOMPARE(onlyInvoice()["numerofattura"].toInt(), 1);
    }

    // Leaving with Command2 after a successful calculation closes the screen without a question
    // and stores nothing.
    void exitStoresNothing()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        QPointer<QWidget> entry = Ui::open("InserimentoS");
        Ui::setText(entry, "Text7", "Bianchi");
        Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        Ui::click(entry, "Command2");
        QVERIFY(isClosed(entry));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 0);
        QCOMPARE(log.takeSummary(), QStringList());
    }
};

// The .moc file included after this line holds the code that Qt's moc generates for the class.
// Since a class with Q_OBJECT is defined here in a .cpp file, the include has to stay, and has to
// come after the class; without it the test does not link.
ZAMPALOG_TEST(InvoiceEntryTest)
#include "InvoiceEntryTest.moc"
