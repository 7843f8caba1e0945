#include "agenda/RichiamiScadenza.h"
#include "core/Settings.h"
#include "core/stores/Outbox.h"
#include "core/stores/RecallNotices.h"
#include "support/ClinicMail.h"
#include "support/Fixtures.h"
#include "support/MailServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

namespace {

const QDate Today(2026, 12, 14);

// Bianchi, Rossi and Verdi with an address, Neri without; one recall each, due this month.
void seedOwners()
{
    const Connection db;
    int day = 15;
    for (const char *name : {"Bianchi", "Rossi", "Verdi", "Neri"}) {
        const QString address = QString::fromLatin1(name) == "Neri"
                                    ? QString()
                                    : QString::fromLatin1(name).toLower() + "@esempio.it";
        const qint64 owner = Fixtures::client(name, "Ada", {{"e_mail", address}});
        Recall recall;
        recall.patientCode = Fixtures::patient("Fido", owner);
        recall.ownerCode = owner;
        recall.kind = QStringLiteral("Vaccino");
        recall.due = QStringLiteral("%1/12/26").arg(day++);
        QVERIFY(Recalls::insert(db, recall) > 0);
    }
}

MailSettings settingsFor(const MailServer &server)
{
    return clinicMailFor(server, QStringLiteral("Clinica Zampa <clinica@esempio.it>"));
}

// The desk's settings in a file of the folder, holding the mail settings for the server, until
// it goes.
class DeskMail
{
public:
    DeskMail(const WorkFolder &folder, const MailServer &server)
    {
        Settings::useFile(folder.filePath("impostazioni.ini"));
        m_saved =
            RecallNotices::saveMailSettings(settingsFor(server)) == RecallNotices::MailSaved::Saved;
    }
    ~DeskMail() { Settings::useFile(QString()); }
    Q_DISABLE_COPY_MOVE(DeskMail)

    bool saved() const { return m_saved; }

private:
    bool m_saved = false;
};

RichiamiScadenza *screenOf(QWidget *widget)
{
    return qobject_cast<RichiamiScadenza *>(widget);
}

QProgressDialog *progressOf(QWidget *screen)
{
    return screen->findChild<QProgressDialog *>("Progress1");
}

QString progressText(QWidget *screen)
{
    const QProgressDialog *progress = progressOf(screen);
    const QLabel *label = progress ? progress->findChild<QLabel *>() : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// "Invia E-mail" of the recalls in scadenza: the sending runs off the window's thread, shows its
// progress, can be stopped, asks before sending again on the same day, and leaves e-mails of
// uncertain fate to a person.
class RichiamiEmailTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Ui::closeAll(); }

    // The button returns before the server answers the first message; the window goes on
    // handling events and shows each owner done.
    void theWindowStaysResponsive()
    {
        MailServer server;
        MailServer::Options options;
        options.delayMs = 300;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        const DeskMail mail(folder, server);
        QVERIFY(mail.saved());
        seedOwners();
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::click(screen, "Command5");
        QVERIFY(screenOf(screen)->isSending());
        QVERIFY(server.messages().size() < 3);
        QVERIFY(progressOf(screen));
        QVERIFY(!screen->findChild<QPushButton *>("Command5")->isEnabled());
        // Seen while the run goes on: the events of the window are handled meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(progressText(screen).contains("2 di 3"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen)->isSending(), 20000);
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:E-mail inviate: 3\nSenza e-mail "
                                                "(lettera o telefonata):\n- Neri Ada"});
        QCOMPARE(server.messages().size(), 3);
        QVERIFY(!progressOf(screen) || !progressOf(screen)->isVisible());
        QVERIFY(screen->findChild<QPushButton *>("Command5")->isEnabled());
    }

    // "Interrompi" ends the run after the message on its way.
    void theRunCanBeStopped()
    {
        MailServer server;
        MailServer::Options options;
        options.delayMs = 1000;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        const DeskMail mail(folder, server);
        QVERIFY(mail.saved());
        seedOwners();
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::click(screen, "Command5");
        QTRY_VERIFY_WITH_TIMEOUT(progressText(screen).contains("1 di 3"), 20000);
        auto *stop = progressOf(screen)->findChild<QPushButton *>();
        QVERIFY(stop);
        QCOMPARE(stop->text(), QString("Interrompi"));
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen)->isSending(), 20000);
        const QStringList shown = log.takeSummary();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("\nInvio interrotto: le altre e-mail non sono state inviate"),
                 qPrintable(shown[0]));
        QVERIFY(server.messages().size() < 3);
        QCOMPARE(TestDb::scalar("SELECT SUM(numero_avvisi) FROM Richiami").toInt(),
                 server.messages().size());
    }

    // Pressed again on a day the e-mails went (by the job or the button), it asks first; "No"
    // sends only to those not yet sent, "Sì" to everybody again.
    void asksBeforeSendingAgain()
    {
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        const DeskMail mail(folder, server);
        QVERIFY(mail.saved());
        seedOwners();
        // The morning's job reached Bianchi only.
        {
            const Connection db;
            std::vector<DueRecall> due = RecallNotices::dueForEmail(db, Today);
            due.resize(1);
            const std::vector<RecallNotices::Sent> sent =
                RecallNotices::sendEmails(db, Recalls::byOwner(due), settingsFor(server), Today);
            QVERIFY(sent.size() == 1 && sent[0].error.isEmpty());
        }
        const QString question = "Confirmation:CONFERMA:Le e-mail dei richiami di oggi sono già "
                                 "state inviate a %1 clienti. Inviarle di nuovo anche a "
                                 "loro?\n(No: solo ai clienti che non le hanno ancora ricevute)";
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::click(screen, "Command5");
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen)->isSending(), 20000);
        QCOMPARE(log.takeSummary(),
                 (QStringList{question.arg(1),
                              "Notice:Zampalog:E-mail inviate: 2\nGià inviate oggi:\n- Bianchi "
                              "Ada <bianchi@esempio.it>\nSenza e-mail (lettera o telefonata):\n- "
                              "Neri Ada"}));
        QCOMPARE(server.messages().size(), 3);
        QCOMPARE(TestDb::scalar("SELECT SUM(numero_avvisi) FROM Richiami").toInt(), 3);

        log.answer(true);
        Ui::click(screen, "Command5");
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen)->isSending(), 20000);
        QCOMPARE(log.takeSummary(),
                 (QStringList{question.arg(3), "Notice:Zampalog:E-mail inviate: 3\nSenza e-mail "
                                               "(lettera o telefonata):\n- Neri Ada"}));
        QCOMPARE(server.messages().size(), 6);
        QCOMPARE(TestDb::scalar("SELECT SUM(numero_avvisi) FROM Richiami").toInt(), 6);
    }

    // Another sender at work: nothing is sent, and the user is told who.
    void anotherSenderAtWork()
    {
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        const DeskMail mail(folder, server);
        QVERIFY(mail.saved());
        seedOwners();
        const Connection db;
        Outbox::Run other(db, Outbox::RecallMail);
        QVERIFY(other.isClaimed());
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::click(screen, "Command5");
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen)->isSending(), 20000);
        const QStringList shown = log.takeSummary();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith("Error:ERRORE:Nessuna e-mail inviata: un invio è già in "
                                     "corso (" +
                                     Outbox::deskName() + ", "),
                 qPrintable(shown[0]));
        QVERIFY(server.messages().isEmpty());
    }

    // An e-mail a sender left half done is asked about before the next sending: "Sì" counts its
    // notice and it is not sent again.
    void anUncertainEmailIsDecided_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::newRow("arrived") << true;
        QTest::newRow("not arrived") << false;
    }
    void anUncertainEmailIsDecided()
    {
        QFETCH(bool, arrived);
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        const DeskMail mail(folder, server);
        QVERIFY(mail.saved());
        seedOwners();
        {
            // Bianchi's message (owner 1, recall 1) taken and never marked.
            const Connection db;
            Outbox::Run run(db, Outbox::RecallMail);
            QVERIFY(run.add({"2026-12-14:1:1"}));
            QVERIFY(run.take({"2026-12-14:1:1"}).has_value());
        }
        QWidget *screen = Ui::open("RichiamiScadenza");
        log.answer(arrived);
        Ui::click(screen, "Command5");
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen)->isSending(), 20000);
        const QStringList shown = log.takeSummary();
        QVERIFY2(shown.value(0).startsWith("Confirmation:CONFERMA:L'e-mail dei richiami a Bianchi "
                                           "Ada del 14/12/2026 ha esito incerto: il server "
                                           "potrebbe averla ricevuta ("),
                 qPrintable(shown.value(0)));
        QVERIFY(shown.value(0).endsWith("È arrivata al cliente?\n(Sì: l'avviso viene contato; "
                                        "No: potrà essere inviata di nuovo)"));
        if (arrived) {
            // Sent today, so the day's question follows ("No": the others only).
            QCOMPARE(shown.size(), 3);
            QVERIFY(shown[1].contains("già state inviate a 1 clienti"));
            QVERIFY2(shown[2].startsWith("Notice:Zampalog:E-mail inviate: 2\nGià inviate oggi:\n- "
                                         "Bianchi Ada"),
                     qPrintable(shown[2]));
        } else {
            QCOMPARE(shown.size(), 2);
            QVERIFY2(shown[1].startsWith("Notice:Zampalog:E-mail inviate: 3\n"),
                     qPrintable(shown[1]));
        }
        QCOMPARE(server.messages().size(), arrived ? 2 : 3);
        QCOMPARE(
            TestDb::scalar("SELECT numero_avvisi FROM Richiami WHERE Codice_richiamo = 1").toInt(),
            1);
        const Connection db;
        QVERIFY(RecallNotices::uncertainMails(db)->isEmpty());
    }
};

ZAMPALOG_TEST(RichiamiEmailTest)
#include "RichiamiEmailTest.moc"
