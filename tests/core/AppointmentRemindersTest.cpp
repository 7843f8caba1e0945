/*
 * Books appointments in a temporary database, sends the reminders to a test mail server and checks
 * who received what. AppointmentReminders::send takes the connection, the mail settings and the
 * day, and reports an entry with its error for each reminder tried. The tests share a folder and a
 * fixed date that are renewed around each of them, and repeat send on the same database to see
 * which reminders are still due.
 */
#include "core/stores/AppointmentReminders.h"
#include "core/stores/ClinicData.h"
#include "support/ClinicMail.h"
#include "support/Fixtures.h"
#include "support/MailServer.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// One date serves both as the fixed day of the tests and as the argument of send, so the two
// cannot disagree. The reminders are those for 9 March 2027, the day after.
const QDate Today(2027, 3, 8);

// Points the clinic's mail at the test server and adds the default subject and text, whose words
// the first sending test looks for in the received message.
MailSettings settingsFor(const MailServer &server)
{
    MailSettings settings =
        clinicMailFor(server, QStringLiteral("Clinica Zampa <clinica@esempio.it>"));
    settings.subject = AppointmentReminders::defaultSubject();
    settings.text = AppointmentReminders::defaultText();
    return settings;
}

// Stores a 15 minute appointment and returns its code, or 0 if it was not saved, so that
// QVERIFY(book(...)) stops the test at a failed booking. An owner of 0 stands for a person without
// a client record.
qint64 book(const QDate &day, const QString &start, qint64 owner, const QString &client,
            const QString &state = Appointments::Booked)
{
    Connection db;
    Appointment appointment;
    appointment.day = day;
    appointment.start = QTime::fromString(start, "HH:mm");
    appointment.minutes = 15;
    appointment.vet = "dott. Bianchi";
    appointment.clientCode = owner;
    appointment.clientName = client;
    appointment.patientName = "Fido";
    appointment.state = state;
    const Appointments::Saved saved = Appointments::save(db, appointment);
    return saved.outcome == Outcome::Done ? saved.code : 0;
}

// Keeps the order and the repetitions of the messages, so two reminders to one owner appear as two
// equal addresses.
QStringList recipients(const MailServer &server)
{
    QStringList found;
    for (const MailServer::Received &message : server.messages())
        found << message.to;
    return found;
}

} // namespace

class AppointmentRemindersTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and cleanup after it, on one object for the
    // whole class. The members are optional so that each test gets a new folder and day, and
    // cleanup releases them in the reverse order.
    void init()
    {
        m_folder.emplace();
        m_day.emplace(Today);
    }
    void cleanup()
    {
        m_day.reset();
        m_folder.reset();
    }

    void thePlaceholdersAreFilled()
    {
        Appointment appointment;
        appointment.day = QDate(2027, 3, 9);
        appointment.start = QTime(9, 30);
        appointment.vet = "dott.ssa Verdi";
        appointment.clientName = "Rossi Maria";
        appointment.patientName = "Fido";
        // The day is written as 09/03/2027 and the hour as 09:30. A name in braces that is not
        // known, such as {altro}, stays in the text as it is.
        QCOMPARE(AppointmentReminders::fill("{cliente}|{animale}|{giorno}|{ora}|{veterinario}|"
                                            "{studio}|{altro}",
                                            appointment, "Clinica Zampa"),
                 "Rossi Maria|Fido|09/03/2027|09:30|dott.ssa Verdi|Clinica Zampa|{altro}");
    }

    // Tomorrow's booked and confirmed appointments of owners with an address who did not say no.
    void oneReminderPerAppointmentNeverTwice()
    {
        const qint64 rossi = Fixtures::client("Rossi", "Maria", {{"e_mail", "rossi@esempio.it"}});
        const qint64 verdi = Fixtures::client(
            "Verdi", "Ugo", {{"e_mail", "verdi@esempio.it"}, {"consenso_promemoria", "no"}});
        const qint64 neri = Fixtures::client("Neri", "Ada");
        const qint64 blu = Fixtures::client(
            "Blu", "Ivo", {{"e_mail", "blu@esempio.it"}, {"consenso_promemoria", "si"}});
        // Of the eight bookings below only the first two qualify. The others fail for one reason
        // each: a refused consent, no address, a cancelled appointment, no client record, a day
        // too late and a day too early. Blu has an address and a consent of "si", so only the
        // state or the day can exclude his.
        const QDate tomorrow = Today.addDays(1);
        QVERIFY(book(tomorrow, "09:00", rossi, "Rossi Maria"));
        QVERIFY(book(tomorrow, "10:00", rossi, "Rossi Maria", Appointments::Confirmed));
        QVERIFY(book(tomorrow, "11:00", verdi, "Verdi Ugo"));
        QVERIFY(book(tomorrow, "12:00", neri, "Neri Ada"));
        QVERIFY(book(tomorrow, "13:00", blu, "Blu Ivo", Appointments::Cancelled));
        QVERIFY(book(tomorrow, "14:00", 0, "Nuovi Gino"));
        QVERIFY(book(Today.addDays(2), "09:00", blu, "Blu Ivo"));
        QVERIFY(book(Today, "15:00", blu, "Blu Ivo"));

        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        Connection db;
        const AppointmentReminders::Sending first =
            AppointmentReminders::send(db, settingsFor(server), Today);
        QVERIFY(first.refusal.isEmpty());
        QCOMPARE(first.sent.size(), size_t(2));
        for (const AppointmentReminders::Sent &sent : first.sent)
            QVERIFY2(sent.error.isEmpty(), qPrintable(sent.error));
        // Two messages to the same address: reminders go out per appointment, not per owner.
        QCOMPARE(recipients(server), QStringList({"rossi@esempio.it", "rossi@esempio.it"}));
        // The 09:00 appointment is expected first, ahead of the one at 10:00.
        const MailServer::Received message = server.messages().first();
        QCOMPARE(message.subject, "Promemoria appuntamento del 09/03/2027 alle 09:00");
        QVERIFY2(message.text.contains("Gentile Rossi Maria"), qPrintable(message.text));
        QVERIFY(message.text.contains("di Fido del 09/03/2027 alle 09:00 con dott. Bianchi"));
        QVERIFY(message.text.contains("Clinica Zampa"));

        // The same database and day again. The server keeps its earlier messages, so a total that
        // stays at 2 shows that nothing new was sent.
        const AppointmentReminders::Sending second =
            AppointmentReminders::send(db, settingsFor(server), Today);
        QVERIFY(second.refusal.isEmpty());
        QCOMPARE(second.sent.size(), size_t(0));
        QCOMPARE(server.messages().size(), 2);
        // Sent reminders remain in the queue table marked 'inviato', one row for each appointment
        // and none added by the second run.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM CodaInvii WHERE tipo = 'promemoria' AND "
                                "stato = 'inviato'")
                     .toInt(),
                 2);
    }

    // A refused login fails every reminder, leaves them to send, and the next run sends them.
    void aFailedRunSendsLater()
    {
        const qint64 rossi = Fixtures::client("Rossi", "Maria", {{"e_mail", "rossi@esempio.it"}});
        QVERIFY(book(Today.addDays(1), "09:00", rossi, "Rossi Maria"));
        QVERIFY(book(Today.addDays(1), "09:30", rossi, "Rossi Maria"));
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        // Only the password differs from the good settings, so the login is what fails.
        MailSettings wrong = settingsFor(server);
        wrong.password = "sbagliata";
        Connection db;
        const AppointmentReminders::Sending refused = AppointmentReminders::send(db, wrong, Today);
        QCOMPARE(refused.sent.size(), size_t(2));
        QVERIFY(!refused.sent.at(0).error.isEmpty());
        QCOMPARE(refused.sent.at(1).error, refused.sent.at(0).error);
        QCOMPARE(server.messages().size(), 0);
        // A single login for two reminders: after the refusal the second is not tried again with
        // the server but receives the same error, as compared above.
        QCOMPARE(server.logins(), 1);
        const AppointmentReminders::Sending later =
            AppointmentReminders::send(db, settingsFor(server), Today);
        // Both failed reminders are due again on the next run of the same day, this time with the
        // right password.
        QCOMPARE(later.sent.size(), size_t(2));
        QCOMPARE(server.messages().size(), 2);
    }

    void theClinicWritesItsOwnWords()
    {
        Connection db;
        // The two keys under which the clinic's own subject and text are stored. mailSettings must
        // return them with the placeholders still in braces, since they are filled in for each
        // appointment.
        QVERIFY(ClinicData::write(db, {{"promemoria_oggetto", "Domani {animale}"},
                                       {"promemoria_testo", "Ciao {cliente}"}}));
        const MailSettings settings = AppointmentReminders::mailSettings(db);
        QCOMPARE(settings.subject, "Domani {animale}");
        QCOMPARE(settings.text, "Ciao {cliente}");
    }

private:
    std::optional<WorkFolder> m_folder;
    std::optional<FixedDay> m_day;
};

ZAMPALOG_TEST(AppointmentRemindersTest)
#include "AppointmentRemindersTest.moc"
