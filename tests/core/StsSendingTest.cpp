/*
 * Runs the whole sending of invoices, from rows in a work database to uploads received by a stub,
 * and checks both ends: what the stub got and what the database now says. init() builds a folder,
 * a fixed day, a settings file and a stub for each test, and the settings file is what leads the
 * sending to the stub. Tests steer the stub through its public fields, then read the result with
 * operations(), what is still to be sent, and states(), what each invoice shows. Where two desks
 * must meet, the test program starts itself again as StsDesk with the same settings file, because
 * the contest is between processes.
 */
#include "core/tax/StsSending.h"
#include "cli/CommandLine.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "core/tax/StsFile.h"
#include "core/tax/StsRecords.h"
#include "core/tax/StsSettings.h"
#include "core/tax/StudioData.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/StsKeys.h"
#include "support/StsStub.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace {

const QString StudioTaxCode = QStringLiteral("BNCLCU70A01H501O");
const QString ClientTaxCode = QStringLiteral("RSSMRA85T10A562S");
const QString User = QStringLiteral("BNCLCU70A01H501O");
// Distinctive enough to be searched for: failuresMarkNothingSent() checks that no problem shown to
// the person contains it.
const QString Password = QStringLiteral("Segreta!2027");
const QString Pincode = QStringLiteral("1234567890");

// Saved by init() before every test. The tax code comes back as the owner the stub records, and
// the VAT number is the one the error CSV of outcomeIsKept() repeats.
StudioData validStudio()
{
    StudioData data;
    data.surname = QStringLiteral("Bianchi");
    data.name = QStringLiteral("Luca");
    data.vatNumber = QStringLiteral("01234567897");
    data.taxCode = StudioTaxCode;
    data.address = QStringLiteral("Via Appia Nuova 12");
    data.postCode = QStringLiteral("00183");
    data.town = QStringLiteral("Roma");
    data.province = QStringLiteral("RM");
    return data;
}

// Adds a new client and one invoice of 2026 for them, and returns what Invoices::store() gives,
// which the tests use as the invoice number. The date is text as day/month/two-digit year, and has
// to fall in 2026 to agree with the year set below. Every call inserts another client with the
// same tax code.
qint64 addInvoice(const QString &date, double fee)
{
    TestDb::exec("INSERT INTO Anagrafica (tipo_persona, cognome, nome, partita_iva, "
                 "codice_fiscale) VALUES ('Fisica', 'Rossi', 'Mario', '', ?)",
                 {ClientTaxCode});
    Invoice invoice;
    invoice.year = 2026;
    invoice.visit = fee;
    invoice.vaccines = 0;
    // The amounts come from the program's own calculation at 22 per cent, so the total agrees with
    // its parts as in a real invoice.
    const Amounts amounts = Invoices::privatePerson(fee, 22);
    invoice.taxable = amounts.taxable;
    invoice.enpav = amounts.enpav;
    invoice.vat = amounts.vat;
    invoice.total = amounts.total;
    invoice.vatRate = 22;
    invoice.date = date;
    // The highest code is taken to be the client inserted above, so no other client may be added
    // in between.
    invoice.clientCode = TestDb::scalar("SELECT MAX(Codice_cliente) FROM Anagrafica").toString();
    invoice.paymentType = QStringLiteral("Pos");
    const Connection db;
    return Invoices::store(db, invoice);
}

// What a sending in 2026 would still have to carry, as operation and invoice number: invoice 7
// never sent gives "I7", and "V7" if it was changed after being sent. An empty list therefore
// means that nothing is left to send.
QStringList operations()
{
    const Connection db;
    const auto plan = Sts::plan(db, 2026);
    QStringList found;
    for (const Sts::Document &document : plan->documents)
        found << QStringLiteral("%1%2").arg(document.operation).arg(document.invoiceNumber);
    return found;
}

// What each invoice of 2026 shows, as "7 inviata". Rows that cannot be read give the single entry
// "failed", so that a comparison with an expected list fails visibly instead of passing for a year
// without invoices.
QStringList states()
{
    const Connection db;
    QStringList found;
    const std::optional<QList<Sts::Row>> rows = Sts::rows(db, 2026);
    if (!rows)
        return {QStringLiteral("failed")};
    for (const Sts::Row &row : *rows)
        found << QStringLiteral("%1 %2").arg(row.invoiceNumber).arg(row.state);
    return found;
}

QByteArray zipOf(const QString &name, const QByteArray &text)
{
    return StsFile::zip(name, text);
}

// Runs until every process has ended, the stub answering meanwhile; false if one hangs.
bool finish(std::array<QProcess, 2> &desks)
{
    QElapsedTimer time;
    time.start();
    // The limit of two minutes turns a desk that hangs into a failed test instead of a run that
    // never ends.
    while (time.elapsed() < 120000) {
        // A process that was never started, or could not be, is also NotRunning; callers learn how
        // a desk ended from its exit status.
        if (std::all_of(desks.begin(), desks.end(),
                        [](const QProcess &desk) { return desk.state() == QProcess::NotRunning; }))
            return true;
        // Events have to run between two looks: QProcess learns through them that its program has
        // ended, which a plain sleep would hold back.
        QTest::qWait(20);
    }
    return false;
}

} // namespace

// One desk of StsSendingTest, run in a process of its own: the year 2026 sent with the
// settings file STS_SETTINGS names, on 1 February 2027; it prints what it did and what failed.
class StsDesk : public QObject
{
    Q_OBJECT

private slots:
    void sends()
    {
        // The same day that StsSendingTest::init() sets, so both processes see the year 2026 as
        // already over.
        const FixedDay day(QDate(2027, 2, 1));
        Settings::useFile(qEnvironmentVariable("STS_SETTINGS"));
        const StsSending::Result result = StsSending::send(2026);
        // Problems are printed and not verified: a desk that is refused because the other is
        // sending has behaved well and must still exit with 0. The test that started it judges the
        // text.
        for (const QString &line : result.lines + result.problems)
            std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
        // Leaves the settings file named by the starting test, as cleanup() does in the other
        // class.
        Settings::useFile(QString());
    }
};

// Sending to the Sistema Tessera Sanitaria against a private stub of its services: the
// upload, the protocolli kept, each outcome, the error CSV, the receipt, and every failure
// (refused login, no answer, a dropped connection, a refused file) marking nothing as sent.
class StsSendingTest : public QObject
{
    Q_OBJECT

private slots:
    // The keys are made once for the whole class. Each test then uses them on both sides: their
    // certificate goes into the settings and their decrypt() into the stub.
    void initTestCase()
    {
        QString problem;
        QVERIFY2(m_keys.make(&problem), qPrintable(problem));
    }
    // The order matters. The folder comes first because the settings file lies in it, and
    // useFile() precedes the saving so that the credentials land in that file and not in another.
    // The stub's address is asked for after start() and so is written last.
    void init()
    {
        m_folder = std::make_unique<WorkFolder>();
        m_day = std::make_unique<FixedDay>(QDate(2027, 2, 1));
        Settings::useFile(m_folder->filePath(QStringLiteral("impostazioni.ini")));
        QVERIFY(Studio::save(validStudio()));
        QVERIFY(StsSettings::setCertificatePath(m_keys.certificate()));
        QVERIFY(StsSettings::saveCredentials({User, Password, Pincode}));
        // The credentials given here are the ones the stub expects; a test makes a login fail by
        // changing those in the settings, not these.
        m_stub = std::make_unique<StsStub>(
            User, Password, [this](const QString &text) { return m_keys.decrypt(text); });
        QVERIFY(m_stub->start());
        const auto settings = Settings::open();
        settings->setValue("sts/indirizzo", m_stub->address());
        // Two seconds keep the silent stub from holding up the run, and the "no answer" row
        // expects this very number in its message.
        settings->setValue("sts/attesa", 2);
        QVERIFY(Settings::saveOwnerOnly(*settings));
    }
    // The settings stop pointing into the folder before the folder goes, and the stub is taken
    // down while the things it was set up with still exist.
    void cleanup()
    {
        m_stub.reset();
        Settings::useFile(QString());
        m_day.reset();
        m_folder.reset();
    }

    void sendsAndKeepsTheProtocol()
    {
        const qint64 first = addInvoice("01/02/26", 50);
        const qint64 second = addInvoice("02/02/26", 60);
        const StsSending::Result result = StsSending::send(2026);
        QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join('\n')));
        // The stub collects its own objections to what it receives, so an upload it accepted but
        // found badly formed still fails here.
        QCOMPARE(m_stub->problems, QStringList());
        // Two invoices, one file: with no size limit given, both records travel together and get
        // one protocollo.
        QCOMPARE(m_stub->files.size(), 1);
        // Compared in plain form, which the stub can do because it was given the decrypt() of the
        // test's keys.
        QCOMPARE(m_stub->pincodes, QStringList{Pincode});
        QCOMPARE(m_stub->owners, QStringList{StudioTaxCode});
        QCOMPARE(result.lines.size(), 1);
        QVERIFY(result.lines.first().endsWith("protocollo 27010112345000001"));
        QCOMPARE(operations(), QStringList());
        QCOMPARE(states(), (QStringList{QString("%1 inviata").arg(first),
                                        QString("%1 inviata").arg(second)}));
        // The trail keeps the sending, with its protocollo.
        QCOMPARE(
            TestDb::scalar("SELECT dopo FROM RegistroEventi WHERE azione = 'invio STS'").toString(),
            R"({"protocollo":"27010112345000001"})");
        // Nothing goes twice.
        const StsSending::Result again = StsSending::send(2026);
        // An empty sending is a line and not a problem, and the count below shows that no second
        // upload took place.
        QCOMPARE(again.lines, QStringList{"Nessuna fattura del 2026 da inviare"});
        QCOMPARE(m_stub->files.size(), 1);
        // The settings file is the owner's alone, and holds the password nowhere else.
        QCOMPARE(QFile(Settings::open()->fileName()).permissions() & 0x0077,
                 QFileDevice::Permissions());
    }

    // Each row pairs a state reported by the stub with what must follow from it. State 1 is still
    // open: the invoices stay "inviata", nothing is to be sent again and no receipt is fetched.
    // States 2, 3, 5 and 9 are final and all bring a receipt, even when the file was rejected.
    void outcomeIsKept_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("withErrors");
        QTest::addColumn<QStringList>("after"); // states, %1 first %2 second
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<bool>("receipt");
        QTest::newRow("processing")
            << 1 << false << QStringList{"%1 inviata", "%2 inviata"} << QStringList{} << false;
        QTest::newRow("accepted") << 2 << false << QStringList{"%1 accolta", "%2 accolta"}
                                  << QStringList{} << true;
        // With state 3 the verdict is record by record: the CSV names only the second invoice, so
        // the first counts as accepted and the second alone goes back among those to send.
        QTest::newRow("accepted with errors")
            << 3 << true
            << QStringList{"%1 accolta",
                           "%2 scartata: S011 IL CF DEL CITTADINO RISULTA FORMALMENTE ERRATO "
                           "(da inviare)"}
            << QStringList{"I%2"} << true;
        // With states 5 and 9 the whole file fell, without a CSV to say why, so both invoices go
        // back and the state number stands in for the reason.
        QTest::newRow("rejected") << 5 << false
                                  << QStringList{"%1 scartata: stato 5 (da inviare)",
                                                 "%2 scartata: stato 5 (da inviare)"}
                                  << QStringList{"I%1", "I%2"} << true;
        QTest::newRow("rejected on arrival")
            << 9 << false
            << QStringList{"%1 scartata: stato 9 (da inviare)", "%2 scartata: stato 9 (da inviare)"}
            << QStringList{"I%1", "I%2"} << true;
    }
    void outcomeIsKept()
    {
        QFETCH(int, state);
        QFETCH(bool, withErrors);
        QFETCH(QStringList, after);
        QFETCH(QStringList, pending);
        QFETCH(bool, receipt);
        const qint64 first = addInvoice("01/02/26", 50);
        const qint64 second = addInvoice("02/02/26", 60);
        // Sent before the state is set: the test is about an outcome that arrives later, for
        // records already marked as sent.
        QVERIFY(StsSending::send(2026).problems.isEmpty());
        m_stub->state = state;
        // The row names the second invoice by VAT number, issue date and number, which must match
        // what addInvoice() and validStudio() wrote: 02/02/26 there is 02/02/2026 here. The first
        // four fields are left empty.
        if (withErrors)
            m_stub->errorsZip = zipOf(
                "errori.csv",
                "CF PROPRIETARIO;COD REGIONE;COD ASL;COD SSA;PARTITA IVA;DATA EMISSIONE;DOCUMENTO "
                "FISCALE DISPOSITIVO;DOCUMENTO FISCALE NUMERO;TIPO SPESA;CODICE ERRORE;DESCRIZIONE "
                "ERRORE\n;;;;01234567897;02/02/2026;1;" +
                    QByteArray::number(second) +
                    ";SV;S011;IL CF DEL CITTADINO RISULTA FORMALMENTE ERRATO\n");
        const StsSending::Result result = StsSending::updateOutcomes(2026);
        QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join('\n')));
        // The data rows were written before the invoices existed, so %1 and %2 are filled in here:
        // with second equal to 2, "I%2" becomes "I2".
        QStringList expected;
        for (const QString &line : after)
            expected << QString(line)
                            .replace("%1", QString::number(first))
                            .replace("%2", QString::number(second));
        QCOMPARE(states(), expected);
        QStringList expectedPending;
        for (const QString &line : pending)
            expectedPending << QString(line)
                                   .replace("%1", QString::number(first))
                                   .replace("%2", QString::number(second));
        QCOMPARE(operations(), expectedPending);
        // The receipt is named after its protocollo, and a new stub gives its first file this
        // number.
        const QString pdf =
            QDir(StsFile::defaultFolder(2026)).filePath("ricevuta_27010112345000001.pdf");
        QCOMPARE(QFile::exists(pdf), receipt);
        // A rejected record goes again as new, once.
        if (!pending.isEmpty()) {
            QVERIFY(StsSending::send(2026).problems.isEmpty());
            // One file for the first sending and one for this one, even when both invoices were
            // rejected.
            QCOMPARE(m_stub->files.size(), 2);
            QCOMPARE(operations(), QStringList());
        }
    }

    // The first column chooses the fault that the test sets up, the second is a piece of the
    // message the person must read. The fault "drop" has two rows so that the opening of the
    // message and the advice at its end are both checked.
    void failuresMarkNothingSent_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused login") << "password"
                                       << "ha rifiutato l'accesso";
        // The 2 is the wait that init() writes in sts/attesa; changing it there means changing it
        // here.
        QTest::newRow("no answer") << "silent"
                                   << "non ha risposto entro 2 secondi";
        QTest::newRow("connection dropped") << "drop"
                                            << "Impossibile comunicare con il Sistema TS";
        QTest::newRow("connection dropped: what to do")
            << "drop"
            << "): controllare la connessione a Internet e riprovare più tardi";
        QTest::newRow("file refused") << "code"
                                      << "104 PINCODE ERRATO";
        QTest::newRow("no credentials") << "credentials"
                                        << "Mancano le credenziali";
        QTest::newRow("expired certificate") << "expired"
                                             << "è scaduto";
        QTest::newRow("plain http elsewhere") << "http"
                                              << "solo con https";
    }
    void failuresMarkNothingSent()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const qint64 first = addInvoice("01/02/26", 50);
        // Declared out here so that the later day lasts through the sending, and can be ended by
        // hand before the one that must succeed.
        std::unique_ptr<FixedDay> later;
        if (failure == "password")
            QVERIFY(StsSettings::saveCredentials({User, "Sbagliata", Pincode}));
        if (failure == "silent")
            m_stub->mode = StsStub::Mode::Silent;
        if (failure == "drop")
            m_stub->mode = StsStub::Mode::Drop;
        if (failure == "code")
            m_stub->uploadCode = "104";
        // Only the password is taken away: user and pincode stay, so one missing part must be
        // enough to stop the sending.
        if (failure == "credentials") {
            const auto settings = Settings::open();
            settings->remove("sts/password");
            QVERIFY(Settings::saveOwnerOnly(*settings));
        }
        // The first day on which the certificate is no longer valid, reckoned from the keys' own
        // expiry and not from a date written here.
        if (failure == "expired")
            later = std::make_unique<FixedDay>(StsKeys::Expiry.addDays(1));
        if (failure == "http") {
            const auto settings = Settings::open();
            settings->setValue("sts/indirizzo", "http://example.org");
            QVERIFY(Settings::saveOwnerOnly(*settings));
        }
        const StsSending::Result result = StsSending::send(2026);
        QVERIFY2(result.problems.join('\n').contains(message),
                 qPrintable(result.problems.join('\n')));
        QVERIFY(!result.problems.join('\n').contains(Password));
        // Still an "I": the failed attempt must not turn the record into a sent one, nor into a
        // change of one.
        QCOMPARE(operations(), QStringList{QString("I%1").arg(first)});
        // These three faults can be known without the network, so the stub must not have seen a
        // single request. The others need the service, or its silence, to show.
        if (failure == "credentials" || failure == "expired" || failure == "http")
            QCOMPARE(m_stub->paths, QStringList());
        // Once the service answers again, the record goes.
        later.reset();
        // Everything a row may have altered is put back, whichever row it was, so the second
        // sending differs from the first only in the fault being gone.
        m_stub->mode = StsStub::Mode::Answer;
        m_stub->uploadCode = "000";
        QVERIFY(StsSettings::saveCredentials({User, Password, Pincode}));
        const auto settings = Settings::open();
        settings->setValue("sts/indirizzo", m_stub->address());
        QVERIFY(Settings::saveOwnerOnly(*settings));
        QVERIFY(StsSending::send(2026).problems.isEmpty());
        QCOMPARE(operations(), QStringList());
    }

    // The network gone after the first of two files: the first is kept as sent, the second
    // goes at the next sending.
    void networkGoneMidSending()
    {
        // The fees differ, 10 to 17, while the date is the same for all.
        for (int i = 0; i < 8; ++i)
            addInvoice("01/03/26", 10 + i);
        // The stub answers one upload and drops the connection from then on.
        m_stub->dropAfter = 1;
        // The second argument limits the size of a file; 1200 is small enough to spread the eight
        // records over more than one.
        const StsSending::Result result = StsSending::send(2026, 1200);
        QCOMPARE(result.lines.size(), 1);
        QVERIFY(result.problems.join('\n').contains("Impossibile comunicare"));
        const int left = static_cast<int>(operations().size());
        // How many records fit in a file is not fixed here: it is enough that some left and some
        // stayed.
        QVERIFY(left > 0 && left < 8);
        // A negative number ends the dropping, so the records left over can go.
        m_stub->dropAfter = -1;
        QVERIFY(StsSending::send(2026, 1200).problems.isEmpty());
        QCOMPARE(operations(), QStringList());
        QCOMPARE(m_stub->problems, QStringList());
    }

    // Stopped by the person after the first of several files: that one is kept as sent, the
    // others go at the next sending, none twice.
    void stoppedBetweenFiles()
    {
        for (int i = 0; i < 8; ++i)
            addInvoice("01/03/26", 10 + i);
        // Holds the two arguments of each question, one after the other. With three files the
        // first question is (0, 3) and gets true, since 0 < 1; after the first upload comes (1, 3)
        // and gets false. The list ends as 0, 3, 1, 3.
        QList<int> asked;
        const StsSending::Result result =
            StsSending::send(2026, 1200, [&asked](int sent, int files) {
                asked << sent << files;
                return sent < 1;
            });
        QCOMPARE(result.lines.size(), 1);
        // Four entries mean exactly two questions: none is asked after the refusal, and the total
        // of files stays the same between them.
        QVERIFY(asked.size() == 4 && asked[0] == 0 && asked[2] == 1 && asked[1] == asked[3]);
        const int files = asked[1];
        // With a single file the stop would leave nothing behind and the test would prove nothing.
        QVERIFY(files > 1);
        // A stop asked for by the person is still reported among the problems, with the count of
        // what has already left.
        QCOMPARE(result.problems,
                 QStringList{QString("Invio interrotto: 1 file su %1 inviati; gli altri partiranno "
                                     "al prossimo invio")
                                 .arg(files)});
        QCOMPARE(m_stub->files.size(), 1);
        // Without the callback nobody is asked, and the remaining files go through to the end.
        QVERIFY(StsSending::send(2026, 1200).problems.isEmpty());
        QCOMPARE(operations(), QStringList());
        QCOMPARE(m_stub->problems, QStringList());
    }

    void commandLine()
    {
        addInvoice("01/02/26", 50);
        // run() returns an optional; -1 stands for no value and matches none of the expected
        // codes, so an option it did not take up fails the comparison.
        QCOMPARE(CommandLine::run({"zampalog", "--sts-invia", "2026"}).value_or(-1), 0);
        QCOMPARE(m_stub->files.size(), 1);
        QCOMPARE(CommandLine::run({"zampalog", "--sts-esito", "2026"}).value_or(-1), 0);
        // A missing year and one that is not a number both give 2, which keeps a wrong command
        // apart from a sending that failed, 1 further down.
        QCOMPARE(CommandLine::run({"zampalog", "--sts-invia"}).value_or(-1), 2);
        QCOMPARE(CommandLine::run({"zampalog", "--sts-esito", "x"}).value_or(-1), 2);
        m_stub->mode = StsStub::Mode::Drop;
        // A new invoice is needed here: the first is already sent, and with nothing to send the
        // dropped connection would never be met.
        addInvoice("02/02/26", 50);
        QCOMPARE(CommandLine::run({"zampalog", "--sts-invia", "2026"}).value_or(-1), 1);
    }

    // A record of no prepared file is not recorded as sent, and says so.
    void aProtocolOfNoPreparedFileIsNotRecorded()
    {
        MessageLog log;
        addInvoice("01/02/26", 50);
        const Connection db;
        // The path lies in the work folder but no preparation produced it, so no record belongs to
        // it and the protocollo has nothing to be written on.
        QVERIFY(!Sts::recordSent(db, 2026, m_folder->filePath("altro.zip"), "27010112345000009"));
        QCOMPARE(
            TestDb::scalar("SELECT COUNT(*) FROM InviiSistemaTS WHERE protocollo <> ''").toInt(),
            0);
        // The false result is the whole report: nothing is logged besides.
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Two desks sending the year at once: every record leaves once, each protocollo printed is
    // recorded, and the desk kept out says who sends.
    void twoDesksSendOnce()
    {
        for (int i = 0; i < 12; ++i)
            addInvoice("01/03/26", 10 + i);
        // Slow answers keep the first desk busy for longer, so that the second is likely to arrive
        // while it is still sending.
        m_stub->answerDelay = 300;
        std::array<QProcess, 2> desks;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both desks read this one file, and through it reach the same stub with the same
        // credentials.
        environment.insert("STS_SETTINGS", m_folder->filePath(QStringLiteral("impostazioni.ini")));
        for (QProcess &desk : desks) {
            desk.setProcessEnvironment(environment);
            // The test program starts itself, with the class and the function to run as its
            // arguments.
            desk.start(QCoreApplication::applicationFilePath(), {"StsDesk", "sends"});
        }
        QVERIFY(finish(desks));
        QString output;
        for (QProcess &desk : desks) {
            QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                     desk.readAllStandardError().constData());
            output += QString::fromUtf8(desk.readAllStandardOutput());
        }
        QCOMPARE(m_stub->problems, QStringList());
        // Counted in the uploads and not in the database: more than 12 would mean a record that
        // left twice, fewer one that never left.
        int documents = 0;
        for (const QByteArray &file : std::as_const(m_stub->files))
            documents += static_cast<int>(file.count("<documentoSpesa>"));
        QCOMPARE(documents, 12);
        // Which of the two appears depends on timing: the second desk either meets the first at
        // work, or comes after it and finds nothing left.
        QVERIFY2(output.contains("un invio è già in corso (") ||
                     output.contains("Nessuna fattura del 2026 da inviare"),
                 qPrintable(output));
        // DISTINCT because all records of a file share its protocollo; one protocollo for each
        // upload received shows that no answer was lost or written over.
        const QList<QVariantMap> sent = TestDb::rows("SELECT DISTINCT protocollo FROM "
                                                     "InviiSistemaTS WHERE stato = 'inviato'");
        QCOMPARE(sent.size(), m_stub->files.size());
        for (const QVariantMap &row : sent)
            QVERIFY2(output.contains("protocollo " + row.value("protocollo").toString()),
                     qPrintable(output));
        QCOMPARE(operations(), QStringList());
    }

    // "Prepara" while another desk uploads: refused, and the file being uploaded stays.
    void preparingWaitsForTheSending()
    {
        addInvoice("01/02/26", 50);
        // Long enough for the attempt to prepare to fall inside the upload.
        m_stub->answerDelay = 1500;
        std::array<QProcess, 2> desks;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("STS_SETTINGS", m_folder->filePath(QStringLiteral("impostazioni.ini")));
        desks[0].setProcessEnvironment(environment);
        desks[0].start(QCoreApplication::applicationFilePath(), {"StsDesk", "sends"});
        // The stub counts a file before its delayed answer goes out, so from this moment the desk
        // is known to be in the middle of its sending.
        QTRY_VERIFY_WITH_TIMEOUT(m_stub->files.size() == 1, 60000);
        const StsFile::Outcome prepared = StsFile::prepare(2026);
        QCOMPARE(prepared.paths, QStringList());
        QCOMPARE(prepared.problems.size(), 1);
        QVERIFY2(prepared.problems.first().startsWith("un invio è già in corso ("),
                 qPrintable(prepared.problems.first()));
        // Taken while the upload is open, to be compared with the folder once the desk has ended.
        const QStringList zips = QDir(StsFile::defaultFolder(2026)).entryList({"*.zip"});
        QCOMPARE(zips.size(), 1);
        // finish() takes two processes, so the second is a program that ends at once.
        desks[1].start("true");
        QVERIFY(finish(desks));
        QCOMPARE(states().size(), 1);
        QVERIFY2(states().first().endsWith(" inviata"), qPrintable(states().first()));
        // The same names as before: the refused preparation neither removed the file nor added
        // another.
        QCOMPARE(QDir(StsFile::defaultFolder(2026)).entryList({"*.zip"}), zips);
    }

    // The service took the file in but its answer was lost: sent again, the service says it
    // holds the records, which then count as sent, with its words; a later change goes as V.
    void anAnswerLostAfterAcceptance_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("file processed with errors") << 2; // the stub answers 3 for a held one
        QTest::newRow("file rejected") << 5;
    }
    void anAnswerLostAfterAcceptance()
    {
        QFETCH(int, state);
        m_stub->state = state;
        const qint64 first = addInvoice("01/02/26", 50);
        // The stub remembers the records it takes in, so that the second sending meets them as
        // already held.
        m_stub->keepsDocuments = true;
        m_stub->loseAnswers = 10; // the network's own retry is lost too
        const StsSending::Result lost = StsSending::send(2026);
        QVERIFY(!lost.problems.isEmpty());
        QCOMPARE(lost.lines, QStringList());
        // As seen from here nothing arrived, so the invoice is still to be sent although the stub
        // has it.
        QCOMPARE(operations(), QStringList{QString("I%1").arg(first)});
        // The network layer may repeat a request by itself, so the lost sending can leave more
        // than one copy; later counts start from this number.
        const qsizetype taken = m_stub->files.size();
        QVERIFY(taken >= 1);
        m_stub->loseAnswers = 0;
        const StsSending::Result again = StsSending::send(2026);
        QVERIFY2(again.problems.isEmpty(), qPrintable(again.problems.join('\n')));
        QCOMPARE(m_stub->files.size(), taken + 1);
        const StsSending::Result outcome = StsSending::updateOutcomes(2026);
        QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join('\n')));
        // The error on the record is read as proof that the service has it: it shows as accepted,
        // followed by the code and the words received.
        QCOMPARE(states(),
                 QStringList{QString("%1 accolta: E030 %2").arg(first).arg(StsStub::HeldError)});
        // Treating the error as a rejection would put an "I" here, and the same record would be
        // sent and refused again and again.
        QCOMPARE(operations(), QStringList());
        // Raising the total makes the invoice differ from what was sent, which is how a change to
        // a sent invoice is noticed.
        TestDb::exec("UPDATE Fatture SET totale_complessivo = totale_complessivo + 1 WHERE "
                     "numerofattura = ?",
                     {first});
        QCOMPARE(operations(), QStringList{QString("V%1").arg(first)});
        QVERIFY(StsSending::send(2026).problems.isEmpty());
        QCOMPARE(m_stub->files.size(), taken + 2);
        QVERIFY(m_stub->files.last().contains("<flagOperazione>V</flagOperazione>"));
    }

    // A receipt that did not come is said, and asked for again by the next update.
    void aFailedReceiptIsSaidAndAskedAgain()
    {
        addInvoice("01/02/26", 50);
        QVERIFY(StsSending::send(2026).problems.isEmpty());
        m_stub->refuseReceipts = true;
        const StsSending::Result failed = StsSending::updateOutcomes(2026);
        // One problem and no more: only the receipt failed, while the outcome itself came through.
        QCOMPARE(failed.problems.size(), 1);
        QVERIFY2(failed.problems.first().startsWith("Protocollo 27010112345000001: ricevuta non "
                                                    "scaricata ("),
                 qPrintable(failed.problems.first()));
        QVERIFY2(failed.problems.first().contains("RICEVUTA NON DISPONIBILE"),
                 qPrintable(failed.problems.first()));
        const QString pdf =
            QDir(StsFile::defaultFolder(2026)).filePath("ricevuta_27010112345000001.pdf");
        QVERIFY(!QFile::exists(pdf));
        // The same failure through the command line gives 1, and asks once more while the stub
        // still refuses.
        QCOMPARE(CommandLine::run({"zampalog", "--sts-esito", "2026"}).value_or(-1), 1);
        m_stub->refuseReceipts = false;
        const StsSending::Result again = StsSending::updateOutcomes(2026);
        QVERIFY2(again.problems.isEmpty(), qPrintable(again.problems.join('\n')));
        QVERIFY(again.lines.contains("Ricevuta: " + pdf));
        QVERIFY(QFile::exists(pdf));
        // Kept: not asked for again.
        const qsizetype asked = m_stub->paths.size();
        QVERIFY(StsSending::updateOutcomes(2026).problems.isEmpty());
        // The count covers every request, so with a final outcome and the receipt on disk the
        // update does not contact the service at all.
        QCOMPARE(m_stub->paths.size(), asked);
    }

    // No failure of a sending ends in Qt's English words.
    void failuresAreItalian_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("connection dropped") << "drop";
        QTest::newRow("nobody listening") << "closed";
    }
    void failuresAreItalian()
    {
        QFETCH(QString, failure);
        addInvoice("01/02/26", 50);
        if (failure == "drop")
            m_stub->mode = StsStub::Mode::Drop;
        if (failure == "closed") {
            // Read while the stub is alive, since the next line takes it down and leaves its port
            // with nobody listening.
            const QString address = m_stub->address();
            m_stub.reset();
            const auto settings = Settings::open();
            settings->setValue("sts/indirizzo", address);
            QVERIFY(Settings::saveOwnerOnly(*settings));
        }
        const StsSending::Result result = StsSending::send(2026);
        QCOMPARE(result.problems.size(), 1);
        const QString problem = result.problems.first();
        QVERIFY2(problem.startsWith("Impossibile comunicare con il Sistema TS ("),
                 qPrintable(problem));
        // The words are looked for anywhere and with their case, so an Italian "errore" would
        // match "error" as well: the messages of these two faults have to do without it.
        static const QRegularExpression english(
            "closed|refused|Connection|Host|Error|error|not found|Unknown|timed out");
        QVERIFY2(!problem.contains(english), qPrintable(problem));
        if (failure == "closed")
            m_stub = std::make_unique<StsStub>(
                User, Password, [this](const QString &text) { return m_keys.decrypt(text); });
    }

    // The service has more than one way to say that it holds a record, so the rows vary case,
    // accents and wording; the last two must not be taken for it.
    void alreadyHeldWords_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("held");
        QTest::newRow("the stub's") << QString("E030 ") + StsStub::HeldError << true;
        QTest::newRow("accented, lower case") << "documento già presente" << true;
        QTest::newRow("already sent") << "E02 DOCUMENTO GIA' INVIATO" << true;
        QTest::newRow("another fault")
            << "S011 IL CF DEL CITTADINO RISULTA FORMALMENTE ERRATO" << false;
        // Contains "PRESENTE" as the held ones may, but denies it: finding that word alone is not
        // enough.
        QTest::newRow("not present") << "W003 IL CF CITTADINO NON PRESENTE IN ARCHIVIO" << false;
    }
    void alreadyHeldWords()
    {
        QFETCH(QString, message);
        QFETCH(bool, held);
        QCOMPARE(Sts::isAlreadyHeld(message), held);
    }

private:
    // Lives as long as the class, while the three below are made anew by init(). Being declared
    // first it is destroyed last, so the stub's decrypting function never outlives the keys it
    // calls.
    StsKeys m_keys;
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<FixedDay> m_day;
    std::unique_ptr<StsStub> m_stub;
};

// Started by name from twoDesksSendOnce() and preparingWaitsForTheSending(), which set
// STS_SETTINGS for it; it is not meant to be run without that variable.
ZAMPALOG_HIDDEN_TEST(StsDesk)
ZAMPALOG_TEST(StsSendingTest)
#include "StsSendingTest.moc"
