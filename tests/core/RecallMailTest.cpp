/*
 * Checks recall notices by e-mail from the choice of recalls to the message on the wire, against
 * an SMTP server run by the test itself. Most tests seed the same owners and call sendDue, which
 * picks the recalls due, groups them by owner and sends one message each; the results, the
 * messages the server received and the rows of Richiami must then agree. A recall is marked as
 * notified only if its message was accepted, so a later run sends just what is still owed. The
 * tests of the daily command go through the settings file as well, and check exit status, both
 * output streams and that the password is not printed.
 */
#include "core/Settings.h"
#include "core/stores/RecallNotices.h"
#include "support/CommandCapture.h"
#include "support/Fixtures.h"
#include "support/MailServer.h"
#include "support/TestMain.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

namespace {

// All due dates of the seeded recalls are chosen around this day: one is four days past, the
// others lie ahead, the last on 02/01/27.
const QDate Today(2026, 12, 14);

// Bianchi Èva (two animals) and D'Amico Anna have an e-mail address, Verdi none; every recall
// is within the next month.
void seedOwners()
{
    // Stored with an accent and with two animals, to try both the encoding and the grouping into
    // one message.
    const qint64 bianchi =
        Fixtures::client("Bianchi", "Èva", {{"e_mail", "eva@esempio.it"}, {"tel_cellulare", "1"}});
    // The surname is stored with an underscore and must reach the reader as "D'Amico". The address
    // carries a name, while the server must be given the bare address.
    const qint64 amico =
        Fixtures::client("D_Amico", "Anna", {{"e_mail", "Anna <anna@esempio.it>"}});
    const qint64 verdi = Fixtures::client("Verdi", "Ugo", {{"tel_abitazione", "06 1"}});
    const Connection db;
    const auto add = [&db](qint64 patient, qint64 owner, const QString &kind, const QString &what,
                           const QString &due) {
        Recall recall;
        recall.patientCode = patient;
        recall.ownerCode = owner;
        recall.kind = kind;
        recall.description = what;
        recall.due = due;
        QVERIFY(Recalls::insert(db, recall) > 0);
    };
    // The order of these calls gives the recalls the codes 1 to 4, on which states and
    // secondNoticeAfterTwoWeeks rely: 1 and 2 are Bianchi's, 3 is D'Amico's, 4 is Verdi's.
    add(Fixtures::patient("Micio", bianchi, "Gatto"), bianchi, "Vaccino", "Trivalente felina",
        "20/12/26");
    add(Fixtures::patient("Pallina", bianchi), bianchi, "Antiparassitario", "Compressa",
        "02/01/27");
    add(Fixtures::patient("Birba", amico), amico, "Controllo", "", "10/12/26");
    add(Fixtures::patient("Fido", verdi), verdi, "Vaccino", "Polivalente", "22/12/26");
}

// Builds settings that match a running server, whose port is known only after its start, so start
// must come first. The default password is the one the server accepts.
MailSettings settingsFor(const MailServer &server, MailServer::Security security,
                         const QString &password = QStringLiteral("segreta-è"))
{
    MailSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    // Whatever is not Ssl becomes StartTls. The settings thus never ask for an unprotected
    // connection, even when the server offers no other.
    settings.security = security == MailServer::Security::Ssl ? MailSettings::Security::Ssl
                                                              : MailSettings::Security::StartTls;
    settings.user = QStringLiteral("studio");
    settings.password = password;
    settings.sender = QStringLiteral("Clinica Zampa <clinica@esempio.it>");
    settings.clinic = QStringLiteral("Clinica Veterinaria Città");
    // The words in braces are filled in for each owner; an owner with several recalls gets the
    // values joined by commas.
    settings.subject = QStringLiteral("Richiamo per {animale} ({tipo}) - {studio}");
    settings.text = QStringLiteral("Gentile {cliente},\n{elenco}\nPrima scadenza: {scadenza}.\n"
                                   "{studio}");
    // The client is given the test server's own certificate, to be able to recognise it.
    settings.certificate = server.certificate();
    return settings;
}

// Returns one result per owner with a due recall and an address, in the order sent; an empty error
// means the server took the message. The recalls are read again at each call, so a second call
// sees the marks left by the first.
std::vector<RecallNotices::Sent> sendDue(const MailSettings &settings)
{
    const Connection db;
    const std::vector<DueRecall> due = RecallNotices::dueForEmail(db, Today);
    return RecallNotices::sendEmails(db, Recalls::byOwner(due), settings, Today);
}

// Gives one line per recall in order of code: state, number of notices, date and channel of the
// last. A recall notified once reads "avvisato|1|14/12/26|e-mail", an untouched one "da
// avvisare|0||".
QStringList states()
{
    QStringList found;
    for (const QVariantMap &row :
         TestDb::rows("SELECT stato_richiamo, numero_avvisi, data_ultimo_avviso, "
                      "canale_ultimo_avviso FROM Richiami ORDER BY Codice_richiamo"))
        found << QStringList{row["stato_richiamo"].toString(), row["numero_avvisi"].toString(),
                             row["data_ultimo_avviso"].toString(),
                             row["canale_ultimo_avviso"].toString()}
                     .join('|');
    return found;
}

} // namespace

// Recall notices by e-mail, through an SMTP server of the test's own.
class RecallMailTest : public QObject
{
    Q_OBJECT

private slots:
    void onePerOwner_data()
    {
        QTest::addColumn<bool>("ssl");
        QTest::newRow("STARTTLS") << false;
        QTest::newRow("SSL") << true;
    }
    void onePerOwner()
    {
        QFETCH(bool, ssl);
        const MailServer::Security security =
            ssl ? MailServer::Security::Ssl : MailServer::Security::StartTls;
        MailServer server;
        MailServer::Options options;
        options.security = security;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        FixedDay day(Today);
        seedOwners();

        const std::vector<RecallNotices::Sent> sent = sendDue(settingsFor(server, security));
        // Two results for three owners: Verdi has no address and is left out before anything is
        // sent.
        QCOMPARE(sent.size(), std::size_t(2));
        for (const RecallNotices::Sent &one : sent)
            QVERIFY2(one.error.isEmpty(), qPrintable(one.error));
        const QList<MailServer::Received> received = server.messages();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0].from, QString("clinica@esempio.it"));
        QCOMPARE(received[0].to, QStringList{"eva@esempio.it"});
        // Animals and kinds follow the due dates, 20/12/26 before 02/01/27, and so does the list
        // in the text.
        QCOMPARE(received[0].subject,
                 QString("Richiamo per Micio, Pallina (Vaccino, Antiparassitario) - Clinica "
                         "Veterinaria Città"));
        QCOMPARE(received[0].text,
                 QString("Gentile Bianchi Èva,\n"
                         "- Micio: Vaccino (Trivalente felina) entro il 20/12/26\n"
                         "- Pallina: Antiparassitario (Compressa) entro il 02/01/27\n"
                         "Prima scadenza: 20/12/26.\n"
                         "Clinica Veterinaria Città"));
        QCOMPARE(received[1].to, QStringList{"anna@esempio.it"});
        // This recall has no description, so the line carries no empty brackets after the kind.
        QVERIFY(received[1].text.startsWith("Gentile D'Amico Anna,\n- Birba: Controllo entro il "
                                            "10/12/26\n"));
        // Bianchi's single message marks both of its recalls. Verdi's stays to be notified, since
        // nothing was sent.
        QCOMPARE(states(), (QStringList{"avvisato|1|14/12/26|e-mail", "avvisato|1|14/12/26|e-mail",
                                        "avvisato|1|14/12/26|e-mail", "da avvisare|0||"}));
        // The trail keeps each message sent, with its address.
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM RegistroEventi WHERE azione = 'invio e-mail'")
                     .toInt(),
                 2);
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM RegistroEventi WHERE dopo = "
                                "'{\"a\":\"Anna <anna@esempio.it>\"}'")
                     .toInt(),
                 1);

        // The same day again: nothing is due any more.
        QVERIFY(sendDue(settingsFor(server, security)).empty());
        // Still two: the marks of the first round, not a memory of the server, keep the second
        // from sending.
        QCOMPARE(server.messages().size(), 2);
    }

    void secondNoticeAfterTwoWeeks()
    {
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        WorkFolder folder;
        seedOwners();
        const Connection db;
        // D'Amico's recall, past due, had a letter 13 days ago: not yet; 14 days: a second one.
        QVERIFY(Recalls::markNotified(db, {3}, "lettera", Today.addDays(-13)));
        // These notices are older than two weeks, but the recalls fall due on 20/12/26 and
        // 02/01/27, still ahead. Age alone does not call for a second notice: the due date must
        // have passed too.
        QVERIFY(Recalls::markNotified(db, {1, 2}, "e-mail", Today.addDays(-20)));
        QVERIFY(RecallNotices::dueForEmail(db, Today).empty());
        // The letter went on 01/12/26, so 15/12/26 is the fourteenth day. It also shows that a
        // notice by letter counts in the wait for the next one by e-mail.
        const std::vector<DueRecall> due = RecallNotices::dueForEmail(db, Today.addDays(1));
        QCOMPARE(due.size(), std::size_t(1));
        QCOMPARE(due[0].recall.code, 3);
    }

    void refusedLogin()
    {
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        WorkFolder folder;
        seedOwners();
        const std::vector<RecallNotices::Sent> sent =
            sendDue(settingsFor(server, MailServer::Security::StartTls, "sbagliata-123"));
        // Each owner gets a result although the login fails, so the caller can name everyone who
        // was not reached.
        QCOMPARE(sent.size(), std::size_t(2));
        // In Italian to its end, with what to do.
        for (const RecallNotices::Sent &one : sent) {
            QCOMPARE(one.error, QString("il server di posta ha rifiutato l'utente o la password: "
                                        "controllarli nelle impostazioni"));
            // Part of the password is enough for the search, so a shortened copy in the message
            // would be found too.
            QVERIFY(!one.error.contains("sbagliata"));
        }
        QVERIFY(server.messages().isEmpty());
        // All four recalls are as they were seeded, so the next run will try them again.
        QCOMPARE(states(), QStringList(4, "da avvisare|0||"));
    }

    // A server without STARTTLS: the message says so in Italian, with what to do, and none of
    // the mail library's English words.
    void serverWithoutStartTls()
    {
        MailServer server;
        MailServer::Options options;
        options.security = MailServer::Security::Plain;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        seedOwners();
        const std::vector<RecallNotices::Sent> sent =
            sendDue(settingsFor(server, MailServer::Security::StartTls));
        QCOMPARE(sent.size(), std::size_t(2));
        for (const RecallNotices::Sent &one : sent)
            QCOMPARE(one.error,
                     QString("il server di posta 127.0.0.1:%1 non offre la connessione protetta "
                             "STARTTLS: scegliere SSL (di solito con la porta 465) nelle "
                             "impostazioni, o chiedere al fornitore della posta la porta giusta")
                         .arg(server.port()));
        // The password and the text must not go out over a plain connection when protection is
        // missing: nothing at all is delivered.
        QVERIFY(server.messages().isEmpty());
    }

    void serverGoneMidRun()
    {
        MailServer server;
        MailServer::Options options;
        // The server goes away after one message, so the first owner is served and the second
        // finds it gone.
        options.leaveAfter = 1;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        seedOwners();
        const std::vector<RecallNotices::Sent> sent =
            sendDue(settingsFor(server, MailServer::Security::StartTls));
        QCOMPARE(sent.size(), std::size_t(2));
        QVERIFY2(sent[0].error.isEmpty(), qPrintable(sent[0].error));
        QVERIFY(!sent[1].error.isEmpty());
        // The loss may show as a server that does not answer or as a connection cut short, so
        // either wording will do.
        QVERIFY2(sent[1].error.contains("non risponde") || sent[1].error.contains("interrotta"),
                 qPrintable(sent[1].error));
        QCOMPARE(server.messages().size(), 1);
        // Only the owner whose message was taken is marked.
        QCOMPARE(states(), (QStringList{"avvisato|1|14/12/26|e-mail", "avvisato|1|14/12/26|e-mail",
                                        "da avvisare|0||", "da avvisare|0||"}));
    }

    // The daily job: what it sent and what failed, and the second run of the day sends nothing.
    void dailyCommandTwiceInADay()
    {
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        WorkFolder folder;
        // The command takes no date of its own, so the day is fixed here; its output names
        // 14/12/26.
        FixedDay day(Today);
        // Points the settings at a file in the work folder, so that the user's own is neither read
        // nor written. The guard puts the usual file back even when a check ends the test early.
        Settings::useFile(folder.filePath("impostazioni.ini"));
        const auto usersFile = qScopeGuard([] { Settings::useFile(QString()); });
        // The command reads its mail settings from the file and the database, so they have to be
        // saved before it runs.
        QVERIFY(RecallNotices::saveMailSettings(settingsFor(
                    server, MailServer::Security::StartTls)) == RecallNotices::MailSaved::Saved);
        seedOwners();
        // D'Amico's address is one the server refuses.
        TestDb::exec("UPDATE Anagrafica SET e_mail = 'anna@' WHERE cognome = 'D_Amico'");

        CommandRun first = runCommand({"--richiami-email"});
        // One message not sent makes the whole run end with 1, although the other one left.
        QCOMPARE(first.status, 1);
        QVERIFY2(first.output.contains("Inviato a Bianchi Èva <eva@esempio.it>: 2 richiami\n"),
                 qPrintable(first.output));
        // Failures go to the error stream and successes to the output, so a scheduled job can
        // report them separately.
        QVERIFY2(first.errors.contains("NON inviato a D'Amico Anna <anna@>: "),
                 qPrintable(first.errors));
        QVERIFY(first.output.contains("Avvisi inviati: 1; non inviati: 1.\n"
                                      "Senza e-mail, da chiamare o da scrivere: Verdi Ugo (tel. 06 "
                                      "1): 1 richiami\n"));
        // Neither stream may show the password, not even its first part.
        QVERIFY(!first.output.contains("segreta") && !first.errors.contains("segreta"));
        QCOMPARE(server.messages().size(), 1);
        // The clinic's name and subject are the database's.
        QVERIFY2(server.messages()[0].subject.endsWith(") - Clinica Veterinaria Città"),
                 qPrintable(server.messages()[0].subject));

        // Mended address: the second run of the day sends only what the first could not.
        TestDb::exec("UPDATE Anagrafica SET e_mail = 'anna@esempio.it' WHERE cognome = 'D_Amico'");
        CommandRun second = runCommand({"--richiami-email"});
        // The status goes back to 0 once nothing has failed. Owners to be called by telephone do
        // not count as a failure.
        QCOMPARE(second.status, 0);
        QVERIFY2(second.output.contains("Inviato a D'Amico Anna <anna@esempio.it>: 1 richiami"),
                 qPrintable(second.output));
        QVERIFY(!second.output.contains("Bianchi"));
        CommandRun third = runCommand({"--richiami-email"});
        QCOMPARE(third.status, 0);
        // The owner without an address is named every day until somebody calls.
        QCOMPARE(third.output, QString("Nessun avviso da inviare oggi (14/12/26).\n"
                                       "Senza e-mail, da chiamare o da scrivere: Verdi Ugo (tel. "
                                       "06 1): 1 richiami\n"));
        QCOMPARE(server.messages().size(), 2);
    }

    // Long subjects go folded in words the server takes, the sender keeps its name.
    void headersAsTheServerTakesThem_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("fromHeader");
        // The expected sender differs with the name: a plain one is put between quotes, one with
        // an accent comes back from its encoded form without them, and a bare address stands
        // between angle brackets.
        QTest::newRow("short, accented") << "Richiamo per {animale} - Città"
                                         << "Clinica Zampa <clinica@esempio.it>"
                                         << "\"Clinica Zampa\" <clinica@esempio.it>";
        QTest::newRow("long, accented")
            << "Promemoria dello studio: per {animale} ({tipo}) le scadenze sono vicine, "
               "ci telefoni perché è importante - Città"
            << "Clinica Città <clinica@esempio.it>"
            << "Clinica Città <clinica@esempio.it>";
        // Without accents the subject needs no encoding, so a long line has to be folded at its
        // spaces instead.
        QTest::newRow("long, plain")
            << "Promemoria dello studio: per {animale} ({tipo}) le scadenze sono vicine, "
               "ci telefoni al piu presto"
            << "clinica@esempio.it"
            << "<clinica@esempio.it>";
        // The quotes inside the name must be escaped with a backslash, or the name would end at
        // the first of them.
        QTest::newRow("name with a quote") << "Richiamo"
                                           << "Lo \"Studio\" Zampa <clinica@esempio.it>"
                                           // A raw literal here confuses moc.
                                           // NOLINTNEXTLINE(modernize-raw-string-literal)
                                           << "\"Lo \\\"Studio\\\" Zampa\" <clinica@esempio.it>";
    }
    void headersAsTheServerTakesThem()
    {
        QFETCH(QString, subject);
        QFETCH(QString, sender);
        QFETCH(QString, fromHeader);
        MailServer server;
        MailServer::Options options;
        // Has the server judge the headers as well, not just accept whatever arrives.
        options.strictHeaders = true;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        seedOwners();
        MailSettings settings = settingsFor(server, MailServer::Security::StartTls);
        settings.subject = subject;
        settings.sender = sender;
        for (const RecallNotices::Sent &one : sendDue(settings))
            QVERIFY2(one.error.isEmpty(), qPrintable(one.error));
        const QList<MailServer::Received> received = server.messages();
        QCOMPARE(received.size(), 2);
        // The placeholders are filled in on a copy, giving the subject Bianchi should read once
        // folding and encoding are undone. A subject with no placeholders passes unchanged.
        QCOMPARE(received[0].subject, QString(subject)
                                          .replace("{animale}", "Micio, Pallina")
                                          .replace("{tipo}", "Vaccino, Antiparassitario"));
        QCOMPARE(received[0].fromHeader, fromHeader);
        for (const QByteArray &line : received[0].headerLines)
            QVERIFY2(line.trimmed().size() <= 78, line.constData());
    }

    // What the server says when it refuses is shown; a refused address is named as such, and
    // the next owners still get theirs.
    void refusalsSayTheServersReason()
    {
        MailServer server;
        MailServer::Options options;
        options.refused = QStringList{"eva@esempio.it"};
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        seedOwners();
        const std::vector<RecallNotices::Sent> sent =
            sendDue(settingsFor(server, MailServer::Security::StartTls));
        QCOMPARE(sent.size(), std::size_t(2));
        // The refusal names the address and then repeats the server's answer with its code, which
        // tells a mistyped address from a full mailbox.
        QCOMPARE(sent[0].error, QString("indirizzo rifiutato dal server: eva@esempio.it (risposta "
                                        "del server: 550 5.1.1 Casella inesistente: "
                                        "eva@esempio.it)"));
        // A refused address ends that owner's message, not the connection: the next owner is still
        // served in the same run.
        QVERIFY2(sent[1].error.isEmpty(), qPrintable(sent[1].error));
        QCOMPARE(server.messages().size(), 1);

        MailServer refusing;
        MailServer::Options spam;
        // This server turns down the message and not an address, so the advice in the error
        // changes: it points to the sender and the settings.
        spam.refusal = "554 5.7.1 Messaggio rifiutato come indesiderato";
        QVERIFY2(refusing.start(spam), qPrintable(refusing.problem()));
        const std::vector<RecallNotices::Sent> refused =
            sendDue(settingsFor(refusing, MailServer::Security::StartTls));
        // Bianchi's, whose address the first server refused.
        QCOMPARE(refused.size(), std::size_t(1));
        QCOMPARE(refused[0].error,
                 QString("il server di posta non ha accettato il messaggio: controllare "
                         "l'indirizzo del mittente e le impostazioni (risposta del server: 554 "
                         "5.7.1 Messaggio rifiutato come indesiderato)"));
    }

    // A refused login is tried once for the whole run, never once per owner.
    void refusedLoginStopsTheRun()
    {
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        WorkFolder folder;
        seedOwners();
        sendDue(settingsFor(server, MailServer::Security::StartTls, "sbagliata-123"));
        // Two owners were due and one login was tried. Repeating a wrong password for each owner
        // could lead a mail server to lock the account.
        QCOMPARE(server.logins(), 1);
    }

    // A password that others can read is not used, as the database's is not.
    void passwordInAFileOthersCanRead()
    {
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        WorkFolder folder;
        FixedDay day(Today);
        Settings::useFile(folder.filePath("impostazioni.ini"));
        const auto usersFile = qScopeGuard([] { Settings::useFile(QString()); });
        QVERIFY(RecallNotices::saveMailSettings(settingsFor(
                    server, MailServer::Security::StartTls)) == RecallNotices::MailSaved::Saved);
        seedOwners();
        // Owner may read and write, group and others may read: mode 644, as a file copied by hand
        // may well end up.
        QVERIFY(QFile::setPermissions(folder.filePath("impostazioni.ini"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QString refused =
            QString("il file delle impostazioni %1 contiene la password della posta ma è "
                    "leggibile da altri utenti: renderlo privato (chmod 600) e riaprire il "
                    "programma")
                .arg(folder.filePath("impostazioni.ini"));
        // The settings are reported as incomplete, with the way to mend them, instead of being
        // used.
        QCOMPARE(Mail::load().missing(), refused);
        QVERIFY(Mail::load().password.isEmpty());
        const CommandRun run = runCommand({"--richiami-email"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.errors.contains(refused), qPrintable(run.errors));
        QVERIFY(!run.errors.contains("segreta"));
        // The command stopped before reaching the server, so the password was not sent at all.
        QCOMPARE(server.logins(), 0);

        // Saving the settings again keeps the password and makes the file private.
        QVERIFY(RecallNotices::saveMailSettings(RecallNotices::mailSettings()) ==
                RecallNotices::MailSaved::Saved);
        // load leaves the password blank while others can read the file. Finding it again shows
        // two things: the file is private once more, and saving did not overwrite the stored
        // password with that blank.
        QCOMPARE(Mail::load().password, QString("segreta-è"));
        QCOMPARE(runCommand({"--richiami-email"}).status, 0);
        // Both owners are served now, because the refused run had marked nobody.
        QCOMPARE(server.messages().size(), 2);
    }

    void incompleteSettingsSendNothing()
    {
        WorkFolder folder;
        seedOwners();
        // Everything but the sender is left unset and no server is started: the missing one has to
        // be noticed from the settings alone.
        MailSettings settings;
        settings.sender = "clinica@esempio.it";
        const std::vector<RecallNotices::Sent> sent = sendDue(settings);
        // As with a refused login, each owner gets a result with the reason, and no recall is
        // marked.
        QCOMPARE(sent.size(), std::size_t(2));
        QCOMPARE(sent[0].error, QString("Manca il server di posta nelle impostazioni"));
        QCOMPARE(states(), QStringList(4, "da avvisare|0||"));
    }
};

ZAMPALOG_TEST(RecallMailTest)
#include "RecallMailTest.moc"
