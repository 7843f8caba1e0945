/*
 * Drives the yearly Sistema Tessera Sanitaria screen as a user would, by pressing its buttons and
 * reading its boxes and list back by object name. Before a test runs, a fresh work folder, a fixed
 * day, a settings file, the studio's data, a certificate and four invoices are put in place, and
 * afterwards they are taken down again. The invoice numbers kept in the fixture's fields are what
 * the tests use to recognise lines in the list. Messages go into a MessageLog, which is emptied as
 * it is read, so a test checks what one press produced. Sending goes to a local stub that uses the
 * same generated keys to decrypt what it receives.
 */
#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "core/tax/StsCertificate.h"
#include "core/tax/StsRecords.h"
#include "core/tax/StsSettings.h"
#include "core/tax/StudioData.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/StsKeys.h"
#include "support/StsStub.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <memory>

namespace {

// A complete set of studio data. init() stops the test if Studio::save refuses it, so a stricter
// rule for any of these values shows up there first.
StudioData validStudio()
{
    StudioData data;
    data.surname = QStringLiteral("Bianchi");
    data.name = QStringLiteral("Luca");
    data.vatNumber = QStringLiteral("01234567897");
    data.taxCode = QStringLiteral("BNACYG41W43T127Z");
    data.address = QStringLiteral("Via Appia Nuova 12");
    data.postCode = QStringLiteral("00183");
    data.town = QStringLiteral("Roma");
    data.province = QStringLiteral("RM");
    return data;
}

// Returns the new client's code by reading the highest Codice_cliente after the insert, which
// holds because nothing else adds clients in between. An empty taxCode is allowed and gives a
// client whose invoices the screen lists as "manca il codice fiscale".
qint64 addClient(const QString &surname, const QString &taxCode)
{
    TestDb::exec("INSERT INTO Anagrafica (tipo_persona, cognome, nome, codice_fiscale) VALUES "
                 "('Fisica', ?, 'Mario', ?)",
                 {surname, taxCode});
    return TestDb::scalar("SELECT MAX(Codice_cliente) FROM Anagrafica").toLongLong();
}

// Stores an invoice whose amounts all come from one Invoices::privatePerson call, so taxable,
// enpav, VAT and total agree with each other. The year and the "dd/MM/yy" date are separate
// arguments and the caller must keep them in step. The returned value is the number the list shows
// in its first column.
qint64 addInvoice(qint64 client, int year, const QString &date, double fee)
{
    Invoice invoice;
    invoice.year = year;
    invoice.visit = fee;
    invoice.vaccines = 0;
    const Amounts amounts = Invoices::privatePerson(fee, 22);
    invoice.taxable = amounts.taxable;
    invoice.enpav = amounts.enpav;
    invoice.vat = amounts.vat;
    invoice.total = amounts.total;
    invoice.vatRate = amounts.vatRate;
    invoice.date = date;
    invoice.clientCode = QString::number(client);
    invoice.paymentType = QStringLiteral("Pos");
    const Connection db;
    return Invoices::store(db, invoice);
}

// The list's lines as "number/year: state", in the list's order.
QStringList shownLines(QWidget *screen)
{
    // A missing list gives no lines instead of a crash, because the loop condition tests the
    // pointer before using it.
    auto *list = screen->findChild<QTableWidget *>("ListView1");
    QStringList lines;
    for (int row = 0; list && row < list->rowCount(); ++row)
        lines << QStringLiteral("%1/%2: %3")
                     .arg(list->item(row, 0)->text(), list->item(row, 1)->text(),
                          list->item(row, 5)->text());
    // Sorting as text makes the result independent of the order of the rows, so an expected list
    // must be in text order too. Text order is not number order: "10/2026" would come before
    // "2/2026".
    lines.sort();
    return lines;
}

} // namespace

// The screen of the yearly sending to the Sistema Tessera Sanitaria: the year due, its deadline,
// the certificate's expiry, the year's records and their states, opposition, preparation and
// sending through a private stand-in of the service.
class StsScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class, so all tests share one set of keys. If making them fails, the
    // reason is printed and no test runs.
    void initTestCase()
    {
        // Qt needs this call when resources are linked in from a static library, since nothing
        // else refers to them and the linker may leave them out.
        Q_INIT_RESOURCE(sts);
        QString problem;
        QVERIFY2(m_keys.make(&problem), qPrintable(problem));
    }
    // QtTest calls this before each test and again before each row of a data table, so no row sees
    // what an earlier one stored. The folder comes first because the data path and the settings
    // file lie inside it, and both are redirected before anything is saved.
    void init()
    {
        m_folder = std::make_unique<WorkFolder>();
        // 1 February 2027 falls before the 16 March deadline, so the year due is 2026, and the
        // dates below are chosen around that.
        m_day = std::make_unique<FixedDay>(QDate(2027, 2, 1));
        m_data = std::make_unique<ScopedEnvironment>(
            "XDG_DATA_HOME", QFile::encodeName(m_folder->filePath(QStringLiteral("dati"))));
        Settings::useFile(m_folder->filePath(QStringLiteral("impostazioni.ini")));
        QVERIFY(Studio::save(validStudio()));
        QVERIFY(StsSettings::setCertificatePath(m_keys.certificate()));
        // Three invoices belong to 2026 and one to 2025, and one of the 2026 ones is for a client
        // without a codice fiscale. The tests therefore expect three lines for 2026, of which two
        // can be sent, and one line for 2025.
        const qint64 rossi = addClient("Rossi", "RSSMRA85T10A562S");
        const qint64 verdi = addClient("Verdi", "");
        m_first = addInvoice(rossi, 2026, "01/02/26", 50);
        m_second = addInvoice(rossi, 2026, "02/03/26", 70);
        m_withoutCode = addInvoice(verdi, 2026, "03/03/26", 30);
        m_older = addInvoice(rossi, 2025, "10/10/25", 40);
    }
    // Also runs after a failed test. Screens are closed while their folder and settings still
    // exist, then the helpers end in the reverse of the order init() made them, the folder last.
    void cleanup()
    {
        Ui::closeAll();
        Settings::useFile(QString());
        m_data.reset();
        m_day.reset();
        m_folder.reset();
    }

    // Before 16 March the screen opens on the year before, with its deadline, the certificate's
    // expiry and that year's invoices to private persons.
    void opensOnTheYearDue()
    {
        MessageLog log;
        QWidget *screen = Ui::open("SistemaTesseraSanitaria");
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QString("Sistema Tessera Sanitaria"));
        QCOMPARE(Ui::text(screen, "Text1"), QString("2026"));
        QCOMPARE(Ui::text(screen, "Text2"), QString("16/03/2027"));
        // The expected expiry is read from the certificate itself, so newly made keys need no
        // change here. The validity check matters because an invalid date formats as an empty
        // string, which would make the comparison below say little.
        const StsCertificate::Certificate certificate = StsCertificate::current();
        QVERIFY(certificate.expiry.isValid());
        QCOMPARE(Ui::text(screen, "Text3"), "Certificato del Sistema TS valido fino al " +
                                                certificate.expiry.toString("dd/MM/yyyy"));
        // The invoice of 2025 must not appear. The one without a codice fiscale is listed all the
        // same, with the reason in place of the usual state.
        QCOMPARE(shownLines(screen),
                 (QStringList{QString("%1/2026: da inviare").arg(m_first),
                              QString("%1/2026: da inviare").arg(m_second),
                              QString("%1/2026: manca il codice fiscale").arg(m_withoutCode)}));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The certificate built into the program, expired by the day the screen opens, is shown
    // with its expiry, and nothing is prepared with it.
    void showsAnExpiredCertificate()
    {
        // Undoes the certificate path chosen in init(), so that the built-in certificate becomes
        // the current one.
        QVERIFY(StsSettings::setCertificatePath(QString()));
        const StsCertificate::Certificate builtIn = StsCertificate::current();
        // The test makes sense only if the built-in certificate has expired by the fixed day.
        // Should it be replaced by one that lasts longer, this line fails first and points to the
        // cause.
        QVERIFY(builtIn.expiry.isValid() && builtIn.expiry < QDate(2027, 2, 1));
        MessageLog log;
        QWidget *screen = Ui::open("SistemaTesseraSanitaria");
        const QString shown = Ui::text(screen, "Text3");
        QVERIFY2(shown.contains("scaduto il " + builtIn.expiry.toString("dd/MM/yyyy")),
                 qPrintable(shown));
        // The warning shows whole, the folder for the new certificate at its end included.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // A scroll bar maximum of 0 means the whole text fits in the box without scrolling. More
        // than one line proves that the text is long enough for this to matter. Both depend on the
        // final layout, hence the wait for the window above.
        auto *warning = screen->findChild<QPlainTextEdit *>("Text3");
        QVERIFY(warning && warning->isReadOnly());
        QCOMPARE(warning->verticalScrollBar()->maximum(), 0);
        QVERIFY2(warning->document()->lineCount() > 1, qPrintable(shown));
        // An expired certificate blocks preparation but not the view: the year's three lines are
        // still listed.
        QCOMPARE(shownLines(screen).size(), 3);
        Ui::click(screen, "Command1");
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("ERRORE"));
        QVERIFY2(messages[0].text.startsWith("File non preparato:"), qPrintable(messages[0].text));
        QVERIFY(QDir("sts/2026").entryList(QDir::Files).isEmpty());
    }

    // Another year shows its own invoices, through "Mostra" or Enter in "Anno"; a year that is
    // not one is refused.
    void showsTheChosenYear_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("enter");
        // Crosses both ways of asking with three inputs, giving six rows, so the button and the
        // Enter key are held to the same results.
        for (const bool enter : {false, true}) {
            const char *way = enter ? "Enter" : "Mostra";
            QTest::addRow("year before, %s", way) << "2025" << 1 << QStringList() << enter;
            QTest::addRow("year without invoices, %s", way)
                << "2024" << 0 << QStringList() << enter;
            // Zero lines are expected with the error, so the three lines of 2026 shown at opening
            // must be cleared and not stay under a year that was refused.
            QTest::addRow("not a year, %s", way)
                << "duemila" << 0
                << QStringList{"Error:ERRORE:Anno non valido: scrivere l'anno delle fatture, per "
                               "esempio 2026"}
                << enter;
        }
    }
    void showsTheChosenYear()
    {
        QFETCH(QString, year);
        QFETCH(int, lines);
        QFETCH(QStringList, messages);
        QFETCH(bool, enter);
        MessageLog log;
        QWidget *screen = Ui::open("SistemaTesseraSanitaria");
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        auto *yearBox = screen->findChild<QLineEdit *>("Text1");
        if (enter) {
            // Focus given with the mouse reason does not select the text, so selectAll() is needed
            // for the typed year to replace the "2026" already there. Without it the digits would
            // be added to the old ones.
            yearBox->setFocus(Qt::MouseFocusReason);
            yearBox->selectAll();
            QTest::keyClicks(yearBox, year);
            QTest::keyClick(yearBox, Qt::Key_Return);
        } else {
            Ui::setText(screen, "Text1", year);
            Ui::click(screen, "Command7");
        }
        QCOMPARE(log.takeSummary(), messages);
        const QStringList shown = shownLines(screen);
        QCOMPARE(shown.size(), lines);
        if (year == "2025")
            QCOMPARE(shown, QStringList{QString("%1/2025: da inviare").arg(m_older)});
    }

    // Opposition is marked on the chosen line; "Prepara" writes the owner-only file of the
    // records to send and says where.
    void oppositionAndPreparation()
    {
        MessageLog log;
        QWidget *screen = Ui::open("SistemaTesseraSanitaria");
        // Pressed before any line is selected, to check that the button refuses when it has no
        // invoice to work on.
        Ui::click(screen, "Command5");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Scegliere prima una fattura nell'elenco"});
        auto *list = screen->findChild<QTableWidget *>("ListView1");
        // Finds the line by its invoice number, so the test does not depend on the list's order.
        // If the loop runs off the end, the check after it stops the test before a wrong row is
        // selected.
        int row = 0;
        while (row < list->rowCount() && list->item(row, 0)->text() != QString::number(m_first))
            ++row;
        QVERIFY(row < list->rowCount());
        list->selectRow(row);
        Ui::click(screen, "Command5");
        QCOMPARE(log.takeSummary(), QStringList());
        QVERIFY(
            shownLines(screen).contains(QString("%1/2026: da inviare, opposizione").arg(m_first)));

        Ui::click(screen, "Command1");
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].kind == Message::Notice, qPrintable(messages[0].text));
        // The two documents are the first and second invoices. Opposition does not take a record
        // out of the file, while the invoice without a codice fiscale is left out.
        QVERIFY2(messages[0].text.startsWith("File preparati (2 documenti):\n"),
                 qPrintable(messages[0].text));
        // section() counts from 0, so 1 to 1 is the message's second line, which holds the path
        // alone.
        const QString path = messages[0].text.section('\n', 1, 1);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // On Unix, Qt reports the owner's rights twice, as Owner bits (0x7000) and as User bits
        // (0x0700). The mask 0x0777 drops the first group and keeps user, group and others, so the
        // result must be 0x0600: read and write for the user, nothing for anyone else.
        QCOMPARE(QFile::permissions(path) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // While another desk sends, "Prepara" and "Invia" say who sends and touch nothing.
    void anotherDeskSending_data()
    {
        QTest::addColumn<QString>("button");
        // Despite its name, this column holds the beginning of the message's text, to which the
        // test adds the part about the other desk.
        QTest::addColumn<QString>("title");
        QTest::newRow("Prepara") << "Command1"
                                 << "File non preparato:\n\n- ";
        QTest::newRow("Invia") << "Command2"
                               << "Invio non completato:\n\n- ";
    }
    void anotherDeskSending()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        // Credentials are saved first so that the refusal expected below is about the other desk
        // and not about missing ones.
        QVERIFY(StsSettings::saveCredentials({QStringLiteral("BNACYG41W43T127Z"),
                                              QStringLiteral("Segreta!2027"),
                                              QStringLiteral("1234567890")}));
        const Connection db;
        // This row plays the other desk. The start has today's date with a fixed 09:41, because
        // digits in a Qt date format are copied as they are, so the expected message can name the
        // exact time. The last column takes the current time of the real clock.
        TestDb::exec("INSERT INTO InviiInCorso (tipo, postazione, processo, invio, iniziato_il, "
                     "visto_il) VALUES ('sts', 'reception', 1, 'altro', ?, ?)",
                     {QDateTime::currentDateTime().toString("yyyy-MM-dd 09:41:00"),
                      QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")});
        MessageLog log;
        QWidget *screen = Ui::open("SistemaTesseraSanitaria");
        const QStringList before = shownLines(screen);
        Ui::click(screen, button);
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].kind, Message::Error);
        QVERIFY2(messages[0].text.startsWith(title + "un invio è già in corso (reception, 09:41)"),
                 qPrintable(messages[0].text));
        QCOMPARE(shownLines(screen), before);
        QVERIFY(QDir(m_folder->filePath("sts/2026")).entryList({"*.zip"}).isEmpty());
    }

    // "Invia" sends the year's records to the service (here its private stand-in) and shows
    // each line's protocollo; sent once, nothing goes again.
    void sendsThroughTheService()
    {
        const QString user = QStringLiteral("BNACYG41W43T127Z");
        const QString password = QStringLiteral("Segreta!2027");
        const QString pincode = QStringLiteral("1234567890");
        QVERIFY(StsSettings::saveCredentials({user, password, pincode}));
        // The stub decrypts through the fixture's keys. The lambda holds this, which is fine
        // because the stub is local to the test and ends before the fixture does.
        StsStub stub(user, password, [this](const QString &text) { return m_keys.decrypt(text); });
        QVERIFY(stub.start());
        {
            // The stub's address is read after start() has succeeded. The block releases the
            // settings object before the screen is opened.
            const auto settings = Settings::open();
            settings->setValue("sts/indirizzo", stub.address());
            settings->setValue("sts/attesa", 2);
            QVERIFY(Settings::saveOwnerOnly(*settings));
        }
        MessageLog log;
        QWidget *screen = Ui::open("SistemaTesseraSanitaria");
        // While the file goes, a progress window that can stop the sending keeps the screen's
        // own buttons from a second press.
        stub.answerDelay = 300;
        QString shown;
        // The click below returns only once the sending is over, so the progress window has to be
        // looked at from a timer set beforehand. It fires after 150 ms, while the stub still holds
        // back its answer. The text is copied only if the window is visible and window-modal, so
        // the one comparison after the click covers all of that.
        QTimer::singleShot(150, screen, [&] {
            const auto *progress = screen->findChild<QProgressDialog *>("Progress1");
            if (progress && progress->isVisible() && progress->windowModality() == Qt::WindowModal)
                shown = progress->labelText();
        });
        Ui::click(screen, "Command2");
        QCOMPARE(shown, QString("Invio del file 1 di 1 in corso"));
        // The progress window must be gone from the screen's children, not merely hidden, once the
        // sending ends.
        QVERIFY(!screen->findChild<QProgressDialog *>("Progress1"));
        stub.answerDelay = 0;
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        // The invoice without a codice fiscale is named as not sendable; the others go.
        QVERIFY2(messages[0].kind == Message::Notice, qPrintable(messages[0].text));
        QVERIFY2(messages[0].text.contains("protocollo 27010112345000001"),
                 qPrintable(messages[0].text));
        QCOMPARE(stub.problems, QStringList());
        QCOMPARE(stub.files.size(), 1);
        QCOMPARE(stub.pincodes, QStringList{pincode});
        auto *list = screen->findChild<QTableWidget *>("ListView1");
        QStringList protocols;
        for (int row = 0; row < list->rowCount(); ++row)
            protocols << list->item(row, 6)->text();
        protocols.sort();
        // Both invoices travelled in one file and so carry the same protocollo. The empty entry
        // belongs to the invoice without a codice fiscale and comes first after sorting.
        QCOMPARE(protocols, (QStringList{"", "27010112345000001", "27010112345000001"}));
        QVERIFY(shownLines(screen).contains(QString("%1/2026: inviata").arg(m_first)));

        // A second press must find nothing left, although one invoice of the year is still unsent
        // for want of a codice fiscale. The stub's file count staying at 1 shows that nothing went
        // out again.
        Ui::click(screen, "Command2");
        const QList<Message> again = log.take();
        QCOMPARE(again.size(), 1);
        QVERIFY2(again[0].text.startsWith("Nessuna fattura del 2026 da inviare"),
                 qPrintable(again[0].text));
        QCOMPARE(stub.files.size(), 1);
    }

private:
    StsKeys m_keys;
    // Held by pointer so that init() can make them anew and cleanup() can end them in a chosen
    // order, which plain members would not allow between tests.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<FixedDay> m_day;
    std::unique_ptr<ScopedEnvironment> m_data;
    // Numbers returned by addInvoice(), set again by init() for each run.
    qint64 m_first = 0;
    qint64 m_second = 0;
    qint64 m_withoutCode = 0;
    qint64 m_older = 0;
};

// The .moc include that follows is required because a Q_OBJECT class is defined in this .cpp;
// without it the class's meta-object code would be missing at link time.
ZAMPALOG_TEST(StsScreenTest)
#include "StsScreenTest.moc"
