/*
 * Checks the list of a day's appointments: its order, the buttons that change a state or open
 * another screen, the reminders by mail and the printed list. Appointments are saved through the
 * store before the screen opens, then a row is selected and a button clicked. Results are read
 * from the list, the table, the screen that opened, the local mail server or the recorded print.
 * Layout over several sheets is tested on the page builder directly, without screen or database.
 */
#include "agenda/ListaAppuntamenti.h"
#include "agenda/AppointmentListPrint.h"
#include "core/Settings.h"
#include "core/stores/Appointments.h"
#include "core/stores/RecallNotices.h"
#include "printing/Printing.h"
#include "support/ClinicMail.h"
#include "support/Fixtures.h"
#include "support/MailServer.h"
#include "support/PrintCheck.h"
#include "support/TestMain.h"
#include "ui/ResultList.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

namespace {

// The fixed current day; reminders therefore concern 9 March.
const QDate Today(2027, 3, 8);

// Saves a 20-minute appointment for today and returns its code, or 0 when the store refuses it, so
// QVERIFY can guard the call. A client or patient code left at 0 stands for one that is not
// registered: the name is then all the appointment has.
qint64 book(const QString &start, const QString &vet, const QString &client, qint64 clientCode = 0,
            qint64 patientCode = 0, const QString &animal = QString())
{
    Connection db;
    Appointment appointment;
    appointment.day = Today;
    appointment.start = QTime::fromString(start, "HH:mm");
    appointment.minutes = 20;
    appointment.vet = vet;
    appointment.clientName = client;
    appointment.clientCode = clientCode;
    appointment.patientCode = patientCode;
    appointment.patientName = animal;
    appointment.reason = "Visita";
    appointment.state = Appointments::Booked;
    const Appointments::Saved saved = Appointments::save(db, appointment);
    return saved.outcome == Outcome::Done ? saved.code : 0;
}

ResultList *list(QWidget *screen)
{
    return screen->findChild<ResultList *>("ListView1");
}

// Reads a column from top to bottom, so one comparison checks the number of rows, their texts and
// their order.
QStringList column(QWidget *screen, int column)
{
    QStringList texts;
    for (int row = 0; row < list(screen)->count(); ++row)
        texts << list(screen)->text(row, column);
    return texts;
}

} // namespace

class ListaAppuntamentiTest : public QObject
{
    Q_OBJECT

private slots:
    // No layout is written here: appointments can be saved without one, and the test that chooses
    // a vet from the box writes its own.
    void init()
    {
        m_folder.emplace();
        m_day.emplace(Today);
    }
    // Windows close first, while the folder and the fixed day still exist; the two then go in the
    // reverse order of their making.
    void cleanup()
    {
        Ui::closeAll();
        m_day.reset();
        m_folder.reset();
    }

    // The three are saved as 11:00, 09:00, 10:00, so the order in the list cannot come from the
    // order of saving.
    void theDayComesInTimeOrder()
    {
        QVERIFY(book("11:00", "dott. Bianchi", "Rossi Mario"));
        QVERIFY(book("09:00", "dott.ssa Verdi", "Neri Anna"));
        QVERIFY(book("10:00", "dott. Bianchi", "Blu Ada"));
        {
            Connection db;
            Appointment other;
            // Saved by hand because book() writes for today alone. It must stay out of the first
            // list and be the single row of the next day's.
            other.day = Today.addDays(1);
            other.start = QTime(8, 0);
            other.minutes = 15;
            other.vet = "dott. Bianchi";
            other.clientName = "Domani Dino";
            other.state = Appointments::Booked;
            QCOMPARE(Appointments::save(db, other).outcome, Outcome::Done);
        }
        MessageLog log;
        QWidget *screen = Ui::open("ListaAppuntamenti");
        QCOMPARE(screen->windowTitle(), "Appuntamenti del Giorno");
        QCOMPARE(Ui::text(screen, "Text1"), "08/03/27");
        QCOMPARE(column(screen, 0), QStringList({"09:00", "10:00", "11:00"}));
        QCOMPARE(column(screen, 3), QStringList({"Neri Anna", "Blu Ada", "Rossi Mario"}));
        // A short date is accepted and rewritten in the box with two digits for day and month.
        Ui::setText(screen, "Text1", "9/3/27");
        Ui::click(screen, "Command1");
        QCOMPARE(column(screen, 3), QStringList({"Domani Dino"}));
        QCOMPARE(Ui::text(screen, "Text1"), "09/03/27");
        // A day that does not exist gives one message and empties the list, so the rows of 9 March
        // do not stay under a date they do not belong to.
        Ui::setText(screen, "Text1", "31/02/27");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary().size(), 1);
        QCOMPARE(list(screen)->count(), 0);
    }

    // Pairs each button with the text it must leave in the database; the row names are just labels
    // in the test output.
    void eachStateInOneStep_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("state");
        QTest::newRow("Arrivato") << "Command2"
                                  << "arrivato";
        QTest::newRow("In visita") << "Command3"
                                   << "in visita";
        QTest::newRow("Concluso") << "Command4"
                                  << "concluso";
        QTest::newRow("Non presentato") << "Command5"
                                        << "non presentato";
    }
    // One click writes the state, without a question or a confirmation, as the empty log shows.
    void eachStateInOneStep()
    {
        QFETCH(QString, button);
        QFETCH(QString, state);
        QVERIFY(book("09:00", "dott. Bianchi", "Neri Anna"));
        // A second appointment is there to show that the change reaches the selected one: 09:00 is
        // row 0 and keeps its state, 10:00 is row 1.
        const qint64 code = book("10:00", "dott. Bianchi", "Blu Ada");
        MessageLog log;
        QWidget *screen = Ui::open("ListaAppuntamenti");
        list(screen)->selectRow(1);
        Ui::click(screen, button);
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(
            TestDb::scalar("SELECT stato FROM Appuntamenti WHERE codice = ?", {code}).toString(),
            state);
        QCOMPARE(column(screen, 6), QStringList({"prenotato", state}));
        // The list is still on the same row after the change, so a following step such as the card
        // or the invoice concerns the same appointment.
        QCOMPARE(list(screen)->selectedRow(), 1);
    }

    // Nothing is selected when a screen opens. One state button, the card and the invoice stand
    // for the different kinds of action, and they share one message.
    void aStepNeedsAnAppointment()
    {
        QVERIFY(book("09:00", "dott. Bianchi", "Neri Anna"));
        MessageLog log;
        QWidget *screen = Ui::open("ListaAppuntamenti");
        for (const char *button : {"Command2", "Command6", "Command7"}) {
            Ui::click(screen, button);
            QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Selezionare un appuntamento"});
        }
        QCOMPARE(TestDb::scalar("SELECT stato FROM Appuntamenti").toString(), "prenotato");
    }

    // The card must open on the animal of the appointment. The owner has two, and Fido was
    // registered second, so a card that simply took the owner's first animal would show Birba.
    void schedaOpensTheCardOfTheAnimal()
    {
        const qint64 owner = Fixtures::client("D_Amico", "Lucia");
        Fixtures::patient("Birba", owner);
        const qint64 dog = Fixtures::patient("Fido", owner);
        QVERIFY(book("09:00", "dott. Bianchi", "D'Amico Lucia", owner, dog, "Fido"));
        MessageLog log;
        QWidget *screen = Ui::open("ListaAppuntamenti");
        list(screen)->selectRow(0);
        Ui::click(screen, "Command6");
        // At most one window of a name is open, so this returns the card the button opened; a
        // fresh one would not hold these values.
        QWidget *card = Ui::open("InserimetoSP");
        // The surname stored as D_Amico is shown with its apostrophe.
        QCOMPARE(Ui::text(card, "Text1"), "D'Amico");
        QCOMPARE(Ui::text(card, "Text2"), "Lucia");
        QCOMPARE(Ui::text(card, "Text3"), QString::number(owner));
        QCOMPARE(Ui::text(card, "Text4"), "Fido");
        QCOMPARE(Ui::text(card, "Text5"), QString::number(dog));
        // The vet of the appointment goes into the card along with the owner and the animal.
        QCOMPARE(Ui::text(card, "Text22"), "dott. Bianchi");
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The kind of person stored for the client decides which of two invoice screens opens. A
    // company has no first name, so that column is empty in its row.
    void fatturaOpensTheInvoiceOfTheOwner_data()
    {
        QTest::addColumn<QString>("personType");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("a person") << "Fisica"
                                  << "InserimentoS"
                                  << "Lucia";
        QTest::newRow("a company") << "Giuridica"
                                   << "InserimentoSG"
                                   << "";
    }
    void fatturaOpensTheInvoiceOfTheOwner()
    {
        QFETCH(QString, personType);
        QFETCH(QString, screen);
        QFETCH(QString, firstName);
        const qint64 owner = Fixtures::client("D_Amico", firstName, {{"tipo_persona", personType}});
        // There is no animal here: an invoice needs just the registered client.
        QVERIFY(book("09:00", "dott. Bianchi", "D'Amico", owner));
        MessageLog log;
        // This variable hides the helper function of the same name, hence the leading colons in
        // the next call.
        QWidget *list = Ui::open("ListaAppuntamenti");
        ::list(list)->selectRow(0);
        Ui::click(list, "Command7");
        // Returns the window already opened by the button. Had the button picked the other screen,
        // this one would open blank and the surname check would fail.
        QWidget *invoice = Ui::open(screen);
        QCOMPARE(Ui::text(invoice, "Text7"), "D'Amico");
        if (!firstName.isEmpty())
            QCOMPARE(Ui::text(invoice, "Text8"), firstName);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The card needs both a client and an animal, the invoice a client alone, so the two refusals
    // have different texts. Their order in the log is the order of the clicks.
    void anOwnerNotRegisteredHasNoCardNorInvoice()
    {
        QVERIFY(book("09:00", "dott. Bianchi", "Nuovi Gino"));
        MessageLog log;
        QWidget *screen = Ui::open("ListaAppuntamenti");
        list(screen)->selectRow(0);
        Ui::click(screen, "Command6");
        Ui::click(screen, "Command7");
        QCOMPARE(
            log.takeSummary(),
            QStringList({"Error:ERRORE:L'appuntamento non ha un cliente e un animale registrati",
                         "Error:ERRORE:L'appuntamento non ha un cliente registrato"}));
    }

    // The button sends tomorrow's reminders with the recalls' mail settings, each once.
    void theButtonSendsTomorrowsReminders()
    {
        // The reminder goes to the address in the client's record, so the client must be
        // registered and linked by code; a name alone would give nowhere to send it.
        const qint64 owner = Fixtures::client("Rossi", "Maria", {{"e_mail", "rossi@esempio.it"}});
        {
            Connection db;
            Appointment appointment;
            appointment.day = Today.addDays(1);
            appointment.start = QTime(9, 0);
            appointment.minutes = 15;
            appointment.vet = "dott. Bianchi";
            appointment.clientCode = owner;
            appointment.clientName = "Rossi Maria";
            appointment.state = Appointments::Booked;
            QCOMPARE(Appointments::save(db, appointment).outcome, Outcome::Done);
        }
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        Settings::useFile(m_folder->filePath("Zampalog.ini"));
        // Runs when the test function is left, also half-way, since a failed QVERIFY returns at
        // once. Without it the settings would stay on this test's file for the tests that follow.
        const auto back = qScopeGuard([] { Settings::useFile(QString()); });
        MessageLog log;
        QWidget *screen = Ui::open("ListaAppuntamenti");
        auto *desk = qobject_cast<ListaAppuntamenti *>(screen);
        // The first click comes before any mail settings are saved. It must fail with its reason,
        // and the message is there as soon as the click returns, so no waiting is needed.
        Ui::click(screen, "Command8");
        const QStringList missing = log.takeSummary();
        QCOMPARE(missing.size(), 1);
        QVERIFY2(missing.first().startsWith("Error:ERRORE:Nessun promemoria inviato: "),
                 qPrintable(missing.first()));

        QVERIFY(RecallNotices::saveMailSettings(
                    clinicMailFor(server, QStringLiteral("clinica@esempio.it"))) ==
                RecallNotices::MailSaved::Saved);
        // The same button twice: the first run sends the one reminder, the second finds it sent
        // already and reports 0.
        for (const int sent : {1, 0}) {
            Ui::click(screen, "Command8");
            // Sending goes on after the click has returned, so the test keeps the event loop
            // running until it ends, for at most 60 seconds. The second wait is for the report,
            // which need not be there at the moment the sending stops.
            QTRY_VERIFY_WITH_TIMEOUT(!desk->isSending(), 60000);
            QTRY_VERIFY(!log.all().isEmpty());
            QCOMPARE(log.takeSummary(), QStringList{QString("Notice:Zampalog:Promemoria "
                                                            "inviati: %1")
                                                        .arg(sent)});
        }
        // Counted over both runs, the server received a single message.
        QCOMPARE(server.messages().size(), 1);
        QCOMPARE(server.messages().first().to, QStringList{"rossi@esempio.it"});
    }

    // The day's list of one vet or of all, under the letterhead, cancelled ones left out.
    void stampaPrintsTheDaysList_data()
    {
        // Both cases print from the same three appointments, so the choice in the box alone
        // accounts for the different lines and heading.
        QTest::addColumn<QString>("vet");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("clients");
        QTest::newRow("all") << "Tutti"
                             << "Tutti i veterinari" << QStringList({"Neri Anna", "Blu Ada"});
        QTest::newRow("one vet") << "dott.ssa Verdi"
                                 << "Veterinario: dott.ssa Verdi" << QStringList({"Neri Anna"});
    }
    void stampaPrintsTheDaysList()
    {
        QFETCH(QString, vet);
        QFETCH(QString, heading);
        QFETCH(QStringList, clients);
        {
            // Written before the screen opens, as the vets to choose from come from the layout.
            Connection db;
            AgendaLayout layout;
            layout.vets = QStringList({"dott. Bianchi", "dott.ssa Verdi"});
            QVERIFY(Appointments::writeLayout(db, layout));
        }
        QVERIFY(book("10:00", "dott. Bianchi", "Blu Ada", 0, 0, "Fido"));
        QVERIFY(book("09:00", "dott.ssa Verdi", "Neri Anna", 0, 0, "Fido"));
        // Booked first and cancelled afterwards through the store. It belongs to dott. Bianchi, so
        // the case with all vets would print it if cancelled ones were not left out.
        const qint64 cancelled = book("11:00", "dott. Bianchi", "Gialli Ugo");
        {
            Connection db;
            QCOMPARE(Appointments::setState(db, cancelled, Appointments::Cancelled).outcome,
                     Outcome::Done);
        }
        LetterheadFolder letterhead;
        MessageLog log;
        // While the recorder exists, prints are captured with the place, size and style of their
        // texts. It must be made before the click on the print button.
        Printing::Recorder recorder;
        QWidget *screen = Ui::open("ListaAppuntamenti");
        Ui::choose(screen, "Combo1", vet);
        Ui::click(screen, "Command10");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(recorder.count(), 1);
        // The page is compared as a whole, so the letterhead's own texts come first in what is
        // expected. In each entry the first number is the place across and the second the place
        // down.
        QList<ExpectedText> expected = LetterheadFolder::defaultBlock();
        expected << ExpectedText{1, 4.5, 14, "B", "Appuntamenti di lunedì 8 marzo 2027"}
                 << ExpectedText{1, 5.3, 12, "", heading} << ExpectedText{1, 6.3, 10, "B", "Ora"}
                 << ExpectedText{2.3, 6.3, 10, "B", "Min."}
                 << ExpectedText{3.6, 6.3, 10, "B", "Veterinario"}
                 << ExpectedText{7.2, 6.3, 10, "B", "Cliente"}
                 << ExpectedText{11.6, 6.3, 10, "B", "Animale"}
                 << ExpectedText{14.2, 6.3, 10, "B", "Motivo"}
                 << ExpectedText{17.6, 6.3, 10, "B", "Stato"};
        // Lines start at 7.0 and step down by 0.55: Neri Anna at 7.0 and, when all are printed,
        // Blu Ada at 7.55. Their seven places across repeat those of the headings above.
        double y = 7.0;
        for (const QString &client : clients) {
            // The two appointments differ in client, hour and vet; the length, animal, reason and
            // state are the same for both.
            const bool neri = client == "Neri Anna";
            expected << ExpectedText{1, y, 10, "", neri ? "09:00" : "10:00"}
                     << ExpectedText{2.3, y, 10, "", "20"}
                     << ExpectedText{3.6, y, 10, "", neri ? "dott.ssa Verdi" : "dott. Bianchi"}
                     << ExpectedText{7.2, y, 10, "", client}
                     << ExpectedText{11.6, y, 10, "", "Fido"}
                     << ExpectedText{14.2, y, 10, "", "Visita"}
                     << ExpectedText{17.6, y, 10, "", "prenotato"};
            y += 0.55;
        }
        expected << ExpectedText{17, 28, 9, "", "Pagina 1 di 1"};
        // Empty when the page matches; otherwise it tells the first text that differs, which
        // becomes the failure message.
        const QString difference = firstDifference(recorder.last().texts, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(recorder.last().ended);
    }

    // Calls the page builder with a made-up day, so neither working hours nor overlaps limit how
    // many lines there are.
    void aLongDayTakesMoreSheets()
    {
        QList<Appointment> day;
        // With 36 lines to a page this makes 40 appointments, four more than one sheet holds.
        for (int i = 0; i < AppointmentListPrint::LinesPerPage + 4; ++i) {
            Appointment appointment;
            appointment.day = Today;
            // Ten minutes apart from 08:00: number 39 starts at 14:30, so the times do not run
            // past midnight, where QTime would start again from zero.
            appointment.start = QTime(8, 0).addSecs(i * 600);
            appointment.minutes = 10;
            appointment.vet = "dott. Bianchi";
            appointment.clientName = QString("Cliente %1").arg(i);
            appointment.state = Appointments::Booked;
            day << appointment;
        }
        const QList<QList<Layout::Row>> sheets = AppointmentListPrint::pages(Today, {}, day);
        QCOMPARE(sheets.size(), 2);
        // The page number is the last row of a sheet and already knows the total, so the sheets
        // are counted before their footers are written.
        QCOMPARE(sheets.at(0).constLast().text, "Pagina 1 di 2");
        QCOMPARE(sheets.at(1).constLast().text, "Pagina 2 di 2");
        // The space after the word matters: it picks the clients made above and passes over the
        // column heading, which is the bare word.
        const auto clientsOn = [](const QList<Layout::Row> &rows) {
            QStringList found;
            for (const Layout::Row &row : rows)
                if (row.text.startsWith("Cliente "))
                    found << row.text;
            return found;
        };
        QCOMPARE(clientsOn(sheets.at(0)).size(), AppointmentListPrint::LinesPerPage);
        // Numbering starts at 0, so clients 0 to 35 fill the first sheet and the second continues
        // with 36, with none lost or repeated.
        QCOMPARE(clientsOn(sheets.at(1)),
                 QStringList({"Cliente 36", "Cliente 37", "Cliente 38", "Cliente 39"}));
        // A day without appointments still gives one sheet, which says so.
        const QList<QList<Layout::Row>> empty = AppointmentListPrint::pages(Today, {}, {});
        QCOMPARE(empty.size(), 1);
        QVERIFY(std::any_of(empty.at(0).cbegin(), empty.at(0).cend(), [](const Layout::Row &row) {
            return row.text == "Nessun appuntamento";
        }));
    }

    // Without a printer the page is a PDF under stampe/, read back as the user would.
    void thePrintedListReadsBack()
    {
        // No recorder is made in this test, so the print goes the whole way to a file.
        QVERIFY(book("09:00", "dott. Bianchi", "Neri Anna", 0, 0, "Fido"));
        LetterheadFolder letterhead;
        MessageLog log;
        QWidget *screen = Ui::open("ListaAppuntamenti");
        Ui::click(screen, "Command10");
        // The path is relative to the current directory. Exactly one PDF is expected, and its name
        // is taken from the listing and not assumed.
        const QStringList files = QDir("stampe").entryList({"*.pdf"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QProcess pdftotext;
        // The pdftotext program must be installed. The option keeps texts of a line side by side,
        // and the final dash sends the result to standard output. If it cannot start,
        // waitForFinished returns false and the test fails there.
        pdftotext.start("pdftotext", {"-layout", QDir("stampe").filePath(files.first()), "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        // The text comes as UTF-8, which matters for the accented weekday looked for below.
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const char *expected :
             {"Ambulatorio Veterinario Pratoverde", "Appuntamenti di lunedì 8 marzo 2027",
              "Tutti i veterinari", "09:00", "Neri Anna", "Fido", "prenotato", "Pagina 1 di 1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
        log.clear();
    }

private:
    // Filled in init() and emptied in cleanup(), so no test meets the data of the one before.
    std::optional<WorkFolder> m_folder;
    std::optional<FixedDay> m_day;
};

ZAMPALOG_TEST(ListaAppuntamentiTest)
#include "ListaAppuntamentiTest.moc"
