/*
 * Runs the Sistema Tessera Sanitaria sending from database rows to zipped XML and back. Tests
 * store clients and invoices with addClient and addInvoice, let StsFile::prepare or the command
 * line write the zips, then unzip and parse them with readBack and compare the fields with what
 * was stored. Codici fiscali are checked by decrypting them with m_keys, made once, whose
 * certificate init selects before each test. operations() shows what the next sending would hold:
 * a prepared record stays pending there until Sts::recordSent marks its file as sent. The day, the
 * settings file and the work folder are set up anew for each test.
 */
#include "cli/CommandLine.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/stores/CreditNotes.h"
#include "core/stores/Invoices.h"
#include "core/tax/StsCertificate.h"
#include "core/tax/StsFile.h"
#include "core/tax/StsRecords.h"
#include "core/tax/StsSchema.h"
#include "core/tax/StsSettings.h"
#include "core/tax/StudioData.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/StsKeys.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

const QString StudioTaxCode = QStringLiteral("BNCLCU70A01H501O");
const QString StudioVatNumber = QStringLiteral("01234567897");
// A well-formed code whose last letter is the right check character: the weighted sum of the first
// 15 characters is 122, and 122 mod 26 = 18, the letter S. Tests that need a malformed code alter
// it, so a change here must keep that letter right.
const QString ClientTaxCode = QStringLiteral("RSSMRA85T10A562S");

// The complete studio data that init saves before each test. wholeSendingRefused starts from the
// same values and clears one field, so the refusal it sees comes from that field alone.
StudioData validStudio()
{
    StudioData data;
    data.surname = QStringLiteral("Bianchi");
    data.name = QStringLiteral("Luca");
    data.vatNumber = StudioVatNumber;
    data.taxCode = StudioTaxCode;
    data.address = QStringLiteral("Via Appia Nuova 12");
    data.postCode = QStringLiteral("00183");
    data.town = QStringLiteral("Roma");
    data.province = QStringLiteral("RM");
    return data;
}

// The surname comes last in the arguments, to have a default, but second in the column list. The
// first name is fixed, which is why the expected messages read "Rossi Mario".
qint64 addClient(const QString &kind, const QString &vatNumber, const QString &taxCode,
                 const QString &surname = QStringLiteral("Rossi"))
{
    TestDb::exec("INSERT INTO Anagrafica (tipo_persona, cognome, nome, partita_iva, "
                 "codice_fiscale) VALUES (?, ?, ?, ?, ?)",
                 {kind, surname, QStringLiteral("Mario"), vatNumber, taxCode});
    // The highest code is the row just inserted, as long as codes grow and nothing else writes to
    // the table between the two statements.
    return TestDb::scalar("SELECT MAX(Codice_cliente) FROM Anagrafica").toLongLong();
}

// A private person's invoice of that year with the visit fee `fee`; returns its number.
qint64 addInvoice(qint64 client, const QString &date, double fee,
                  const QString &payment = QStringLiteral("Pos"), int rate = 22, int year = 2026)
{
    Invoice invoice;
    // The numbering year is separate from the year in `date`. A test can store an invoice dated
    // 30/12/26 under the numbering of 2027, or one dated 31/12/25 under that of 2026.
    invoice.year = year;
    invoice.visit = fee;
    invoice.vaccines = 0;
    // The program's own calculation fills in the parts and the total, so a stored invoice is
    // consistent for whatever fee and rate a test passes.
    const Amounts amounts = Invoices::privatePerson(fee, rate);
    invoice.taxable = amounts.taxable;
    invoice.enpav = amounts.enpav;
    invoice.vat = amounts.vat;
    invoice.total = amounts.total;
    invoice.vatRate = amounts.vatRate;
    invoice.date = date;
    invoice.clientCode = QString::number(client);
    invoice.paymentType = payment;
    const Connection db;
    return Invoices::store(db, invoice);
}

// The documents of a file, each as element path (below documentoSpesa) -> text.
struct Read
{
    QString owner; // cfProprietario as written
    // Inserting a path again replaces its text, so a document with two voceSpesa elements keeps
    // only the last one here. flatRateLines, which expects two lines, matches the raw XML instead.
    QList<QMap<QString, QString>> documents;
};

// Walks the XML with a stack of open element names and stores the text of each leaf when it
// closes. Malformed input ends the loop and returns what was read so far without reporting an
// error, so callers check the schema or the number of documents.
Read readBack(const QByteArray &xmlText)
{
    Read read;
    QXmlStreamReader xml(xmlText);
    QStringList open;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            open << xml.name().toString();
            if (xml.name() == QLatin1String("documentoSpesa"))
                read.documents.append(QMap<QString, QString>());
            // Drops the indentation between a parent's start tag and its first child, so it can't
            // be taken for the child's text.
            text.clear();
        } else if (xml.isCharacters()) {
            // The reader may deliver one text in several pieces, so they are added up until the
            // element ends.
            text += xml.text();
        } else if (xml.isEndElement()) {
            // Skips the root and documentoSpesa: with root, documentoSpesa, idSpesa and pIva open,
            // the path is "idSpesa/pIva". The name must still be on the stack here, so removeLast
            // comes at the end of the branch.
            const QString path = open.mid(2).join(QLatin1Char('/'));
            // When a parent closes, only white space is left in `text`, because each child clears
            // it on closing, so parents are not stored. An empty leaf isn't stored either:
            // contains() can't tell an empty element from an absent one.
            if (open.value(1) == QLatin1String("documentoSpesa") && !text.trimmed().isEmpty())
                read.documents.last().insert(path, text.trimmed());
            if (xml.name() == QLatin1String("cfProprietario"))
                read.owner = text.trimmed();
            text.clear();
            open.removeLast();
        }
    }
    return read;
}

QByteArray unzipFile(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives an empty array. readBack then finds no documents, so the
    // caller's check on their number fails.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return StsFile::unzip(file.readAll());
}

QString amountOf(const QVariant &stored)
{
    // Two decimals with a point whatever the locale, the form importo has in the file: a stored
    // 102 becomes "102.00".
    return QString::number(stored.toDouble(), 'f', 2);
}

} // namespace

// The yearly file for the Sistema Tessera Sanitaria: which invoices become records and with what
// figures, opposition, the encrypted codici fiscali (decrypted with the tests' own key), the
// schema, the split into files of at most the limit, the refusals and the life of each record.
class StsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, before the first test. The keys and the schema copy therefore serve
    // the whole run, while init renews the rest.
    void initTestCase()
    {
        QString problem;
        QVERIFY2(m_keys.make(&problem), qPrintable(problem));
        // Registers the resource so that the ":/sts/" path below can be opened. Resources that sit
        // in a static library are not registered by themselves.
        Q_INIT_RESOURCE(sts);
        // xmllint is a separate process and can't open a Qt resource path, so schemaChecksTheFile
        // needs the schema as a real file.
        QVERIFY(QFile::copy(QStringLiteral(":/sts/730_precompilata.xsd"),
                            m_keys.filePath(QStringLiteral("730_precompilata.xsd"))));
    }
    // QtTest calls this before each test function and again before each data row. The folder comes
    // first because the data path and the settings file lie inside it.
    void init()
    {
        m_folder = std::make_unique<WorkFolder>();
        // A day after the end of 2026, so the whole year being sent is past. The built-in
        // certificate expires on 23 January 2027 and is already out of date on this day, so the
        // tests' own certificate is needed.
        m_day = std::make_unique<FixedDay>(QDate(2027, 2, 1));
        m_data = std::make_unique<ScopedEnvironment>(
            "XDG_DATA_HOME", QFile::encodeName(m_folder->filePath(QStringLiteral("dati"))));
        // Must come before the two saves below, so that a setting they write goes to the test's
        // file and not to the user's.
        Settings::useFile(m_folder->filePath(QStringLiteral("impostazioni.ini")));
        QVERIFY(Studio::save(validStudio()));
        // Selects the certificate whose private key m_keys holds. Without it the tests could not
        // decrypt the owner's and the client's codice fiscale.
        QVERIFY(StsSettings::setCertificatePath(m_keys.certificate()));
    }
    // Takes down what init set up in the opposite order. The folder goes last because the settings
    // file and the data path are inside it.
    void cleanup()
    {
        Settings::useFile(QString());
        m_data.reset();
        m_day.reset();
        m_folder.reset();
    }

    // Which invoices become records, and every field of the record.
    void recordFollowsTheInvoice_data()
    {
        // For the rows with `sent` false the last two columns stay empty, since the test returns
        // before it reads them.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("vatNumber");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<double>("fee");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("traced");
        QTest::addColumn<QString>("issued");

        QTest::newRow("cash") << "Fisica"
                              << ""
                              << "15/03/26"
                              << "Contanti" << 100.0 << true << "NO"
                              << "2026-03-15";
        // The day and month have one digit here, and the record must still carry them padded:
        // "1/2/26" becomes 2026-02-01.
        QTest::newRow("card") << "Fisica"
                              << ""
                              << "1/2/26"
                              << "Pos" << 57.91 << true << "SI"
                              << "2026-02-01";
        // Also checks that the kind of client is matched without regard to case, as it is stored
        // here as "fisica".
        QTest::newRow("cheque, four-digit year") << "fisica"
                                                 << ""
                                                 << "31/12/2026"
                                                 << "Assegno" << 1000.01 << true << "SI"
                                                 << "2026-12-31";
        QTest::newRow("other payment type") << "Fisica"
                                            << ""
                                            << "05/05/26"
                                            << "Bonifico" << 10.0 << true << "SI"
                                            << "2026-05-05";
        // A company's invoice is passed over without a word: the test expects neither a refusal
        // nor a file for it.
        QTest::newRow("company") << "Giuridica"
                                 << ""
                                 << "05/05/26"
                                 << "Pos" << 10.0 << false << ""
                                 << "";
        QTest::newRow("person with partita IVA") << "Fisica"
                                                 << "12345678903"
                                                 << "05/05/26"
                                                 << "Pos" << 10.0 << false << ""
                                                 << "";
        // addInvoice still numbers this one in 2026, so it is the date and not the numbering year
        // that keeps it out of the 2026 file.
        QTest::newRow("another year") << "Fisica"
                                      << ""
                                      << "31/12/25"
                                      << "Pos" << 10.0 << false << ""
                                      << "";
    }
    void recordFollowsTheInvoice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, vatNumber);
        QFETCH(QString, date);
        QFETCH(QString, payment);
        QFETCH(double, fee);
        QFETCH(bool, sent);
        QFETCH(QString, traced);
        QFETCH(QString, issued);

        // Stored in lower case, while the decrypted cfCittadino must equal the upper-case
        // constant: the code is put in capitals before it is encrypted.
        const qint64 client = addClient(kind, vatNumber, ClientTaxCode.toLower());
        const qint64 number = addInvoice(client, date, fee, payment);
        QVERIFY(number > 0);
        const StsFile::Outcome outcome = StsFile::prepare(2026);
        QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join('\n')));
        QVERIFY(outcome.refusals.isEmpty());
        // With nothing to send, no file is written at all, not a file without documents.
        if (!sent) {
            QVERIFY(outcome.paths.isEmpty());
            return;
        }
        QCOMPARE(outcome.paths.size(), 1);
        const QString path = outcome.paths.first();
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QDir(m_folder->path()).absoluteFilePath(QStringLiteral("sts/2026")));
        // In Qt's permission flags the two low hexadecimal digits belong to group (0x0070) and
        // others (0x0007). None of them may be set, since the file holds tax and health expense
        // data.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
        const QByteArray xml = unzipFile(path);
        QVERIFY(!xml.isEmpty());
        QCOMPARE(StsSchema::problems(xml), QStringList());
        const Read read = readBack(xml);
        QCOMPARE(m_keys.decrypt(read.owner), StudioTaxCode);
        QCOMPARE(read.documents.size(), 1);
        const QMap<QString, QString> &document = read.documents.first();
        QCOMPARE(document.value("idSpesa/pIva"), StudioVatNumber);
        QCOMPARE(document.value("idSpesa/dataEmissione"), issued);
        QCOMPARE(document.value("idSpesa/numDocumentoFiscale/dispositivo"), QString("1"));
        QCOMPARE(document.value("idSpesa/numDocumentoFiscale/numDocumento"),
                 QString::number(number));
        // An invoice record gives its date of issue as the date of payment too.
        QCOMPARE(document.value("dataPagamento"), issued);
        QCOMPARE(document.value("flagOperazione"), QString("I"));
        QCOMPARE(m_keys.decrypt(document.value("cfCittadino")), ClientTaxCode);
        QCOMPARE(document.value("pagamentoTracciato"), traced);
        QCOMPARE(document.value("tipoDocumento"), QString("F"));
        QCOMPARE(document.value("flagOpposizione"), QString("0"));
        QCOMPARE(document.value("voceSpesa/tipoSpesa"), QString("SV"));
        // Compared with the total the database holds, not with the fee, so the expectation doesn't
        // repeat the calculation of privatePerson.
        QCOMPARE(document.value("voceSpesa/importo"),
                 amountOf(TestDb::scalar("SELECT totale_complessivo FROM Fatture WHERE "
                                         "numerofattura = ?",
                                         {number})));
        QCOMPARE(document.value("voceSpesa/aliquotaIVA"), QString("22.00"));
        // Both elements must be missing, not just empty. naturaIVA takes the place of aliquotaIVA
        // on lines outside IVA, as flatRateLines shows, so a line with a rate must not have it.
        QVERIFY(!document.contains("flagPagamentoAnticipato"));
        QVERIFY(!document.contains("voceSpesa/naturaIVA"));
    }

    // An opposed invoice is still sent, without the codice fiscale, even when the client has
    // none.
    void oppositionLeavesOutTheTaxCode_data()
    {
        QTest::addColumn<QString>("taxCode");
        QTest::newRow("with codice fiscale") << ClientTaxCode;
        QTest::newRow("without codice fiscale") << QString();
        QTest::newRow("malformed codice fiscale") << QStringLiteral("RSSMRA85");
    }
    void oppositionLeavesOutTheTaxCode()
    {
        QFETCH(QString, taxCode);
        const qint64 number = addInvoice(addClient("Fisica", "", taxCode), "10/02/26", 80);
        {
            const Connection db;
            // Opposition is kept for an invoice by year and number, apart from the invoice's own
            // fields. It has to be set before prepare reads the records.
            QVERIFY(Sts::setOpposed(db, 2026, number, true));
            QVERIFY(Sts::isOpposed(db, 2026, number));
        }
        const StsFile::Outcome outcome = StsFile::prepare(2026);
        // Without the opposition the missing and the malformed code would each be refused, as
        // refusalsLeaveTheOthers shows. An opposed invoice needs no code, so nothing is refused
        // here.
        QVERIFY(outcome.refusals.isEmpty());
        QCOMPARE(outcome.paths.size(), 1);
        const QByteArray xml = unzipFile(outcome.paths.first());
        QCOMPARE(StsSchema::problems(xml), QStringList());
        const Read read = readBack(xml);
        QCOMPARE(read.documents.size(), 1);
        QCOMPARE(read.documents.first().value("flagOpposizione"), QString("1"));
        QVERIFY(!read.documents.first().contains("cfCittadino"));
        // Searches the raw text as well, because readBack skips an empty element and the check
        // above would not notice one.
        QVERIFY(!xml.contains("cfCittadino"));
    }

    // Each refusal names the invoice and why; the other invoices go on.
    void refusalsLeaveTheOthers_data()
    {
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("message");
        QTest::newRow("no codice fiscale")
            << ""
            << "10/02/26" << 22 << "manca il codice fiscale del cliente";
        // Only the last letter differs from ClientTaxCode, so the length and pattern are right and
        // the check character alone makes it invalid.
        QTest::newRow("malformed codice fiscale") << "RSSMRA85T10A562X"
                                                  << "10/02/26" << 22 << "non è valido";
        QTest::newRow("20% after September 2013")
            << ClientTaxCode << "10/02/26" << 20 << "IVA al 20%";
        // A date that can't be read is refused with a message, not passed over in silence like a
        // date in another year. Otherwise the invoice would go missing from the sending unnoticed.
        QTest::newRow("unreadable date") << ClientTaxCode << "10-02-2026" << 22 << "non si legge";
    }
    void refusalsLeaveTheOthers()
    {
        QFETCH(QString, taxCode);
        QFETCH(QString, date);
        QFETCH(int, rate);
        QFETCH(QString, message);
        const qint64 good = addInvoice(addClient("Fisica", "", ClientTaxCode), "01/02/26", 50);
        const qint64 bad = addInvoice(addClient("Fisica", "", taxCode), date, 60, "Pos", rate);
        const StsFile::Outcome outcome = StsFile::prepare(2026);
        // `problems` concern the sending as a whole and stop it, while `refusals` concern single
        // invoices. Here the first must stay empty although one invoice is turned down.
        QVERIFY(outcome.problems.isEmpty());
        QCOMPARE(outcome.refusals.size(), 1);
        QCOMPARE(outcome.refusals.first().invoiceNumber, bad);
        QVERIFY2(outcome.refusals.first().message.contains(message),
                 qPrintable(outcome.refusals.first().message));
        QVERIFY(outcome.refusals.first().message.startsWith(
            QStringLiteral("La fattura %1/2026 di Rossi Mario").arg(bad)));
        QCOMPARE(outcome.paths.size(), 1);
        const Read read = readBack(unzipFile(outcome.paths.first()));
        QCOMPARE(read.documents.size(), 1);
        // The file must hold the good invoice. The count alone would also pass if the bad one had
        // been written in its place.
        QCOMPARE(read.documents.first().value("idSpesa/numDocumentoFiscale/numDocumento"),
                 QString::number(good));
    }

    // The studio's fiscal data and the certificate stop the whole sending, and nothing is
    // written.
    void wholeSendingRefused_data()
    {
        // Selects the fault the test brings about: two rows clear a field of the studio, one moves
        // the day and one replaces the certificate.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("studio's partita IVA") << "vat"
                                              << "Partita IVA dello studio";
        QTest::newRow("studio's codice fiscale") << "tax"
                                                 << "Codice Fiscale dello studio";
        QTest::newRow("expired certificate") << "expired"
                                             << "è scaduto";
        QTest::newRow("unreadable certificate") << "unreadable"
                                                << "non è un certificato";
    }
    void wholeSendingRefused()
    {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        // This invoice could be sent as it is, so an empty list of paths can only come from the
        // fault under test.
        addInvoice(addClient("Fisica", "", ClientTaxCode), "01/02/26", 50);
        StudioData studio = validStudio();
        if (missing == "vat")
            studio.vatNumber.clear();
        if (missing == "tax")
            studio.taxCode.clear();
        QVERIFY(Studio::save(studio));
        // Declared outside the `if` so that the later day lasts until the test returns. It is gone
        // again before cleanup resets the day that init fixed.
        std::unique_ptr<FixedDay> later;
        if (missing == "expired")
            later = std::make_unique<FixedDay>(StsKeys::Expiry.addDays(1));
        if (missing == "unreadable") {
            const QString junk = m_folder->filePath(QStringLiteral("rotto.cer"));
            QFile file(junk);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("non un certificato");
            // Closed before prepare runs, so that the text has left the buffer and the certificate
            // is read from a complete file.
            file.close();
            QVERIFY(StsSettings::setCertificatePath(junk));
        }
        const StsFile::Outcome outcome = StsFile::prepare(2026);
        QVERIFY(outcome.paths.isEmpty());
        QVERIFY2(outcome.problems.join('\n').contains(message),
                 qPrintable(outcome.problems.join('\n')));
        // For a certificate fault the message must also name the folder where the user can put a
        // newer certificate.
        if (missing == "expired" || missing == "unreadable")
            QVERIFY(outcome.problems.join('\n').contains(StsCertificate::userFolder()));
        // Either result will do: the folder was never created, or it was created and left empty.
        QVERIFY(!QDir(StsFile::defaultFolder(2026)).exists() ||
                QDir(StsFile::defaultFolder(2026)).isEmpty());
    }

    // The built-in certificate, a newer one put in the user's folder, and the warning of the
    // last 30 days.
    void certificateChoiceAndExpiry()
    {
        // Takes back the choice made in init, so that current() falls to the certificate built
        // into the program.
        QVERIFY(StsSettings::setCertificatePath(QString()));
        StsCertificate::Certificate builtIn = StsCertificate::current();
        QVERIFY(builtIn.problem.isEmpty());
        QCOMPARE(builtIn.expiry, QDate(2027, 1, 23));
        // On 1 December 53 days are left, so there is no warning yet; on 1 January there are 22.
        // The expiry date itself still counts as usable, and Expired begins the day after, 24
        // January.
        QCOMPARE(StsCertificate::stateOf(builtIn, QDate(2026, 12, 1)),
                 StsCertificate::State::Valid);
        QCOMPARE(StsCertificate::stateOf(builtIn, QDate(2027, 1, 1)),
                 StsCertificate::State::ExpiringSoon);
        QVERIFY(StsCertificate::description(builtIn, QDate(2027, 1, 1)).contains("23/01/2027"));
        QCOMPARE(StsCertificate::stateOf(builtIn, QDate(2027, 1, 23)),
                 StsCertificate::State::ExpiringSoon);
        QCOMPARE(StsCertificate::stateOf(builtIn, QDate(2027, 1, 24)),
                 StsCertificate::State::Expired);
        QVERIFY(!StsCertificate::refusal(builtIn, QDate(2027, 1, 24)).isEmpty());
        // A failed encryption gives no value, which counts as length 0 here, so the one comparison
        // covers both failure and a wrong length.
        QVERIFY(StsCertificate::encrypt(builtIn, ClientTaxCode).value_or(QString()).size() == 172);

        // The data folder is new for each test, so the user's certificate folder has to be created
        // before anything is copied into it.
        QVERIFY(QDir().mkpath(StsCertificate::userFolder()));
        const QString newer = QDir(StsCertificate::userFolder()).filePath("SanitelCF-2027.cer");
        QVERIFY(QFile::copy(m_keys.certificate(), newer));
        // No setting has changed since the first call to current(). The file's presence in the
        // user's folder is enough for it to be chosen over the built-in one.
        const StsCertificate::Certificate chosen = StsCertificate::current();
        QCOMPARE(chosen.source, newer);
        QVERIFY(chosen.expiry > builtIn.expiry);
    }

    // The file splits so that no zip goes over the limit, every record in exactly one file.
    void largeSendingSplits()
    {
        const qint64 client = addClient("Fisica", "", ClientTaxCode);
        QList<qint64> numbers;
        for (int i = 0; i < 12; ++i)
            numbers << addInvoice(client, "01/03/26", 10 + i);
        // A limit in bytes, so small that twelve records can't fit into two zips. This tests the
        // splitting without having to store thousands of invoices.
        const qint64 limit = 1200;
        const StsFile::Outcome outcome = StsFile::prepare(2026, QString(), limit);
        QVERIFY(outcome.problems.isEmpty());
        QVERIFY2(outcome.paths.size() > 2, qPrintable(QString::number(outcome.paths.size())));
        QStringList seen;
        for (const QString &path : outcome.paths) {
            QVERIFY(QFileInfo(path).size() <= limit);
            QString inside;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray xml = StsFile::unzip(file.readAll(), &inside);
            // The XML inside carries the name of its zip with the other extension, so the parts of
            // one sending can be told apart after unpacking too.
            QCOMPARE(inside, QFileInfo(path).completeBaseName() + ".xml");
            QCOMPARE(StsSchema::problems(xml), QStringList());
            for (const auto &document : readBack(xml).documents)
                seen << document.value("idSpesa/numDocumentoFiscale/numDocumento");
            const QString name = QFileInfo(path).fileName();
            QVERIFY(name.size() >= 6 && name.size() <= 60);
        }
        // Both lists are sorted as text, where "10" comes before "2", so only their contents
        // count. Duplicates are kept, so a record in two files shows up just as a lost one does.
        seen.sort();
        QStringList expected;
        for (qint64 number : numbers)
            expected << QString::number(number);
        expected.sort();
        QCOMPARE(seen, expected);
    }

    // At the real limit of 5 MB: tens of thousands of records make more than one file.
    void fiveMegabytesSplit()
    {
        // The records are built in memory and handed straight to split, because storing 40000
        // invoices first would test the database and not the splitting.
        QList<Sts::Document> documents;
        for (int i = 1; i <= 40000; ++i) {
            Sts::Document document;
            document.operation = 'I';
            document.vatNumber = StudioVatNumber;
            // i % 365 runs from 0 to 364, so the dates go round from 1 January to 31 December 2026
            // and never leave the year.
            document.issued = document.paid = QDate(2026, 1, 1).addDays(i % 365);
            document.number = QString::number(i);
            document.taxCode = ClientTaxCode;
            // Amounts are whole cents: the first record has 1001, that is 10.01 euros, and the
            // last 41000, that is 410.00. Varying them keeps the lines from being identical, which
            // would compress far better.
            document.amountCents = 1000 + i;
            document.vatRate = "22.00";
            documents << document;
        }
        const StsCertificate::Certificate certificate = StsCertificate::current();
        const auto groups = StsFile::split(documents, StudioTaxCode, certificate);
        QVERIFY(groups.size() > 1);
        qsizetype total = 0;
        for (const auto &group : groups) {
            // Each group is turned into XML and zipped again here, so the limit is checked on the
            // packed size and not on an estimate made by split.
            const QByteArray packed =
                StsFile::zip("f.xml", StsFile::document(group, StudioTaxCode, certificate));
            QVERIFY(packed.size() <= StsFile::LargestZip);
            total += group.size();
        }
        // Checks only that the number of records is unchanged. That each single record ends up in
        // exactly one file is checked by number in largeSendingSplits.
        QCOMPARE(total, documents.size());
    }

    // xmllint agrees with the built-in check, and the check refuses what the schema refuses.
    void schemaChecksTheFile()
    {
        addInvoice(addClient("Fisica", "", ClientTaxCode), "01/02/26", 50);
        const StsFile::Outcome outcome = StsFile::prepare(2026);
        QCOMPARE(outcome.paths.size(), 1);
        const QByteArray xml = unzipFile(outcome.paths.first());
        const QString copy = m_folder->filePath("file.xml");
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        // A missing xmllint fails the test instead of skipping it, so the tool must be installed
        // where the tests run.
        QVERIFY(!xmllint.isEmpty());
        QProcess check;
        // --nonet keeps xmllint from fetching anything over the network, and --noout stops it from
        // printing the document. Only the exit code and the messages matter.
        check.start(xmllint, {"--nonet", "--noout", "--schema",
                              m_keys.filePath("730_precompilata.xsd"), copy});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());

        QByteArray broken = xml;
        // A rate without its two decimals is invalid under the schema. If the text to replace were
        // not found, the XML would stay valid and the next check would fail, so a change in
        // formatting can't go unnoticed.
        broken.replace("<aliquotaIVA>22.00</aliquotaIVA>", "<aliquotaIVA>22</aliquotaIVA>");
        QVERIFY(!StsSchema::problems(broken).isEmpty());
    }

    // The life of a record: I, then V after a change, C after cancellation, I again after a
    // rejection; nothing is sent twice with the same operation.
    void lifeOfARecord()
    {
        const qint64 client = addClient("Fisica", "", ClientTaxCode);
        const qint64 first = addInvoice(client, "01/02/26", 50);
        const qint64 second = addInvoice(client, "02/02/26", 70);
        const qint64 never = addInvoice(client, "03/02/26", 90);
        {
            const Connection db;
            QVERIFY(Invoices::cancel(db, never, 2026));
        }
        // `never` was cancelled before it was ever sent. The service doesn't know it, so it needs
        // neither an insertion nor a cancellation.
        QCOMPARE(operations(),
                 (QStringList{QString("I%1").arg(first), QString("I%1").arg(second)}));

        // Prepared twice before sending: the first file is superseded, nothing doubles.
        const StsFile::Outcome prepared = StsFile::prepare(2026);
        QCOMPARE(prepared.paths.size(), 1);
        const StsFile::Outcome again = StsFile::prepare(2026);
        QCOMPARE(again.paths.size(), 1);
        // Both files would hold the same two records, so the superseded one is deleted and can't
        // be sent by mistake.
        QVERIFY(!QFile::exists(prepared.paths.first()));
        const Connection db;
        QVERIFY(Sts::recordSent(db, 2026, again.paths.first(), "26012312345678901"));
        // Recording the file as sent is enough to empty the plan; the service's answer isn't
        // needed for that.
        QCOMPARE(operations(), QStringList());
        QVERIFY(StsFile::prepare(2026).paths.isEmpty());

        // Rejected by the service: the one rejected goes again as new.
        QVERIFY(Sts::recordOutcome(db, "26012312345678901", Sts::Accepted, "elaborato con errori",
                                   {{QString::number(second), "2026-02-02", "S011 CF errato"}}));
        // The error names the record by document number and date. It goes again as I, not V,
        // because the service never took it in; `first` was in the same file and stays sent.
        QCOMPARE(operations(), QStringList{QString("I%1").arg(second)});
        sendAll(db, "26012312345678902");
        QCOMPARE(operations(), QStringList());

        // Changed in the browser: a variation; cancelled: a cancellation.
        TestDb::exec("UPDATE Fatture SET totale_complessivo = 99 WHERE numerofattura = ?", {first});
        // Only the database row was changed, not the sending's own record of it. The plan finds
        // the variation by comparing the invoice with the figures kept when it was sent.
        QCOMPARE(operations(), QStringList{QString("V%1").arg(first)});
        sendAll(db, "26012312345678903");
        QCOMPARE(operations(), QStringList());
        QVERIFY(Invoices::cancel(db, second, 2026));
        QCOMPARE(operations(), QStringList{QString("C%1").arg(second)});
        const StsFile::Outcome cancelling = StsFile::prepare(2026);
        const Read read = readBack(unzipFile(cancelling.paths.first()));
        QCOMPARE(read.documents.first().value("flagOperazione"), QString("C"));
        // The cancellation must repeat the number and date under which the invoice was sent, as
        // these identify the document to the service.
        QCOMPARE(read.documents.first().value("idSpesa/dataEmissione"), QString("2026-02-02"));
        QVERIFY(Sts::recordSent(db, 2026, cancelling.paths.first(), "26012312345678904"));
        QCOMPARE(operations(), QStringList());

        // A new date is a new document: the old one is cancelled, the new one inserted.
        TestDb::exec("UPDATE Fatture SET data_fattura = '05/02/26' WHERE numerofattura = ?",
                     {first});
        // The date is part of what identifies a document, so it can't be changed with a V. The
        // plan holds two operations for one invoice, with the cancellation before the insertion.
        QCOMPARE(operations(), (QStringList{QString("C%1").arg(first), QString("I%1").arg(first)}));

        const auto rows = Sts::rows(db, 2026);
        QVERIFY(rows);
        QStringList states;
        for (const Sts::Row &row : *rows)
            states << QStringLiteral("%1 %2").arg(row.invoiceNumber).arg(row.state);
        QCOMPARE(states, (QStringList{QString("%1 da cancellare").arg(first),
                                      QString("%1 inviata (cancellazione)").arg(second)}));
    }

    // A credit note on an invoice of a private client goes as a refund (R): its own idSpesa
    // ("NC" and its number, its date), the invoice in idRimborso, paid on its date, the amount
    // positive. It goes once; again only after a rejection. A company's note sends nothing; an
    // opposed invoice's note goes without the codice fiscale.
    void creditNoteGoesAsRefund_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opposed");
        QTest::newRow("private client") << "Fisica" << false;
        QTest::newRow("opposed") << "Fisica" << true;
        QTest::newRow("company") << "Giuridica" << false;
    }
    void creditNoteGoesAsRefund()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opposed);
        const qint64 client = addClient(kind, "", ClientTaxCode);
        const qint64 invoice = addInvoice(client, "01/02/26", 100);
        const Connection db;
        // Set before the invoice goes out, so that the invoice is sent as opposed and afterwards
        // only the note is left to send.
        if (opposed)
            QVERIFY(Sts::setOpposed(db, 2026, invoice, true));
        // Clears the invoice from the plan, so that what operations() shows next comes from the
        // note alone. For the company nothing is prepared and this does nothing.
        sendAll(db, "26012312345678901");
        // The braces set all the fees to zero, and the first is then given 50, half of the
        // invoice's fee of 100.
        CreditNotes::Fees fees{};
        fees[0] = 50;
        const CreditNotes::Stored note =
            CreditNotes::store(db, 2026, invoice, 2026, fees, "10/03/26", "Reso parziale");
        QVERIFY2(note.number > 0, qPrintable(note.refusal));
        if (kind == "Giuridica") {
            QCOMPARE(operations(), QStringList());
            return;
        }
        // In a planned document a credit note carries its number with a minus sign, so note 1
        // shows as "R-1" and can't be confused with invoice 1.
        QCOMPARE(operations(), QStringList{QString("R-%1").arg(note.number)});

        const StsFile::Outcome outcome = StsFile::prepare(2026);
        QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join('\n')));
        QCOMPARE(outcome.paths.size(), 1);
        const Read read = readBack(unzipFile(outcome.paths.first()));
        QCOMPARE(read.documents.size(), qsizetype(1));
        const QMap<QString, QString> &refund = read.documents.first();
        QCOMPARE(refund.value("flagOperazione"), QString("R"));
        QCOMPARE(refund.value("idSpesa/pIva"), StudioVatNumber);
        QCOMPARE(refund.value("idSpesa/dataEmissione"), QString("2026-03-10"));
        // The file itself writes the number as "NC1". The errors passed to recordOutcome further
        // down name the note in this form too.
        QCOMPARE(refund.value("idSpesa/numDocumentoFiscale/numDocumento"),
                 QString("NC%1").arg(note.number));
        QCOMPARE(refund.value("idRimborso/dataEmissione"), QString("2026-02-01"));
        QCOMPARE(refund.value("idRimborso/numDocumentoFiscale/numDocumento"),
                 QString::number(invoice));
        QCOMPARE(refund.value("dataPagamento"), QString("2026-03-10"));
        const std::optional<CreditNote> stored = CreditNotes::fetch(db, note.number, 2026);
        QVERIFY(stored && stored->figures.total);
        QCOMPARE(refund.value("voceSpesa/importo"), amountOf(*stored->figures.total));
        QVERIFY(*stored->figures.total > 0);
        QCOMPARE(refund.value("flagOpposizione"), opposed ? QString("1") : QString("0"));
        // The raw amount and dates are the same for both cases; only flagOpposizione and the
        // presence of the code depend on the opposition of the invoice, which the note takes over.
        QCOMPARE(refund.contains("cfCittadino"), !opposed);
        if (!opposed)
            QCOMPARE(m_keys.decrypt(refund.value("cfCittadino")), ClientTaxCode);

        QVERIFY(Sts::recordSent(db, 2026, outcome.paths.first(), "26012312345678902"));
        QCOMPARE(operations(), QStringList());
        QVERIFY(Sts::recordOutcome(db, "26012312345678902", Sts::Accepted, "elaborato con errori",
                                   {{QString("NC%1").arg(note.number), "2026-03-10", "errore"}}));
        QCOMPARE(operations(), QStringList{QString("R-%1").arg(note.number)});
        const auto rows = Sts::rows(db, 2026);
        QVERIFY(rows);
        // The invoice and its note have a row each, with the note after the invoice, so last() is
        // the note.
        QCOMPARE(rows->size(), qsizetype(2));
        QVERIFY(rows->last().creditNote);
        QVERIFY2(rows->last().state.contains("rimborso da inviare"),
                 qPrintable(rows->last().state));
    }

    // A flat-rate invoice is outside IVA (N2.2 on every line); a stamp duty charged to the
    // client goes on a line of its own, a borne one is not the client's expense.
    void flatRateLines_data()
    {
        QTest::addColumn<bool>("charged");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("stamp charged") << true << QStringList{"102.00 N2.2", "2.00 N2.2"};
        QTest::newRow("stamp borne") << false << QStringList{"102.00 N2.2"};
    }
    void flatRateLines()
    {
        QFETCH(bool, charged);
        QFETCH(QStringList, lines);
        // Filled in by hand because addInvoice works out amounts with IVA. Here the visit of 102
        // is 100 taxable plus 2 of enpav, with no IVA.
        Invoice invoice;
        invoice.year = 2026;
        invoice.visit = 102;
        invoice.vaccines = 0;
        invoice.taxable = 100;
        invoice.enpav = 2;
        invoice.vat = 0;
        invoice.withholding = 0;
        invoice.stamp = 2;
        invoice.stampCharged = charged;
        // A charged stamp raises the total to 104, which the file splits into lines of 102.00 and
        // 2.00. A borne one leaves 102 and a single line.
        invoice.total = charged ? 104 : 102;
        invoice.regime = Studio::FlatRateRegime;
        // The rate below stays at 22 on purpose: the regime decides, and the check for aliquotaIVA
        // at the end makes sure the rate doesn't reach the file.
        invoice.vatRate = 22;
        invoice.date = "10/02/26";
        invoice.clientCode = QString::number(addClient("Fisica", "", ClientTaxCode));
        invoice.paymentType = "Pos";
        const Connection db;
        QVERIFY(Invoices::store(db, invoice) > 0);
        const StsFile::Outcome outcome = StsFile::prepare(2026);
        QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join('\n')));
        QCOMPARE(outcome.paths.size(), 1);
        const QString xml = QString::fromUtf8(unzipFile(outcome.paths.first()));
        // Allows for white space between the tags but not for other elements, so a line with a
        // further field or in another order isn't found and the comparison fails.
        static const QRegularExpression line(
            R"(<voceSpesa>\s*<tipoSpesa>SV</tipoSpesa>\s*<importo>([\d.]+)</importo>\s*)"
            R"(<naturaIVA>([\w.]+)</naturaIVA>\s*</voceSpesa>)");
        QStringList found;
        for (const QRegularExpressionMatch &match : line.globalMatch(xml))
            found << match.captured(1) + " " + match.captured(2);
        QCOMPARE(found, lines);
        QVERIFY(!xml.contains("aliquotaIVA"));

        // Sent, then read back from what is kept: nothing goes again.
        QVERIFY(Sts::recordSent(db, 2026, outcome.paths.first(), "26012312345678901"));
        QCOMPARE(operations(), QStringList());
    }

    // zampalog --sts ANNO [CARTELLA]: the files in the folder, a refusal in the status.
    void commandLine()
    {
        const QString folder = m_folder->filePath(QStringLiteral("uscita"));
        // With no invoices the run still succeeds and writes nothing. value_or(-1) makes a missing
        // result fail, as -1 is not among the expected statuses.
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026", folder}).value_or(-1), 0);
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        addInvoice(addClient("Fisica", "", ClientTaxCode), "01/02/26", 50);
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026", folder}).value_or(-1), 0);
        QCOMPARE(QDir(folder).entryList({"*.zip"}, QDir::Files).size(), 1);
        addInvoice(addClient("Fisica", "", QString()), "02/02/26", 50);
        // Status 1 means that something was refused but the rest was written. The first invoice is
        // in the new file again because it was prepared before but never recorded as sent.
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026"}).value_or(-1), 1);
        QCOMPARE(QDir(StsFile::defaultFolder(2026)).entryList({"*.zip"}, QDir::Files).size(), 1);
        // Status 2 means that nothing was prepared: a year without four digits, no year, one
        // argument too many or, in the last case, a certificate file that doesn't exist.
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "26"}).value_or(-1), 2);
        QCOMPARE(CommandLine::run({"zampalog", "--sts"}).value_or(-1), 2);
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026", "a", "b"}).value_or(-1), 2);
        QVERIFY(StsSettings::setCertificatePath(m_folder->filePath("manca.cer")));
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026"}).value_or(-1), 2);
    }

    // What the service would refuse or read wrong, mended before the file is made.
    void recordsAsTheServiceReadsThem_data()
    {
        // Chooses the branch of the test below. For the three states of an invoice the text is
        // also the value written into the database.
        QTest::addColumn<QString>("fault");
        QTest::newRow("dated in another year than its numbering") << "numbering";
        QTest::newRow("month letter Z") << "month";
        QTest::newRow("empty payment type") << "payment";
        QTest::newRow("state ATTIVA") << "ATTIVA";
        QTest::newRow("state with a space") << "Attiva ";
        QTest::newRow("state neither active nor cancelled") << "Sospesa";
        QTest::newRow("refund after its invoice") << "order";
        QTest::newRow("refund of an invoice that cannot go") << "refused";
        QTest::newRow("NUL in a field") << "nul";
    }
    void recordsAsTheServiceReadsThem()
    {
        QFETCH(QString, fault);
        if (fault == "nul" && TestDb::onServer())
            QSKIP("a PostgreSQL server keeps no NUL in a text");
        // Collects the messages logged from here on. The last line of the test requires that there
        // are none, whichever branch ran.
        MessageLog log;
        const Connection db;
        const qint64 client = addClient("Fisica", "", ClientTaxCode);
        if (fault == "numbering") {
            // Numbers start again each year, so both invoices are number 1. The expected values
            // hold only if the database has no other invoices of these two years.
            QCOMPARE(addInvoice(client, "10/02/26", 50), 1);
            QCOMPARE(addInvoice(client, "30/12/26", 60, "Pos", 22, 2027), 1);
            const StsFile::Outcome outcome = StsFile::prepare(2026);
            QCOMPARE(outcome.paths.size(), 1);
            QStringList numbers;
            for (const auto &document : readBack(unzipFile(outcome.paths.first())).documents)
                numbers << document.value("idSpesa/numDocumentoFiscale/numDocumento");
            // Both dates fall in 2026, so both go in this file. The one numbered in another year
            // gets that year added, "1/2027", or two documents would share the number 1.
            QCOMPARE(numbers, (QStringList{"1", "1/2027"}));
        } else if (fault == "month") {
            // The check character is right: the weighted sum is 131, and 131 mod 26 = 1, the
            // letter B. Only the ninth character is wrong, since Z is not one of the letters that
            // stand for a month.
            const qint64 wrong = addClient("Fisica", "", "RSSMRA85Z10A562B", "Verdi");
            const qint64 number = addInvoice(wrong, "10/02/26", 50);
            const std::optional<Sts::Plan> plan = Sts::plan(db, 2026);
            QVERIFY(plan);
            QCOMPARE(plan->documents.size(), qsizetype(0));
            QCOMPARE(plan->refusals.size(), qsizetype(1));
            QCOMPARE(plan->refusals.first().invoiceNumber, number);
            QVERIFY2(plan->refusals.first().message.contains(
                         "il codice fiscale del cliente (\"RSSMRA85Z10A562B\") non è valido"),
                     qPrintable(plan->refusals.first().message));
        } else if (fault == "payment") {
            addInvoice(client, "10/02/26", 50, "");
            addInvoice(client, "11/02/26", 50, "Contanti");
            addInvoice(client, "12/02/26", 50, "Assegno");
            const StsFile::Outcome outcome = StsFile::prepare(2026);
            QCOMPARE(outcome.paths.size(), 1);
            QStringList traced;
            for (const auto &document : readBack(unzipFile(outcome.paths.first())).documents)
                traced << document.value("pagamentoTracciato");
            // A missing payment type counts as not traced, like cash. Any named type other than
            // cash in these tests, such as "Assegno" or "Bonifico", counts as traced.
            QCOMPARE(traced, (QStringList{"NO", "NO", "SI"}));
        } else if (fault == "ATTIVA" || fault == "Attiva " || fault == "Sospesa") {
            const qint64 number = addInvoice(client, "10/02/26", 50);
            // Has no WHERE clause, which is fine only because the test has stored a single
            // invoice.
            TestDb::exec("UPDATE Fatture SET stato_fattura = ?", {fault});
            const std::optional<Sts::Plan> plan = Sts::plan(db, 2026);
            QVERIFY(plan);
            if (fault == "Sospesa") {
                QCOMPARE(plan->documents.size(), qsizetype(0));
                QCOMPARE(plan->refusals.size(), qsizetype(1));
                QCOMPARE(plan->refusals.first().message,
                         QString("La fattura %1/2026 di Rossi Mario: lo stato \"Sospesa\" non è "
                                 "né \"Attiva\" né \"Annullata\", correggerlo")
                             .arg(number));
            } else {
                // Differences in case and a trailing space are overlooked, so the invoice goes as
                // usual. An unknown state is refused instead, as it isn't clear whether to send or
                // to cancel.
                QCOMPARE(operations(), QStringList{QString("I%1").arg(number)});
                QCOMPARE(plan->refusals.size(), qsizetype(0));
            }
        } else if (fault == "order" || fault == "refused") {
            // A rate of 20 with a date in 2026 makes the invoice itself refused. The note can
            // still be stored, but has no sent invoice to refer to.
            const qint64 number =
                addInvoice(client, "10/02/26", 100, "Pos", fault == "refused" ? 20 : 22);
            CreditNotes::Fees fees{};
            fees[0] = 50;
            const CreditNotes::Stored note =
                CreditNotes::store(db, 2026, number, 2026, fees, "10/03/26", "Reso");
            QVERIFY2(note.number > 0, qPrintable(note.refusal));
            const std::optional<Sts::Plan> plan = Sts::plan(db, 2026);
            QVERIFY(plan);
            if (fault == "order") {
                // Invoice and refund go in the same sending here. The invoice must come first,
                // because the refund refers to it through idRimborso.
                QCOMPARE(operations(), (QStringList{QString("I%1").arg(number),
                                                    QString("R-%1").arg(note.number)}));
            } else {
                QCOMPARE(operations(), QStringList());
                QCOMPARE(plan->refusals.size(), qsizetype(2));
                QString invoiceReason;
                QString noteReason;
                // The conditional picks the variable that is assigned to. A note's refusal doesn't
                // carry the invoice's number, so the two messages are told apart whatever their
                // order.
                for (const Sts::Refusal &refusal : plan->refusals)
                    (refusal.invoiceNumber == number ? invoiceReason : noteReason) =
                        refusal.message;
                QVERIFY2(invoiceReason.contains("IVA al 20%"), qPrintable(invoiceReason));
                // The note's message ends with the whole message of its invoice, so the user reads
                // there what has to be corrected first.
                QCOMPARE(noteReason,
                         QString("La nota di credito %1/2026 di Rossi Mario non si può inviare "
                                 "come rimborso: ")
                                 .arg(note.number) +
                             invoiceReason);
            }
        } else if (fault == "nul") {
            // The lengths 7 and 6 count the NUL. Without them the conversion would stop at it and
            // give "RSS" and "Ros".
            const qint64 nul = addClient("Fisica", "", QString::fromUtf8("RSS\0MRA", 7),
                                         QString::fromUtf8("Ros\0si", 6));
            const qint64 number = addInvoice(nul, "10/02/26", 50);
            const std::optional<Sts::Plan> plan = Sts::plan(db, 2026);
            QVERIFY(plan);
            QCOMPARE(plan->refusals.size(), qsizetype(1));
            // The NUL appears as "?" in both the name and the code, so the message stays readable
            // and isn't cut off where C text would end.
            QCOMPARE(plan->refusals.first().message,
                     QString("La fattura %1/2026 di Ros?si Mario: il codice fiscale del cliente "
                             "(\"RSS?MRA\") non è valido, correggerlo in anagrafica")
                         .arg(number));
        }
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A later preparation supersedes a file prepared and never sent, but deletes it only from
    // the program's own folder: one written into a folder the user chose stays.
    void aChosenFolderKeepsItsFiles()
    {
        addInvoice(addClient("Fisica", "", ClientTaxCode), "01/02/26", 50);
        const QString chosen = m_folder->filePath(QStringLiteral("scelta"));
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026", chosen}).value_or(-1), 0);
        const QStringList written = QDir(chosen).entryList({"*.zip"}, QDir::Files);
        QCOMPARE(written.size(), 1);
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026"}).value_or(-1), 0);
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026", chosen}).value_or(-1), 0);
        // The preparation in the program's own folder superseded the first file but left it in
        // place, and this run adds another under a new name. That makes two.
        QCOMPARE(QDir(chosen).entryList({"*.zip"}, QDir::Files).size(), 2);
        QVERIFY(QDir(chosen).exists(written.first()));
        // The program's own folder keeps only the file prepared last there.
        QCOMPARE(CommandLine::run({"zampalog", "--sts", "2026"}).value_or(-1), 0);
        QCOMPARE(QDir(StsFile::defaultFolder(2026)).entryList({"*.zip"}, QDir::Files).size(), 1);
    }

    // The command line warns, as the screen does, in the built-in certificate's last 30 days.
    void commandLineWarnsOfTheExpiry_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("warned");
        // From 24 December to 23 January there are 30 days, 7 in December and 23 in January. The
        // warning starts when fewer than 30 are left, so on 25 December.
        QTest::newRow("30 days before") << QDate(2026, 12, 24) << false;
        QTest::newRow("29 days before") << QDate(2026, 12, 25) << true;
        QTest::newRow("on its last day") << QDate(2027, 1, 22) << true;
    }
    void commandLineWarnsOfTheExpiry()
    {
        QFETCH(QDate, day);
        QFETCH(bool, warned);
        QVERIFY(StsSettings::setCertificatePath(QString()));
        // Stands over the day fixed in init until the row ends. It must be in place before the
        // commands run, as they judge the certificate by this day.
        const FixedDay fixed(day);
        const StsCertificate::Certificate builtIn = StsCertificate::current();
        QCOMPARE(builtIn.expiry, QDate(2027, 1, 23));
        const QString warning = StsCertificate::description(builtIn, day);
        // Preparing a file and reading the service's answers must both warn. The status is
        // ignored, since only what goes to standard error matters here.
        for (const QString command : {"--sts", "--sts-esito"}) {
            const QString printed = standardErrorOf([&command] {
                CommandLine::run({"zampalog", command, "2026"});
            });
            QCOMPARE(printed.contains("Attenzione: il certificato del Sistema TS scade il "
                                      "23/01/2027"),
                     warned);
            // The warning must be the first thing printed and match the shared description word
            // for word, followed by a line break.
            if (warned)
                QVERIFY2(printed.startsWith(warning + "\n"), qPrintable(printed));
        }
    }

private:
    // What a function writes on standard error.
    static QString standardErrorOf(const std::function<void()> &run)
    {
        // Points descriptor 2 at a temporary file while `run` works, so text written through stdio
        // is caught as well as text written straight to the descriptor. `run` must return
        // normally, since the restoring comes after it.
        QTemporaryFile capture;
        if (!capture.open())
            return QStringLiteral("(no capture)");
        // Sends out what was written earlier, so it goes to the real standard error and not into
        // the capture.
        std::fflush(stderr);
        const int saved = ::dup(2);
        ::dup2(capture.handle(), 2);
        run();
        // Must come before descriptor 2 is restored, or text still in the buffer would miss the
        // file and land on the real standard error.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        // The duplicated descriptor shares its position with the file, which is at the end after
        // the writing, so reading has to start from the beginning again.
        capture.seek(0);
        return QString::fromUtf8(capture.readAll());
    }

    // The operations the next sending holds, each as operation and invoice number.
    static QStringList operations()
    {
        const Connection db;
        const std::optional<Sts::Plan> plan = Sts::plan(db, 2026);
        // A plan that can't be made gives one entry instead of none, so a test that expects an
        // empty list doesn't take the failure for success.
        if (!plan)
            return {QStringLiteral("failed")};
        QStringList found;
        for (const Sts::Document &document : plan->documents)
            found << QStringLiteral("%1%2").arg(document.operation).arg(document.invoiceNumber);
        return found;
    }
    // Prepares the pending records and marks each resulting file as sent under one protocol
    // number. Failures aren't reported here; callers see them when operations() isn't empty
    // afterwards.
    static void sendAll(const Connection &db, const QString &protocol)
    {
        const StsFile::Outcome outcome = StsFile::prepare(2026);
        for (const QString &path : outcome.paths)
            Sts::recordSent(db, 2026, path, protocol);
    }

    // Kept for the whole run, unlike the members below, because the certificate and the private
    // key that decrypts must stay the same pair.
    StsKeys m_keys;
    // These three are replaced for each test and data row, so files, the day and the data path
    // don't carry over from one to the next.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<FixedDay> m_day;
    std::unique_ptr<ScopedEnvironment> m_data;
};

// The include after this is needed because a class with Q_OBJECT is declared in a .cpp file:
// QtTest finds the test slots through the meta-object that moc generates there.
ZAMPALOG_TEST(StsTest)
#include "StsTest.moc"
