/*
 * Checks the outbox, which lets one sender per kind work at a time and records what became of each
 * item. A Run claims the kind when it is made and gives it back when destroyed; in between, add
 * queues keys, take moves them from "da inviare" to "in invio", and markSent or markNotSent closes
 * each one. The tests read the tables InviiInCorso (claims) and CodaInvii (items) directly to see
 * every step. For senders that compete or die, OutboxTest starts this same program again with a
 * function of OutboxDesk, and the two talk through an environment variable and lines on standard
 * output.
 */
#include "core/stores/Outbox.h"
#include "core/db/Database.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <array>
#include <cstdio>

namespace {

// Shared by the sender processes and by the test that counts their work: both must expect the same
// number of items.
constexpr int Items = 30;

// Any name other than "sts" gives the recall mail, an unset OUTBOX_KIND included. The result
// refers to Outbox's own object and is no copy.
const Outbox::Kind &kindNamed(const QString &name)
{
    return name == QLatin1String("sts") ? Outbox::Sts : Outbox::RecallMail;
}

QStringList keys(int count)
{
    QStringList all;
    for (int i = 1; i <= count; ++i)
        all << QStringLiteral("voce-%1").arg(i);
    return all;
}

// Flushed at each line, because output to a pipe is held back until its buffer fills: without this
// the parent would wait for "pronto" while the sender sleeps with the word still in its buffer.
void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// An item that is not in the table gives an empty string, which matches none of the states
// compared here.
QString stateOf(const QString &kind, const QString &key)
{
    return TestDb::scalar("SELECT stato FROM CodaInvii WHERE tipo = ? AND chiave = ?", {kind, key})
        .toString();
}

} // namespace

// One sender of OutboxTest, run in a process of its own (OUTBOX_KIND names the kind):
// "everything" sends, run after run, until nothing is left to send, printing "inviato KEY" for
// each item it marked and "occupato: ..." each time another sender held the kind; "stops" takes
// every item, marks the first, says "pronto" and waits to be killed.
class OutboxDesk : public QObject
{
    Q_OBJECT

private slots:
    void everything()
    {
        const Outbox::Kind &kind = kindNamed(qEnvironmentVariable("OUTBOX_KIND"));
        const Connection db;
        QVERIFY(db.isOpen());
        // The number of rounds is bounded, so a sender that can never finish ends with a failure
        // instead of running on.
        for (int round = 0; round < 2000; ++round) {
            {
                // The inner block ends the run, and with it the claim, before the pause below: the
                // other processes get their turn to claim the kind.
                Outbox::Run run(db, kind);
                if (run.isClaimed()) {
                    // Every run offers all the keys again. Items already sent stay sent, so this
                    // adds only what is missing.
                    QVERIFY(run.add(keys(Items)));
                    const std::optional<QList<Outbox::Item>> taken = run.take();
                    QVERIFY(taken);
                    for (const Outbox::Item &item : *taken) {
                        // Thirty items at 20 ms hold the claim for at least 600 ms, while a
                        // refused sender tries again after about 3 ms. This makes the senders
                        // meet.
                        QThread::msleep(20); // the service's time to answer
                        QVERIFY(run.markSent(item.key, "ok"));
                        say("inviato " + item.key);
                    }
                } else {
                    say("occupato: " + run.refusal());
                }
            }
            const auto waiting = Outbox::items(db, kind, Outbox::Waiting);
            QVERIFY(waiting);
            const auto sent = Outbox::items(db, kind, Outbox::Sent);
            QVERIFY(sent);
            // An empty waiting list is not proof of the end: it is also empty before anyone has
            // added items and while another sender holds them in flight. The count of those sent
            // settles it.
            if (waiting->isEmpty() && sent->size() == Items)
                return;
            QThread::msleep(3);
        }
        QFAIL("the items were never all sent");
    }

    void stops()
    {
        const Outbox::Kind &kind = kindNamed(qEnvironmentVariable("OUTBOX_KIND"));
        const Connection db;
        Outbox::Run run(db, kind);
        QVERIFY(run.isClaimed());
        QVERIFY(run.add(keys(3)));
        const std::optional<QList<Outbox::Item>> taken = run.take();
        QVERIFY(taken && taken->size() == 3);
        // Leaves "voce-1" sent and "voce-2" and "voce-3" in flight, the mixture
        // aKilledSenderIsTakenOver looks for after the kill.
        QVERIFY(run.markSent(taken->first().key, "ok"));
        // Said only once the mark is recorded, since the parent goes on to kill this process after
        // reading it.
        say("pronto");
        // The run is still in scope, so the claim stays held through the sleep. If no parent kills
        // the process, it ends on its own after two minutes.
        QThread::sleep(120);
    }
};

// The outbox: one sender per kind, each item claimed before it leaves and marked in the step
// that learns it left, a dead sender's items taken over as their kind says.
class OutboxTest : public QObject
{
    Q_OBJECT

private slots:
    void aSecondSenderIsToldWhoSends()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        // The refusal names the minute of the claim, which may turn while the claim is made. A
        // claim across 10:59 and 11:00 may carry either, so both are accepted.
        const QString before = QDateTime::currentDateTime().toString("HH:mm");
        Outbox::Run first(db, Outbox::Sts);
        QVERIFY(first.isClaimed());
        const QString after = QDateTime::currentDateTime().toString("HH:mm");
        {
            Outbox::Run second(db, Outbox::Sts);
            QVERIFY(!second.isClaimed());
            const QString expected = "un invio è già in corso (" + Outbox::deskName() + ", ";
            QVERIFY2(second.refusal() == expected + before + ")" ||
                         second.refusal() == expected + after + ")",
                     qPrintable(second.refusal()));
            // Asking who is busy gives the same sentence a refused run gives, and an empty string
            // when nobody sends.
            QCOMPARE(Outbox::busy(db, Outbox::Sts), second.refusal());
            // Another kind has a sender of its own.
            Outbox::Run mail(db, Outbox::RecallMail);
            QVERIFY(mail.isClaimed());
        }
        // The refused run has been destroyed by now. Its end must not have taken away the claim of
        // the first, which still works.
        QVERIFY(first.add({"a"}));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void theClaimEndsWithTheRun()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        {
            Outbox::Run run(db, Outbox::Sts);
            QVERIFY(run.isClaimed());
        }
        QCOMPARE(Outbox::busy(db, Outbox::Sts), QString());
        Outbox::Run next(db, Outbox::Sts);
        QVERIFY(next.isClaimed());
        // A claim given back in the ordinary way is not a dead sender's, so the next run has
        // nothing to take over.
        QCOMPARE(next.takenOver(), QStringList());
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void itemsLeaveOnce()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        Outbox::Run run(db, Outbox::RecallMail);
        QVERIFY(run.isClaimed());
        QVERIFY(run.add({"a", "b", "c"}));
        // Keys passed to take limit it to those items, so "c" goes on waiting.
        const auto taken = run.take({"a", "b"});
        QVERIFY(taken);
        QCOMPARE(taken->size(), 2);
        QCOMPARE(stateOf("richiami-email", "a"), QString("in invio"));
        QCOMPARE(stateOf("richiami-email", "c"), QString("da inviare"));
        // Taking an item writes desk and process on it, so that it can be told later who held it.
        QCOMPARE(TestDb::scalar("SELECT postazione FROM CodaInvii WHERE chiave = 'a'").toString(),
                 Outbox::deskName());
        QCOMPARE(TestDb::scalar("SELECT processo FROM CodaInvii WHERE chiave = 'a'").toLongLong(),
                 QCoreApplication::applicationPid());

        // The caller's own marks go in the same transaction: when they fail, nothing is marked.
        QVERIFY(!run.markSent("a", "250 OK", [&db] {
            // The insert itself runs, and the "&& false" then reports failure. The count of 0
            // below therefore shows that the row was undone together with the mark, not that it
            // was never written.
            Query write(db, "INSERT INTO DatiStudio (chiave, valore) VALUES ('segno', 'x')");
            return write.exec() && false;
        }));
        QCOMPARE(stateOf("richiami-email", "a"), QString("in invio"));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM DatiStudio WHERE chiave = 'segno'").toInt(),
                 0);
        QVERIFY(run.markSent("a", "250 OK", [&db] {
            Query write(db, "INSERT INTO DatiStudio (chiave, valore) VALUES ('segno', 'x')");
            return write.exec();
        }));
        QCOMPARE(stateOf("richiami-email", "a"), QString("inviato"));
        QCOMPARE(TestDb::scalar("SELECT esito FROM CodaInvii WHERE chiave = 'a'").toString(),
                 QString("250 OK"));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM DatiStudio WHERE chiave = 'segno'").toInt(),
                 1);
        // Marked once: a second mark, or one of an item never taken, records nothing.
        QVERIFY(!run.markSent("a", "again"));
        // "c" is still waiting, and an item has to be taken before it can be marked.
        QVERIFY(!run.markSent("c", "never taken"));
        // An item that did not leave goes back among those to send; one sent stays sent.
        QVERIFY(run.markNotSent("b", "550 indirizzo rifiutato"));
        QCOMPARE(stateOf("richiami-email", "b"), QString("da inviare"));
        // Adding known keys neither reopens "a", already sent, nor doubles "b", which is waiting
        // again.
        QVERIFY(run.add({"a", "b"}));
        QCOMPARE(stateOf("richiami-email", "a"), QString("inviato"));
        const auto again = run.take();
        QVERIFY(again);
        QCOMPARE(again->size(), 2); // b and c
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A sender that died: its process gone from this desk, or another desk's claim without a
    // sign for longer than the limit. What it left "in invio" becomes what its kind says.
    void aDeadSendersClaimIsTakenOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("sameDesk");
        QTest::addColumn<int>("silentSeconds");
        QTest::addColumn<bool>("takenOver");
        // For a claim of this desk no silence is needed: the process that made it is gone, and
        // that is enough. Another desk's processes cannot be looked up from here, so its last sign
        // decides: a minute past the limit counts as dead, one of 60 seconds ago as at work.
        QTest::newRow("sts, process gone") << "sts" << true << 0 << true;
        QTest::newRow("e-mail, process gone") << "richiami-email" << true << 0 << true;
        QTest::newRow("sts, other desk, silent too long")
            << "sts" << false << Outbox::StaleSeconds + 60 << true;
        QTest::newRow("e-mail, other desk, silent too long")
            << "richiami-email" << false << Outbox::StaleSeconds + 60 << true;
        QTest::newRow("e-mail, other desk, at work") << "richiami-email" << false << 60 << false;
    }
    void aDeadSendersClaimIsTakenOver()
    {
        QFETCH(QString, kind);
        QFETCH(bool, sameDesk);
        QFETCH(int, silentSeconds);
        QFETCH(bool, takenOver);
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        // A process that has ended leaves its number free.
        QProcess gone;
        // A command that ends at once, started just to have a process that is over.
        gone.start("true");
        QVERIFY(gone.waitForFinished());
        // QProcess gives 0 once its process has ended; 999999 is then used instead.
        const qint64 deadProcess = gone.processId() > 0 ? gone.processId() : 999999;
        const QString desk = sameDesk ? Outbox::deskName() : QString("altra-postazione");
        const QString seen =
            QDateTime::currentDateTime().addSecs(-silentSeconds).toString("yyyy-MM-dd HH:mm:ss");
        // The other desk's claim carries process 1, a number in use on any running Unix system.
        // Looking it up on this machine would say nothing about that desk, so the outcome hangs on
        // the time alone.
        TestDb::exec("INSERT INTO InviiInCorso (tipo, postazione, processo, invio, iniziato_il, "
                     "visto_il) VALUES (?, ?, ?, 'vecchio', ?, ?)",
                     {kind, desk, sameDesk ? deadProcess : 1, seen, seen});
        // The two items carry the same run name as the claim, "vecchio": they are what the dead
        // sender had in flight. "c" was sent before and must come through unchanged.
        for (const char *key : {"a", "b"})
            TestDb::exec("INSERT INTO CodaInvii (tipo, chiave, stato, postazione, processo, invio, "
                         "preso_il) VALUES (?, ?, 'in invio', ?, 1, 'vecchio', ?)",
                         {kind, QString(key), desk, seen});
        TestDb::exec("INSERT INTO CodaInvii (tipo, chiave, stato) VALUES (?, 'c', 'inviato')",
                     {kind});

        Outbox::Run run(db, kindNamed(kind));
        QCOMPARE(run.isClaimed(), takenOver);
        if (!takenOver) {
            QVERIFY2(run.refusal().startsWith("un invio è già in corso (altra-postazione, "),
                     qPrintable(run.refusal()));
            // A sender refused by a living claim must not touch the items that claim holds.
            QCOMPARE(stateOf(kind, "a"), QString("in invio"));
            QCOMPARE(log.takeSummary(), QStringList());
            return;
        }
        // Lists the items found in flight and nothing else, so "c" is absent.
        QCOMPARE(run.takenOver(), QStringList({"a", "b"}));
        QCOMPARE(stateOf(kind, "c"), QString("inviato"));
        const auto taken = run.take();
        QVERIFY(taken);
        // The kinds part here. An item of "sts" goes back among those to send, and take picks both
        // up at once; a recall mail might reach its owner twice, so it waits as "esito incerto".
        if (kind == "sts") {
            // Sent again: the service counts what it already holds as sent.
            QCOMPARE(stateOf(kind, "a"), QString("in invio"));
            QCOMPARE(taken->size(), 2);
        } else {
            // Never resent on its own: a person decides.
            QCOMPARE(taken->size(), 0);
            QCOMPARE(stateOf(kind, "a"), QString("esito incerto"));
            const auto uncertain = Outbox::items(db, Outbox::RecallMail, Outbox::Uncertain);
            QVERIFY(uncertain);
            QCOMPARE(uncertain->size(), 2);
            // The note left on the item names the desk that had it, so a person knows where to
            // ask.
            QVERIFY2(uncertain->first().answer.contains(desk),
                     qPrintable(uncertain->first().answer));
            // The last argument is the person's answer: true records the item as sent, false puts
            // it back among those to send. "c" is refused because it was not uncertain.
            QVERIFY(Outbox::settle(db, Outbox::RecallMail, "a", true));
            QVERIFY(Outbox::settle(db, Outbox::RecallMail, "b", false));
            QVERIFY(!Outbox::settle(db, Outbox::RecallMail, "c", false));
            QCOMPARE(stateOf(kind, "a"), QString("inviato"));
            const auto retaken = run.take();
            QVERIFY(retaken);
            // Only "b", settled as not sent, comes back; "a" is closed for good.
            QCOMPARE(retaken->size(), 1);
            QCOMPARE(retaken->first().key, QString("b"));
        }
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Three processes sending the same items at once: each leaves once, and the senders kept
    // out are told who sends.
    void processesAtOnceSendEachItemOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sts") << "sts";
        QTest::newRow("e-mail") << "richiami-email";
    }
    void processesAtOnceSendEachItemOnce()
    {
        QFETCH(QString, kind);
        WorkFolder folder;
        MessageLog log;
        {
            const Connection first; // the tables, before the desks start
            QVERIFY(first.isOpen());
        }
        std::array<QProcess, 3> desks;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OUTBOX_KIND", kind);
        for (QProcess &desk : desks) {
            // The arguments already choose the class and the function to run, so the kind travels
            // in the environment, where OutboxDesk reads it.
            desk.setProcessEnvironment(environment);
            desk.start(QCoreApplication::applicationFilePath(), {"OutboxDesk", "everything"});
        }
        QStringList sent;
        int refused = 0;
        for (QProcess &desk : desks) {
            QVERIFY(desk.waitForFinished(300000));
            const QString output = QString::fromUtf8(desk.readAllStandardOutput());
            // The sender's checks run in its own process and reach this one through the exit code
            // alone, so its output is shown when it fails.
            QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                     qPrintable(output + desk.readAllStandardError()));
            for (const QString &line : output.split('\n')) {
                if (line.startsWith("inviato "))
                    sent << line.mid(8);
                else if (line.startsWith("occupato: ")) {
                    QVERIFY2(line.contains(
                                 QRegularExpression("^occupato: un invio è già in corso \\(.+, "
                                                    "\\d\\d:\\d\\d\\)$")),
                             qPrintable(line));
                    ++refused;
                }
            }
        }
        // Sorted as text on both sides, so "voce-10" comes before "voce-2" in either list. Equal
        // lists mean each key was printed once: an item sent by two processes would appear twice.
        sent.sort();
        QStringList expected = keys(Items);
        expected.sort();
        QCOMPARE(sent, expected);
        // Without one refusal the processes may simply have run one after the other, and the test
        // would prove nothing about senders at the same time.
        QVERIFY(refused > 0);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM CodaInvii WHERE stato = 'inviato'").toInt(),
                 Items);
        // Every sender gave its claim back, so no row is left to keep out the next one.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM InviiInCorso").toInt(), 0);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A sender killed with items in flight: the next run takes its claim over at once.
    void aKilledSenderIsTakenOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("becomes");
        QTest::newRow("sts") << "sts"
                             << "da inviare";
        QTest::newRow("e-mail") << "richiami-email"
                                << "esito incerto";
    }
    void aKilledSenderIsTakenOver()
    {
        QFETCH(QString, kind);
        QFETCH(QString, becomes);
        WorkFolder folder;
        MessageLog log;
        {
            const Connection first;
            QVERIFY(first.isOpen());
        }
        QProcess desk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OUTBOX_KIND", kind);
        desk.setProcessEnvironment(environment);
        desk.start(QCoreApplication::applicationFilePath(), {"OutboxDesk", "stops"});
        QByteArray output;
        // The word may arrive in pieces, so the output is gathered until it is whole. The loop
        // also ends when nothing comes for a minute or the process stops.
        while (!output.contains("pronto") && desk.waitForReadyRead(60000))
            output += desk.readAllStandardOutput();
        QVERIFY2(output.contains("pronto"), output.constData());
        const Connection db;
        {
            Outbox::Run meanwhile(db, kindNamed(kind));
            // While the process lives its claim holds, even though it does nothing but sleep.
            QVERIFY(!meanwhile.isClaimed());
        }
        desk.kill();
        // The wait is needed and not mere courtesy: on Unix a killed process keeps its number
        // until its parent has collected it, and until then it could still pass for running.
        QVERIFY(desk.waitForFinished());

        // The killed process had no chance to give back its claim. This run gets it at once,
        // without waiting for StaleSeconds to pass, because the process is missing from this very
        // desk.
        Outbox::Run run(db, kindNamed(kind));
        QVERIFY2(run.isClaimed(), qPrintable(run.refusal()));
        QCOMPARE(run.takenOver(), QStringList({"voce-2", "voce-3"}));
        QCOMPARE(stateOf(kind, "voce-1"), QString("inviato"));
        QCOMPARE(stateOf(kind, "voce-2"), becomes);
        QCOMPARE(stateOf(kind, "voce-3"), becomes);
        QCOMPARE(log.takeSummary(), QStringList());
    }
};

// Registered apart from the ordinary tests: its functions need OUTBOX_KIND and a parent process,
// and "stops" run alone would just sleep for two minutes.
ZAMPALOG_HIDDEN_TEST(OutboxDesk)
ZAMPALOG_TEST(OutboxTest)
#include "OutboxTest.moc"
