/*
 * Checks the recall store against a real database, from the text of a due date to the lists and
 * notices made from it. A database test declares its WorkFolder first, then writes rows through a
 * Connection, calls the store and reads the result back by code. Slots ending in _data supply the
 * rows for the slot of the same name, which runs once per row. The deletion, address and due list
 * tests share seedRecalls and name recalls by number, so their expected values hold only while its
 * insertion order stays the same.
 */
#include "core/stores/Recalls.h"
#include "core/db/Engine.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/stores/Clients.h"
#include "core/stores/ClinicData.h"
#include "core/stores/Patients.h"
#include "core/stores/RecallNotices.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// The day the due windows are counted from. With 30 days ahead the last day is 13/01/27, which
// falls between recall 2 (10/01/27) and recall 4 (14/01/27); moving this date changes the expected
// lists.
const QDate Today(2026, 12, 14);

// Builds a recall in memory without writing it. The description is made from the kind and the due
// text, for example "Vaccino di 01/12/26", which the shown list is later compared with. A state
// left out stays empty, and insert then stores "da avvisare".
Recall recallOf(qint64 patient, qint64 owner, const QString &kind, const QString &due,
                const QString &state = QString())
{
    Recall recall;
    recall.patientCode = patient;
    recall.ownerCode = owner;
    recall.kind = kind;
    recall.description = kind + " di " + due;
    recall.due = due;
    recall.state = state;
    return recall;
}

// Three owners (Verdi has no e-mail, D'Amico has two animals) and recalls around 14/12/26:
// codes 1 to 8 in the order written.
void seedRecalls()
{
    // The tests use the codes given by creation order: Verdi is owner 1, D'Amico 2 and Bianchi 3.
    // A client added ahead of these would shift them.
    const qint64 verdi = Fixtures::client("Verdi", "Ugo", {{"tel_abitazione", "06 111"}});
    // The surname is written here with an underscore, and the lists are expected to give it back
    // with an apostrophe, as "D'Amico Anna".
    const qint64 amico = Fixtures::client(
        "D_Amico", "Anna", {{"tel_cellulare", "333 222"}, {"e_mail", "anna@example.org"}});
    const qint64 bianchi =
        Fixtures::client("Bianchi", "Èva", {{"tel_cellulare", "333 444"}, {"e_mail", "eva@x.it"}});
    // Patients are numbered by the same rule: Fido 1, Birba 2, Rex 3, Micio 4. The deletion tests
    // remove animal 3 by its number.
    const qint64 fido = Fixtures::patient("Fido", verdi);
    const qint64 birba = Fixtures::patient("Birba", amico, "Gatto");
    const qint64 rex = Fixtures::patient("Rex", amico);
    const qint64 micio = Fixtures::patient("Micio", bianchi, "Gatto");
    const Connection db;
    // The set holds one recall on each side of the limits tested: overdue, due today, just inside
    // and just outside 30 days, far off, already notified, done and cancelled. New recalls belong
    // at the end, and the expected lists must then be checked again.
    const QList<Recall> recalls = {
        recallOf(fido, verdi, "Vaccino", "01/12/26"),                       // 1 overdue
        recallOf(birba, amico, "Vaccino", "10/01/27"),                      // 2 in 27 days
        recallOf(rex, amico, "Controllo", "20/12/26", Recalls::Notified),   // 3
        recallOf(rex, amico, "Vaccino", "14/01/27"),                        // 4 in 31 days
        recallOf(micio, bianchi, "Antiparassitario", "14/12/26"),           // 5 today
        recallOf(micio, bianchi, "Vaccino", "02/12/26", Recalls::Done),     // 6 done
        recallOf(fido, verdi, "Controllo", "03/11/25", Recalls::Cancelled), // 7 cancelled
        recallOf(birba, amico, "Altro", "05/06/27"),                        // 8 far off
    };
    // A failed check leaves this helper at once, so the recalls after it are not written.
    for (const Recall &recall : recalls)
        QVERIFY(Recalls::insert(db, recall) > 0);
}

// Keeps the order of the list, so that one comparison checks both which recalls were found and how
// they were sorted.
QStringList codesOf(const std::vector<DueRecall> &recalls)
{
    QStringList codes;
    for (const DueRecall &recall : recalls)
        codes << QString::number(recall.recall.code);
    return codes;
}

} // namespace

// The recalls: their rows, the list of those due and the notices recorded.
class RecallsTest : public QObject
{
    Q_OBJECT

private slots:
    void dayOf_data()
    {
        // The day comes before the month, and a two-digit year counts from 2000: "05/03/27" is 5
        // March 2027. An invalid QDate as the expected value means that the text must be refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("short year") << "05/03/27" << QDate(2027, 3, 5);
        QTest::newRow("long year") << "05/03/2027" << QDate(2027, 3, 5);
        // Blanks around the text and single digits for day and month are accepted.
        QTest::newRow("blanks") << " 1/2/26 " << QDate(2026, 2, 1);
        QTest::newRow("no such day") << "31/02/27" << QDate();
        // A year has two or four digits; "202" is refused rather than read as the year 202.
        QTest::newRow("three-digit year") << "01/02/202" << QDate();
        QTest::newRow("words") << "tra 1 mese" << QDate();
    }
    void dayOf()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QCOMPARE(Recalls::dayOf(text), day);
    }

    void storedAsTheProgramStoresDates()
    {
        WorkFolder folder;
        const Connection db;
        // The date is typed without zeros and with a long year, so the checks below can tell the
        // stored form from the typed one. No client or patient is created: insert takes the codes
        // 4 and 2 as given.
        Recall recall = recallOf(4, 2, "Vaccino", "5/3/2027");
        // The apostrophe shows that a quote inside a text survives the writing and the reading.
        recall.note = "Ha paura dell'ago";
        const qint64 code = Recalls::insert(db, recall);
        QCOMPARE(code, 1);
        const QVariantMap row = TestDb::rows("SELECT * FROM Richiami").value(0);
        QCOMPARE(row.value("data_scadenza").toString(), QString("05/03/27"));
        // The day is also kept as a number, year * 10000 + month * 100 + day: 2027, 3 and 5 give
        // 20270305. Unlike the text, this number grows with the date: "05/03/27" sorts before
        // "06/01/27" although it is the later day.
        QCOMPARE(row.value("giorno_scadenza").toLongLong(), 20270305);
        QCOMPARE(row.value("stato_richiamo").toString(), QString("da avvisare"));
        QCOMPARE(row.value("numero_avvisi").toInt(), 0);
        const std::optional<Recall> read = Recalls::byCode(db, code);
        QVERIFY(read);
        QCOMPARE(read->patientCode, 4);
        QCOMPARE(read->ownerCode, 2);
        QCOMPARE(read->note, QString("Ha paura dell'ago"));
        // An unknown code gives an empty optional, not a blank recall.
        QVERIFY(!Recalls::byCode(db, 99));
    }

    // markDone with true closes the recall and writes the following one, returning the new code.
    // It returns 0 when no next recall is written and -1 when the database refuses.
    void doneSchedulesTheNextOne()
    {
        WorkFolder folder;
        const Connection db;
        Recall recall = recallOf(1, 1, "Vaccino", "29/02/28", Recalls::Notified);
        // Notices already sent are filled in so that the checks on the next recall prove it starts
        // from zero instead of copying them.
        recall.notices = 2;
        recall.lastNotice = "20/02/28";
        recall.lastChannel = "e-mail";
        const qint64 first = Recalls::insert(db, recall);
        QCOMPARE(Recalls::markDone(db, first, true), first + 1);
        QCOMPARE(Recalls::byCode(db, first)->state, QString("eseguito"));
        const Recall next = *Recalls::byCode(db, first + 1);
        QCOMPARE(next.kind, QString("Vaccino"));
        QCOMPARE(next.description, recall.description);
        // The next vaccination falls a year later. 2029 has no 29 February, so 29/02/28 becomes
        // 28/02/29, the last day of that month.
        QCOMPARE(next.due, QString("28/02/29"));
        QCOMPARE(next.state, QString("da avvisare"));
        QCOMPARE(next.notices, 0);
        QVERIFY(next.lastNotice.isEmpty());
        QCOMPARE(Recalls::ofPatient(db, 1).size(), 2);

        // Without the next one, only the state changes.
        QCOMPARE(Recalls::markDone(db, first + 1, false), 0);
        QCOMPARE(Recalls::ofPatient(db, 1).size(), 2);
        // The recall due later comes last in ofPatient, so last() is the one just closed.
        QCOMPARE(Recalls::ofPatient(db, 1).last().state, QString("eseguito"));
    }

    // Closing a recall and writing the next one succeed or fail together: a refused insert must
    // also undo the change of state.
    void doneFailsWhole()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        const qint64 first = Recalls::insert(db, recallOf(1, 1, "Vaccino", "01/02/27"));
        // Inserts are refused only after the first recall is in; set earlier, this would stop the
        // test's own row.
        TestDb::refuseInserts("Richiami", "rifiutato", TestDb::After);
        QCOMPARE(Recalls::markDone(db, first, true), -1);
        QCOMPARE(log.takeSummary().size(), 1);
        TestDb::allowInserts("Richiami");
        // The state went back with the refused next one.
        QCOMPARE(Recalls::byCode(db, first)->state, QString("da avvisare"));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Richiami").toInt(), 1);
    }

    // Each call adds one to the count and replaces the day and channel of the last notice. Recall
    // a is notified twice and ends with 2 and "e-mail"; b is in the first call only and keeps 1
    // and "lettera".
    void noticesAreCounted()
    {
        WorkFolder folder;
        const Connection db;
        const qint64 a = Recalls::insert(db, recallOf(1, 1, "Vaccino", "01/02/27"));
        const qint64 b = Recalls::insert(db, recallOf(2, 1, "Controllo", "03/02/27"));
        // This one has the same kind and due day as b but is never notified, so it would change if
        // the update chose its rows by anything but the code.
        const qint64 c = Recalls::insert(db, recallOf(3, 2, "Controllo", "03/02/27"));
        QVERIFY(Recalls::markNotified(db, {a, b}, "lettera", QDate(2027, 1, 2)));
        QVERIFY(Recalls::markNotified(db, {a}, "e-mail", QDate(2027, 1, 20)));
        const Recall first = *Recalls::byCode(db, a);
        QCOMPARE(first.state, QString("avvisato"));
        QCOMPARE(first.notices, 2);
        QCOMPARE(first.lastNotice, QString("20/01/27"));
        QCOMPARE(first.lastChannel, QString("e-mail"));
        const Recall second = *Recalls::byCode(db, b);
        QCOMPARE(second.notices, 1);
        QCOMPARE(second.lastChannel, QString("lettera"));
        QCOMPARE(Recalls::byCode(db, c)->notices, 0);
        QCOMPARE(Recalls::byCode(db, c)->state, QString("da avvisare"));
    }

    // Only a recall still to be done is noticed: one done or cancelled, as a list of every
    // state shows them, stays as it was, by every channel.
    void noticeLeavesClosedRecalls_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("channel");
        // State and count are joined into one text, as "avvisato|2". The recall starts with one
        // notice, so an open one must end at 2 and a closed one must stay at 1.
        QTest::addColumn<QString>("after");
        for (const QString &channel : Recalls::channels()) {
            const QByteArray by = channel.toUtf8();
            QTest::newRow("da avvisare, " + by) << "da avvisare" << channel << "avvisato|2";
            QTest::newRow("avvisato, " + by) << "avvisato" << channel << "avvisato|2";
            QTest::newRow("eseguito, " + by) << "eseguito" << channel << "eseguito|1";
            QTest::newRow("annullato, " + by) << "annullato" << channel << "annullato|1";
        }
    }
    void noticeLeavesClosedRecalls()
    {
        QFETCH(QString, state);
        QFETCH(QString, channel);
        QFETCH(QString, after);
        WorkFolder folder;
        const Connection db;
        Recall recall = recallOf(1, 1, "Vaccino", "01/02/27", state);
        recall.notices = 1;
        const qint64 code = Recalls::insert(db, recall);
        // A second, open recall goes in the same call: a closed one among the codes must neither
        // fail the call nor keep the others from being marked.
        const qint64 open = Recalls::insert(db, recallOf(2, 1, "Controllo", "03/02/27"));
        QVERIFY(Recalls::markNotified(db, {code, open}, channel, QDate(2027, 1, 2)));
        const Recall read = *Recalls::byCode(db, code);
        QCOMPARE(read.state + "|" + QString::number(read.notices), after);
        QCOMPARE(Recalls::byCode(db, open)->state, QString("avvisato"));
    }

    // "Eseguito" twice (the button again, or another desk first) writes one next recall.
    void doneTwiceSchedulesOnce()
    {
        WorkFolder folder;
        const Connection db;
        const qint64 first = Recalls::insert(db, recallOf(1, 1, "Vaccino", "01/02/27"));
        QCOMPARE(Recalls::markDone(db, first, true), first + 1);
        // The recall is no longer open, so nothing is written and the result is 0, which is not an
        // error. The animal keeps two recalls, the closed one and its successor.
        QCOMPARE(Recalls::markDone(db, first, true), 0);
        QCOMPARE(Recalls::ofPatient(db, 1).size(), 2);
        // A cancelled one is not done afterwards either.
        QCOMPARE(Recalls::setState(db, first + 1, Recalls::Cancelled), Outcome::Done);
        QCOMPARE(Recalls::markDone(db, first + 1, true), 0);
        QCOMPARE(Recalls::byCode(db, first + 1)->state, QString("annullato"));
        QCOMPARE(Recalls::ofPatient(db, 1).size(), 2);
    }

    // An animal or an owner deleted leaves none of its recalls open: they are cancelled, the
    // closed ones and the other animals' stay as they were.
    void deletionCancelsOpenRecalls_data()
    {
        // Chooses between removing owner 2 and animal 3. Rex has recalls 3 and 4, one notified and
        // one not, and both end as "annullato"; 6 stays done, and 7 was cancelled from the start.
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("states");
        // Recalls 1 to 8 of seedRecalls; D'Amico (owner 2) has Birba (2) and Rex (3).
        QTest::newRow("animal Rex")
            << false << QStringList{"da avvisare", "da avvisare", "annullato", "annullato",
                                    "da avvisare", "eseguito",    "annullato", "da avvisare"};
        // D'Amico's animals have recalls 2, 3, 4 and 8, so these four are cancelled, while 1 and
        // 5, of the other owners, stay "da avvisare".
        QTest::newRow("owner D'Amico")
            << true << QStringList{"da avvisare", "annullato", "annullato", "annullato",
                                   "da avvisare", "eseguito",  "annullato", "annullato"};
    }
    void deletionCancelsOpenRecalls()
    {
        QFETCH(bool, owner);
        QFETCH(QStringList, states);
        WorkFolder folder;
        seedRecalls();
        const Connection db;
        QCOMPARE(owner ? Clients::remove(db, 2) : Patients::remove(db, 3), Outcome::Done);
        QStringList found;
        for (qint64 code = 1; code <= 8; ++code)
            found << Recalls::byCode(db, code)->state;
        QCOMPARE(found, states);
        // Nothing of theirs is due any more.
        for (const DueRecall &due : Recalls::due(db, DueFilter()))
            QVERIFY(!due.ownerName().isEmpty() && !due.patientName.isEmpty());
    }

    // If the recalls cannot be cancelled, the animal must not be deleted either. The trigger
    // refuses updates row by row, so the test needs an animal with open recalls, and Rex has two.
    void deletionFailsWhole()
    {
        WorkFolder folder;
        MessageLog log;
        seedRecalls();
        // The two engines write triggers differently: PostgreSQL needs a separate function that
        // raises the error, while SQLite raises it inside the trigger body.
        if (Engine::isServer()) {
            TestDb::exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                         "RAISE EXCEPTION 'rifiutato'; END$$");
            TestDb::exec("CREATE TRIGGER refuse BEFORE UPDATE ON Richiami FOR EACH ROW EXECUTE "
                         "FUNCTION refuse()");
        } else {
            TestDb::exec("CREATE TRIGGER refuse BEFORE UPDATE ON Richiami BEGIN SELECT "
                         "RAISE(ABORT, 'rifiutato'); END");
        }
        const Connection db;
        QCOMPARE(Patients::remove(db, 3), Outcome::Failed);
        QCOMPARE(log.takeSummary().size(), 1);
        // The animal's row is still there, so its deletion was undone with the refused update.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Animali WHERE Codice_paziente = 3").toInt(),
                 1);
    }

    void mobileNumbers_data()
    {
        // In these rows a number is mobile when it starts with 3, once blanks and a leading +39 or
        // 0039 are set aside. The prefix alone proves nothing, since a landline may have it too.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("mobile");
        QTest::newRow("mobile") << "3331234567" << true;
        QTest::newRow("spaced") << "333 123 4567" << true;
        QTest::newRow("+39") << "+39 333 1234567" << true;
        QTest::newRow("+39 joined") << "+393331234567" << true;
        QTest::newRow("0039") << "0039 347 1234567" << true;
        QTest::newRow("landline") << "06 1234567" << false;
        QTest::newRow("+39 landline") << "+39 06 1234567" << false;
        QTest::newRow("0039 landline") << "0039 02 1234567" << false;
        QTest::newRow("toll-free") << "800 123456" << false;
        QTest::newRow("empty") << "" << false;
    }
    void mobileNumbers()
    {
        QFETCH(QString, phone);
        QFETCH(bool, mobile);
        QCOMPARE(Recalls::isMobileNumber(phone), mobile);
    }

    // The SMS file takes an owner's first mobile number, wherever it was typed; an owner with
    // only a landline is to be called.
    void smsFileTakesMobilesOnly()
    {
        // The three owners take the three ways out: Rossi has a mobile and goes into the file,
        // Verdi has only a landline and goes to toCall, Neri has no number and goes to
        // withoutPhone.
        WorkFolder folder;
        const qint64 home = Fixtures::client("Verdi", "Ugo", {{"tel_abitazione", "06 111"}});
        // The landline fills the first field and the mobile the second, so the search must go on
        // past a number that is not mobile.
        const qint64 other = Fixtures::client(
            "Rossi", "Ada", {{"tel_abitazione", "06 2"}, {"tel_secondario", "+39 347 1112223"}});
        const qint64 none = Fixtures::client("Neri", "Leo");
        const Connection db;
        for (const qint64 owner : {home, other, none})
            QVERIFY(Recalls::insert(db, recallOf(Fixtures::patient("Fido", owner), owner, "Vaccino",
                                                 "20/12/26")) > 0);
        QStringList withoutPhone;
        QStringList toCall;
        const QByteArray csv = RecallNotices::smsCsv(
            Recalls::byOwner(Recalls::due(db, DueFilter())), RecallNotices::smsPattern(),
            RecallNotices::smsClinic(db), &withoutPhone, &toCall);
        // The file has a heading line and lines ending in CR LF. No clinic name is written in this
        // test, so the text opens with the general "Studio veterinario".
        QCOMPARE(csv, QByteArray("cliente,telefono,testo\r\nRossi Ada,+39 347 1112223,Studio "
                                 "veterinario: per Fido Vaccino in scadenza il 20/12/26. Ci "
                                 "chiami per l'appuntamento.\r\n"));
        QCOMPARE(toCall, QStringList{"Verdi Ugo"});
        QCOMPARE(withoutPhone, QStringList{"Neri Leo"});
    }

    // The SMS names the clinic: the notices' name, else the studio's, never ": per ...".
    void smsNamesTheClinic_data()
    {
        // The first name that is not empty wins: with "Clinica Zampa" and "Rossi" both filled in,
        // the notices' name is used. With neither, the general words take its place.
        QTest::addColumn<QString>("notices");
        QTest::addColumn<QString>("studio");
        QTest::addColumn<QString>("clinic");
        QTest::newRow("the notices'") << "Clinica Zampa"
                                      << "Rossi"
                                      << "Clinica Zampa";
        QTest::newRow("the studio's") << ""
                                      << "Ambulatorio Rossi"
                                      << "Ambulatorio Rossi";
        QTest::newRow("none") << ""
                              << ""
                              << "Studio veterinario";
    }
    void smsNamesTheClinic()
    {
        QFETCH(QString, notices);
        QFETCH(QString, studio);
        QFETCH(QString, clinic);
        WorkFolder folder;
        const Connection db;
        // The first name is written empty, so the studio's name comes from the surname field
        // alone.
        QVERIFY(ClinicData::write(db, {{ClinicKeys::MailClinic, notices},
                                       {ClinicKeys::Surname, studio},
                                       {ClinicKeys::Name, QString()}}));
        QCOMPARE(RecallNotices::smsClinic(db), clinic);
    }

    // The job names those it cannot reach: due for a notice, no e-mail address.
    void dueWithoutAnAddress()
    {
        WorkFolder folder;
        seedRecalls();
        const Connection db;
        std::vector<DueRecall> without;
        const std::vector<DueRecall> due = RecallNotices::dueForEmail(db, Today, nullptr, &without);
        // Bianchi's recall comes before D'Amico's. Recall 3 is within the period but already
        // notified, 4 is 31 days away, and 6 and 7 are closed, so none of these is listed. Recall
        // 1 is due too, but Verdi has no address, so it goes to the other list.
        QCOMPARE(codesOf(due), (QStringList{"5", "2"}));
        QCOMPARE(codesOf(without), QStringList{"1"});
        QCOMPARE(without[0].ownerName(), QString("Verdi Ugo"));
    }

    void dueList_data()
    {
        // An invalid date leaves that end of the period open, and an empty kind accepts any kind.
        // An empty list of states does not mean every state: it takes the open ones, "da avvisare"
        // and "avvisato", so recall 6 is missing although its day is in the period.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("owners");

        // Owners by surname (Bianchi, D'Amico, Verdi), each one's recalls by due day.
        QTest::newRow("overdue and next 30 days")
            << QDate() << Today.addDays(30) << QString() << QStringList()
            << QStringList{"5", "3", "2", "1"}
            << QStringList{"Bianchi Èva", "D'Amico Anna", "Verdi Ugo"};
        QTest::newRow("one kind") << QDate() << Today.addDays(30) << "Vaccino" << QStringList()
                                  << QStringList{"2", "1"}
                                  << QStringList{"D'Amico Anna", "Verdi Ugo"};
        // The kind is compared without regard to capitals.
        QTest::newRow("kind typed in capitals")
            << QDate() << Today.addDays(30) << "VACCINO" << QStringList() << QStringList{"2", "1"}
            << QStringList{"D'Amico Anna", "Verdi Ugo"};
        QTest::newRow("only those never notified")
            << QDate() << Today.addDays(30) << QString() << QStringList{"da avvisare"}
            << QStringList{"5", "2", "1"}
            << QStringList{"Bianchi Èva", "D'Amico Anna", "Verdi Ugo"};
        // States named here replace the usual open ones. With no dates, even recall 7 of November
        // 2025 is found.
        QTest::newRow("done and cancelled")
            << QDate() << QDate() << QString() << QStringList{"eseguito", "annullato"}
            << QStringList{"6", "7"} << QStringList{"Bianchi Èva", "Verdi Ugo"};
        // Both ends belong to the period: recall 5 falls on its first day and recall 4 on its
        // last.
        QTest::newRow("a period") << QDate(2026, 12, 14) << QDate(2027, 1, 14) << QString()
                                  << QStringList() << QStringList{"5", "3", "2", "4"}
                                  << QStringList{"Bianchi Èva", "D'Amico Anna"};
        // Starting from today drops the overdue recall 1, and with no end the far recall 8 comes
        // in.
        QTest::newRow("no end") << Today << QDate() << QString() << QStringList()
                                << QStringList{"5", "3", "2", "4", "8"}
                                << QStringList{"Bianchi Èva", "D'Amico Anna"};
        QTest::newRow("nothing") << QDate(2030, 1, 1) << QDate(2030, 12, 31) << QString()
                                 << QStringList() << QStringList() << QStringList();
    }
    void dueList()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, kind);
        QFETCH(QStringList, states);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, owners);
        WorkFolder folder;
        seedRecalls();
        const Connection db;
        // Starts as true, so the check below proves that a successful read clears it.
        bool failed = true;
        const std::vector<DueRecall> due = Recalls::due(db, {from, to, kind, states}, &failed);
        QVERIFY(!failed);
        QCOMPARE(codesOf(due), codes);
        QStringList names;
        // byOwner makes one group for each owner, so D'Amico, with several recalls, gives one
        // name.
        for (const OwnerRecalls &owner : Recalls::byOwner(due))
            names << owner.first().ownerName();
        QCOMPARE(names, owners);
    }

    void dueListAsShown()
    {
        WorkFolder folder;
        // defaultFilter takes no date, so the current day is fixed before it is called; otherwise
        // the result would depend on when the test runs.
        FixedDay day(Today);
        seedRecalls();
        const Connection db;
        const std::vector<DueRecall> due = Recalls::due(db, Recalls::defaultFilter());
        const TextRows rows = Recalls::dueRows(due);
        QCOMPARE(rows.size(), 4);
        // The list shows the last row given first.
        QStringList shown;
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            shown << rows.row(i).mid(0, 9).join('|');
        // The owner's name, phone and e-mail appear on the first of that owner's lines only, so
        // Birba's line starts with three empty fields. The double bar after "06 111" is Verdi's
        // missing e-mail.
        QCOMPARE(shown, (QStringList{
                            "Bianchi Èva|333 444|eva@x.it|Micio|Antiparassitario|Antiparassitario "
                            "di 14/12/26|14/12/26|da avvisare|0",
                            "D'Amico Anna|333 222|anna@example.org|Rex|Controllo|Controllo di "
                            "20/12/26|20/12/26|avvisato|0",
                            "|||Birba|Vaccino|Vaccino di 10/01/27|10/01/27|da avvisare|0",
                            "Verdi Ugo|06 111||Fido|Vaccino|Vaccino di 01/12/26|01/12/26|da "
                            "avvisare|0",
                        }));
        // The code follows the shown columns.
        QCOMPARE(rows.cell(3, Recalls::dueHeadings().size()), QString("5"));
    }

    // An empty list alone could mean that nothing is due, so a failed read also sets the flag. The
    // read and the update leave one message each in the log, hence two.
    void readFailureIsReported()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        TestDb::exec("DROP TABLE Richiami");
        bool failed = false;
        QVERIFY(Recalls::due(db, Recalls::defaultFilter(), &failed).empty());
        QVERIFY(failed);
        QVERIFY(!Recalls::markNotified(db, {1}, "SMS", Today));
        QCOMPARE(log.takeSummary().size(), 2);
    }
};

// The test class is defined in a source file, so the moc output has to be included after it for
// its slots to be built.
ZAMPALOG_TEST(RecallsTest)
#include "RecallsTest.moc"
