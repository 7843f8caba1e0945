/*
 * Books, changes, cancels and lists appointments through the Appointments functions, then checks
 * the outcome both through them and by reading the table directly with TestDb. One helper builds a
 * complete booking, and the tests alter the field they are about before saving it. The test of two
 * desks starts this same executable twice with the name of the other test class as its argument,
 * lets both children compete for the same slots and adds up the counts they print on standard
 * output. Parent and children agree on the number of slots and on the day through the constants at
 * the top.
 */
#include "core/stores/Appointments.h"
#include "core/db/Database.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <array>

namespace {

// Used by the two child processes and by the parent that adds up their counts. Forty slots of 15
// minutes from 09:00 end at 19:00, so they stay within one day.
constexpr int SlotsBooked = 40;
// A Monday. The tests of the week and of the working days rely on the dates around it.
const QDate BookedDay(2027, 3, 8);

// Builds a booking that passes the checks of Appointments::save, so a test that spoils one field
// knows the refusal comes from that field. The code is left unset, which makes save add a new row;
// a start not written as HH:mm would give an invalid time.
Appointment visit(const QString &start, int minutes, const QString &vet = "dott. Bianchi")
{
    Appointment appointment;
    appointment.day = BookedDay;
    appointment.start = QTime::fromString(start, "HH:mm");
    appointment.minutes = minutes;
    appointment.vet = vet;
    appointment.clientName = "Rossi Mario";
    appointment.patientName = "Fido";
    appointment.reason = "Vaccino";
    appointment.state = Appointments::Booked;
    return appointment;
}

} // namespace

// QTest::addColumn and QFETCH carry an Appointment inside a QVariant, which needs the type
// declared here, outside any namespace and before its first use.
Q_DECLARE_METATYPE(Appointment)

// One desk of AppointmentsTest::twoDesksBookTheSameSlots, run in a process of its own: books
// the same slots of one vet as the other desk, and writes how many it got.
class BookingDesk : public QObject
{
    Q_OBJECT

private slots:
    // Tries the slots in the same order as the other desk, so that the two keep meeting on the
    // same times. An attempt may end in a booking or in a refusal; a different outcome fails this
    // process, and the parent sees it in the exit code.
    void bookEverySlot()
    {
        Connection connection;
        QVERIFY(connection.isOpen());
        int booked = 0;
        int refused = 0;
        for (int i = 0; i < SlotsBooked; ++i) {
            // The last round, i = 39, adds 585 minutes to 09:00 and gives 18:45.
            const QTime start = QTime(9, 0).addSecs(i * 15 * 60);
            const Appointments::Saved saved =
                Appointments::save(connection, visit(start.toString("HH:mm"), 15));
            if (saved.outcome == Outcome::Done) {
                ++booked;
            } else {
                QCOMPARE(saved.outcome, Outcome::Missing);
                // Both desks book equal slots, so the appointment in the way starts at the very
                // time asked for, and the refusal has to name it.
                QVERIFY2(saved.refusal.contains(start.toString("HH:mm")),
                         qPrintable(saved.refusal));
                ++refused;
            }
        }
        QCOMPARE(booked + refused, SlotsBooked);
        // The parent looks for this word and reads the number up to the newline. QTest writes its
        // own report on the same stream, so the line has to be recognisable among others. The
        // temporary stream flushes when the statement ends.
        QTextStream(stdout) << "prenotati " << booked << "\n";
    }
};

class AppointmentsTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init and cleanup around each data row too, not just around each function, so the
    // row counts expected below (0, 1 or 2) start from an empty table.
    void init() { m_folder.emplace(); }
    void cleanup() { m_folder.reset(); }

    // Each row spoils a single field of a valid booking and gives the exact refusal expected for
    // it.
    void aBookingNeedsItsData_data()
    {
        QTest::addColumn<Appointment>("appointment");
        QTest::addColumn<QString>("refusal");
        Appointment noDay = visit("10:00", 15);
        noDay.day = QDate();
        QTest::newRow("no day") << noDay << "Inserire il giorno dell'appuntamento";
        Appointment noTime = visit("10:00", 15);
        noTime.start = QTime();
        QTest::newRow("no time") << noTime << "Inserire l'ora dell'appuntamento";
        QTest::newRow("no length")
            << visit("10:00", 0) << "Inserire la durata dell'appuntamento in minuti";
        // 23:50 plus 15 minutes is 00:05 of the next day, while an appointment belongs to one day.
        QTest::newRow("past midnight")
            << visit("23:50", 15) << "L'appuntamento deve finire entro la mezzanotte";
        // The name is made of blanks, not empty: blanks must count as missing, as for the client
        // below.
        QTest::newRow("no vet") << visit("10:00", 15, "  ") << "Scegliere il veterinario";
        Appointment noClient = visit("10:00", 15);
        noClient.clientName = " ";
        QTest::newRow("no client") << noClient << "Inserire il cliente";
        Appointment odd = visit("10:00", 15);
        odd.state = "forse";
        QTest::newRow("unknown state") << odd << "Stato dell'appuntamento non valido";
    }

    void aBookingNeedsItsData()
    {
        QFETCH(Appointment, appointment);
        QFETCH(QString, refusal);
        Connection db;
        const Appointments::Saved saved = Appointments::save(db, appointment);
        QCOMPARE(saved.outcome, Outcome::Missing);
        QCOMPARE(saved.refusal, refusal);
        // A refusal must come before anything is written, so the table stays empty.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Appuntamenti").toInt(), 0);
    }

    void aBookingIsKeptAsTyped()
    {
        // Today is held a week before the appointment, so the day of booking and the day booked
        // cannot be mistaken for one another in the row.
        FixedDay day(QDate(2027, 3, 1));
        Connection db;
        Appointment appointment = visit("09:45", 30);
        appointment.clientCode = 12;
        appointment.patientCode = 34;
        appointment.phone = "333 1234567";
        appointment.note = "Porta il libretto";
        appointment.bookedBy = "segreteria";
        const Appointments::Saved saved = Appointments::save(db, appointment);
        QCOMPARE(saved.outcome, Outcome::Done);
        // The row is read straight from the table, so the stored text of dates, times and state is
        // checked without going through Appointments::fetch, which could hide a mistake made both
        // in writing and in reading.
        const QVariantMap row =
            TestDb::rows("SELECT * FROM Appuntamenti WHERE codice = " + QString::number(saved.code))
                .value(0);
        QCOMPARE(row.value("giorno").toString(), "2027-03-08");
        QCOMPARE(row.value("ora").toString(), "09:45");
        QCOMPARE(row.value("durata").toInt(), 30);
        QCOMPARE(row.value("codice_cliente").toLongLong(), 12);
        QCOMPARE(row.value("codice_paziente").toLongLong(), 34);
        QCOMPARE(row.value("stato").toString(), "prenotato");
        QCOMPARE(row.value("prenotato_da").toString(), "segreteria");
        // Just the date part is compared; the time after the T is left out of the check.
        QVERIFY(row.value("prenotato_il").toString().startsWith("2027-03-01T"));
        const std::optional<Appointment> read = Appointments::fetch(db, saved.code);
        QVERIFY(read);
        QCOMPARE(read->start, QTime(9, 45));
        // The end is not typed by anyone: it is the start plus the length, 09:45 and 30 minutes.
        QCOMPARE(read->end(), QTime(10, 15));
        QCOMPARE(read->note, "Porta il libretto");
    }

    // Against a booking of dott. Bianchi from 10:00 to 10:30.
    void overlapsOfOneVetAreRefused_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("vet");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the same slot") << "10:00" << 30 << "dott. Bianchi" << true;
        QTest::newRow("starting inside") << "10:15" << 30 << "dott. Bianchi" << true;
        QTest::newRow("ending inside") << "09:45" << 30 << "dott. Bianchi" << true;
        // From 09:30 to 11:00 neither end falls inside 10:00-10:30, so a check that looked just at
        // the two ends of the new booking would miss this one.
        QTest::newRow("around it") << "09:30" << 90 << "dott. Bianchi" << true;
        // The end of an appointment does not belong to it: 09:30 plus 30 minutes ends at 10:00,
        // exactly when the other starts, and both are accepted.
        QTest::newRow("ending as it starts") << "09:30" << 30 << "dott. Bianchi" << false;
        QTest::newRow("starting as it ends") << "10:30" << 15 << "dott. Bianchi" << false;
        QTest::newRow("another vet") << "10:00" << 30 << "dott.ssa Verdi" << false;
    }

    void overlapsOfOneVetAreRefused()
    {
        QFETCH(QString, start);
        QFETCH(int, minutes);
        QFETCH(QString, vet);
        QFETCH(bool, refused);
        Connection db;
        QCOMPARE(Appointments::save(db, visit("10:00", 30)).outcome, Outcome::Done);
        // Client and patient differ from those of the first booking, so the refusal can be seen to
        // name the appointment already there and not the one being saved.
        Appointment other = visit(start, minutes, vet);
        other.clientName = "Neri Anna";
        other.patientName = "Micia";
        const Appointments::Saved saved = Appointments::save(db, other);
        QCOMPARE(saved.outcome, refused ? Outcome::Missing : Outcome::Done);
        // An accepted booking must leave the refusal empty, so both branches compare the whole
        // text.
        QCOMPARE(saved.refusal,
                 refused ? QString("Il veterinario ha già un appuntamento in quell'orario: "
                                   "10:00-10:30 Rossi Mario (Fido), dott. Bianchi")
                         : QString());
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Appuntamenti").toInt(), refused ? 1 : 2);
    }

    // Cancelled appointments are left out of the overlap check, and leaving that state goes
    // through the same check as a new booking. Without it, taking back a cancelled appointment
    // could put two in one slot.
    void aCancelledAppointmentFreesItsTime()
    {
        Connection db;
        const Appointments::Saved first = Appointments::save(db, visit("10:00", 30));
        QCOMPARE(Appointments::setState(db, first.code, Appointments::Cancelled).outcome,
                 Outcome::Done);
        const Appointments::Saved second = Appointments::save(db, visit("10:00", 30));
        QCOMPARE(second.outcome, Outcome::Done);
        // Taken back, the first would now overlap the second.
        const Appointments::Saved back =
            Appointments::setState(db, first.code, Appointments::Booked);
        QCOMPARE(back.outcome, Outcome::Missing);
        QVERIFY(back.refusal.startsWith("Il veterinario ha già un appuntamento"));
        // The refused change must leave the stored state as it was.
        QCOMPARE(Appointments::fetch(db, first.code)->state, Appointments::Cancelled);
    }

    // Saving with a code already set changes that row instead of adding one. The new time,
    // 10:15-11:00, overlaps the row's own old time, 10:00-10:30, so the check has to skip the row
    // being changed.
    void aChangeDoesNotMeetItself()
    {
        Connection db;
        Appointment appointment = visit("10:00", 30);
        appointment.code = Appointments::save(db, appointment).code;
        appointment.minutes = 45;
        appointment.start = QTime(10, 15);
        QCOMPARE(Appointments::save(db, appointment).outcome, Outcome::Done);
        QCOMPARE(Appointments::fetch(db, appointment.code)->end(), QTime(11, 0));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Appuntamenti").toInt(), 1);
        // No row has this code. The time is moved to 15:00, away from the stored appointment, so
        // an overlap cannot be the reason for the refusal.
        appointment.code = 999;
        appointment.start = QTime(15, 0);
        QCOMPARE(Appointments::save(db, appointment).refusal, "L'appuntamento non esiste più");
    }

    // One row passes through the states in the order of Appointments::states, each set from the
    // one before and read back. Nothing else is booked, so the overlap check has nothing to meet.
    void eachStateIsSetInOneStep()
    {
        Connection db;
        const qint64 code = Appointments::save(db, visit("10:00", 30)).code;
        for (const QString &state : Appointments::states()) {
            QCOMPARE(Appointments::setState(db, code, state).outcome, Outcome::Done);
            QCOMPARE(Appointments::fetch(db, code)->state, state);
        }
        // The table holds a single row, so the next code belongs to no appointment.
        QCOMPARE(Appointments::setState(db, code + 1, Appointments::Arrived).outcome,
                 Outcome::Missing);
    }

    void aDayAndAVetsWeekComeInTimeOrder()
    {
        Connection db;
        // The bookings are saved out of order, 11:00 before 09:00 and 09:30, so an answer in order
        // of insertion would fail.
        QVERIFY(Appointments::save(db, visit("11:00", 15)).outcome == Outcome::Done);
        QVERIFY(Appointments::save(db, visit("09:00", 15, "dott.ssa Verdi")).outcome ==
                Outcome::Done);
        QVERIFY(Appointments::save(db, visit("09:30", 15)).outcome == Outcome::Done);
        // Two days later but at an earlier hour: the list of the day must leave it out, and the
        // list of the week must sort by day first and by time after, putting it last.
        Appointment later = visit("08:00", 15);
        later.day = BookedDay.addDays(2);
        QVERIFY(Appointments::save(db, later).outcome == Outcome::Done);
        QStringList starts;
        for (const Appointment &appointment : Appointments::ofDay(db, BookedDay))
            starts << appointment.start.toString("HH:mm") + " " + appointment.vet;
        QCOMPARE(starts, QStringList({"09:00 dott.ssa Verdi", "09:30 dott. Bianchi",
                                      "11:00 dott. Bianchi"}));
        starts.clear();
        for (const Appointment &appointment :
             Appointments::ofVet(db, "dott. Bianchi", BookedDay, BookedDay.addDays(6)))
            starts << appointment.day.toString(Qt::ISODate) + " " +
                          appointment.start.toString("HH:mm");
        QCOMPARE(starts, QStringList({"2027-03-08 09:30", "2027-03-08 11:00", "2027-03-10 08:00"}));
    }

    void theLayoutIsTheClinics()
    {
        Connection db;
        const AgendaLayout defaults = Appointments::layout(db);
        // Nothing has been written yet, so these values are the ones layout gives when the
        // database holds no agenda settings.
        QVERIFY(defaults.vets.isEmpty());
        QCOMPARE(defaults.slotMinutes, 15);
        QCOMPARE(defaults.opens, QTime(9, 0));
        QCOMPARE(defaults.closes, QTime(19, 0));
        QCOMPARE(defaults.workingDays, QList<int>({1, 2, 3, 4, 5}));
        // From 09:00 to 19:00 there are 600 minutes, which make 40 slots of 15. The last starts at
        // 18:45, because a slot has to end by closing time.
        QCOMPARE(defaults.slotStarts().size(), 40);
        QCOMPARE(defaults.slotStarts().constLast(), QTime(18, 45));
        // Days are numbered from 1 for Monday. 12 March 2027 is a Friday and counts as working;
        // the 13th is a Saturday and does not.
        QVERIFY(defaults.works(QDate(2027, 3, 12)));
        QVERIFY(!defaults.works(QDate(2027, 3, 13)));

        AgendaLayout mine;
        mine.vets = QStringList({"dott. Bianchi", "dott.ssa Verdi"});
        mine.slotMinutes = 20;
        mine.opens = QTime(8, 30);
        mine.closes = QTime(12, 30);
        mine.workingDays = {1, 3, 6};
        QVERIFY(Appointments::writeLayout(db, mine));
        // A second connection reads the layout back, so the values must come from the database and
        // not from something kept with the first connection.
        Connection other;
        const AgendaLayout read = Appointments::layout(other);
        QCOMPARE(read.vets, mine.vets);
        QCOMPARE(read.slotMinutes, 20);
        QCOMPARE(read.opens, QTime(8, 30));
        QCOMPARE(read.closes, QTime(12, 30));
        QCOMPARE(read.workingDays, QList<int>({1, 3, 6}));
        // From 08:30 to 12:30 there are 240 minutes, which make 12 slots of 20.
        QCOMPARE(read.slotStarts().size(), 12);
        QCOMPARE(TestDb::scalar("SELECT valore FROM DatiStudio WHERE chiave = 'agenda_giorni'")
                     .toString(),
                 "1,3,6");
    }

    // Two desks booking the same forty slots of one vet at the same moment: each slot once,
    // and each desk refused exactly the slots the other got.
    void twoDesksBookTheSameSlots()
    {
        {
            Connection first; // the tables, before both desks start
            QVERIFY(first.isOpen());
        }
        // No working directory or environment is set for the children, so they inherit those of
        // this process.
        std::array<QProcess, 2> desks;
        // start returns without waiting, so both desks are running before the first wait. Starting
        // and waiting in one loop would run them one after the other, and they would never
        // compete.
        for (QProcess &desk : desks)
            desk.start(QCoreApplication::applicationFilePath(), {"BookingDesk"});
        int booked = 0;
        for (QProcess &desk : desks) {
            QVERIFY(desk.waitForFinished(300000));
            const QByteArray output = desk.readAllStandardOutput();
            // A failed check in a child gives a non-zero exit code. Its whole output becomes the
            // message here, since nothing else would show which check failed.
            QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                     (output + desk.readAllStandardError()).constData());
            const qsizetype at = output.indexOf("prenotati ");
            QVERIFY2(at >= 0, output.constData());
            const qsizetype end = output.indexOf('\n', at);
            // The word searched for is 10 characters long with its blank: in "prenotati 23"
            // followed by a newline, at is 0 and end is 12, so two characters are taken from
            // position 10.
            booked += output.mid(at + 10, end - at - 10).trimmed().toInt();
        }
        // The sum alone could hide a slot booked twice and another lost. Together with 40 rows and
        // 40 different times, it shows that no slot was doubled or left free.
        QCOMPARE(booked, SlotsBooked);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Appuntamenti").toInt(), SlotsBooked);
        QCOMPARE(TestDb::scalar("SELECT COUNT(DISTINCT ora) FROM Appuntamenti").toInt(),
                 SlotsBooked);
    }

private:
    // Optional so that init and cleanup can create and destroy the folder around each test, while
    // the test object itself lives through them all.
    std::optional<WorkFolder> m_folder;
};

ZAMPALOG_HIDDEN_TEST(BookingDesk)
ZAMPALOG_TEST(AppointmentsTest)
#include "AppointmentsTest.moc"
