/*
 * Drives the electronic invoice code end to end: client and invoice rows go into a scratch
 * database, ElectronicInvoice::generate or the command line turns an invoice or credit note into
 * an XML file, and the file is read back and compared with the stored figures. The sums are redone
 * here in whole cents, and xmllint gives a second opinion on the schema. init sets up a fresh work
 * folder, day, settings file and studio data before each test row, so numbers and progressives
 * start again at 1, while the xmllint path and the schema copy serve the whole run. Other tests
 * call single steps directly, such as dates, line splitting and the sum check, to reach cases that
 * a full run would not isolate.
 */
#include "core/tax/ElectronicInvoice.h"
#include "cli/CommandLine.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/stores/CreditNotes.h"
#include "core/stores/FlatRate.h"
#include "core/stores/Invoices.h"
#include "core/tax/CreditNoteFile.h"
#include "core/tax/StudioData.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdlib>

// The schema the program carries, copied out for xmllint.
static bool copySchema(const QString &folder)
{
    // Registers the compiled-in resource by hand, which Qt requires when the resource sits in a
    // static library whose initialiser the linker may drop. The macro cannot be used inside a
    // namespace, so this function has to stay outside the anonymous one below.
    Q_INIT_RESOURCE(fatturapa);
    for (const char *name :
         {"Schema_del_file_xml_FatturaPA_v1.2.2_local.xsd", "xmldsig-core-schema.xsd"}) {
        // Both files land side by side in one folder, because xmllint runs with --nonet and has to
        // find on disk whatever the main schema refers to.
        const QString file = QString::fromLatin1(name);
        // QFile::copy does not overwrite: it returns false when the target exists, so the folder
        // must be empty beforehand.
        if (!QFile::copy(QStringLiteral(":/fatturapa/") + file, folder + QLatin1Char('/') + file))
            return false;
    }
    return true;
}

namespace {

// Identifies the sender: the tests expect it in IdTrasmittente/IdCodice and in the file name, as
// in "IT" + code + "_00001.xml". The VAT number of validStudio goes into the seller's IdFiscaleIVA
// instead.
const QString StudioTaxCode = QStringLiteral("BNCLCU70A01H501O");

// Gives a complete set of studio data that passes the checks. Tests change one field of the
// returned copy, such as an empty vatNumber or another regime, and save it again with
// Studio::save.
StudioData validStudio()
{
    StudioData data;
    data.surname = QStringLiteral("Bianchi");
    data.name = QStringLiteral("Luca");
    // The last digit is a check digit. Over the first ten, the digits in odd places add up to 20
    // and the doubled ones, less 9 when above 9, to 23; 43 needs 7 more to reach a multiple of
    // ten.
    data.vatNumber = QStringLiteral("01234567897");
    data.taxCode = StudioTaxCode;
    data.address = QStringLiteral("Via Appia Nuova 12");
    data.postCode = QStringLiteral("00183");
    data.town = QStringLiteral("Roma");
    data.province = QStringLiteral("RM");
    return data;
}

// Holds the columns of one Anagrafica row. The defaults describe a private person whose invoice
// can be issued, so a test overrides just the field it is about.
struct ClientRow
{
    QString kind = QStringLiteral("Fisica");
    // The underscore stands for an apostrophe in the stored name: the file and the refusal
    // messages are expected to say "D'Angelo".
    QString surname = QStringLiteral("D_Angelo");
    QString name = QStringLiteral("Mario");
    QString address = QStringLiteral("Via Tuscolana 5");
    QString postCode = QStringLiteral("00181");
    QString town = QStringLiteral("Roma");
    QString province = QStringLiteral("RM");
    // A person needs a VAT number to get a file at all; personWithoutVatNumberIsRefused covers the
    // empty case. The refusal row "client VAT number" changes the final 03 to 01, which breaks the
    // check digit.
    QString vatNumber = QStringLiteral("12345678903");
    // The final S is the check character; the refusal row "client tax code" replaces it with X.
    QString taxCode = QStringLiteral("RSSMRA85T10A562S");
};

// Starts from the person's defaults, so the address, CAP and province stay the same. That is why
// writesAValidFile can check Sede/CAP and Sede/Provincia without asking which kind of client it
// has.
ClientRow company()
{
    ClientRow row;
    row.kind = QStringLiteral("Giuridica");
    row.surname = QStringLiteral("Canile Sereno S.r.l.");
    // A company has its whole name in the surname column, which comes out as Denominazione; the
    // first name stays empty.
    row.name = QString();
    row.vatNumber = QStringLiteral("09876543217");
    row.taxCode = QStringLiteral("09876543217");
    return row;
}

qint64 addClient(const ClientRow &row)
{
    TestDb::exec("INSERT INTO Anagrafica (tipo_persona, cognome, nome, indirizzo, cap, citta, "
                 "provincia, partita_iva, codice_fiscale) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {row.kind, row.surname, row.name, row.address, row.postCode, row.town,
                  row.province, row.vatNumber, row.taxCode});
    // The highest code belongs to the row just inserted as long as codes grow with each insert. It
    // is read back because the invoice refers to its client by this code.
    return TestDb::scalar("SELECT MAX(Codice_cliente) FROM Anagrafica").toLongLong();
}

// Six fee texts in screen order (visit, vaccines, surgery, medical, laboratory, therapy); an
// empty text is a fee left out.
qint64 addInvoice(qint64 client, bool legal, int rate, const QString &date, const QStringList &fees,
                  const QString &payment = QStringLiteral("Contanti"))
{
    // The year of numbering is fixed at 2026 whatever the date says. An invoice dated 15/03/10 is
    // therefore number 1 of 2026, and its file must say "1/2026".
    Invoice invoice;
    invoice.year = 2026;
    // QStringList::value returns an empty string past the end of the list, so a short list such as
    // {"104.44"} means a visit and five fees left out.
    const auto fee = [&fees](int i) -> std::optional<double> {
        if (fees.value(i).isEmpty())
            return std::nullopt;
        return fees.value(i).toDouble();
    };
    // Visit and vaccines always get a value, 0 when left out, while the other four stay without
    // one. Both forms of "no fee" reach the code under test this way. The dereferences in the
    // feeSum call below rely on these two being set.
    invoice.visit = fee(0).value_or(0);
    invoice.vaccines = fee(1).value_or(0);
    invoice.surgery = fee(2);
    invoice.medical = fee(3);
    invoice.laboratory = fee(4);
    invoice.therapy = fee(5);
    // feeSum takes vaccines before the visit, the reverse of the order in the fees list.
    const double sum = Invoices::feeSum(
        *invoice.vaccines, *invoice.visit, invoice.surgery.value_or(0), invoice.medical.value_or(0),
        invoice.laboratory.value_or(0), invoice.therapy.value_or(0));
    // The sum is what the client pays, and the split works backwards from it. At 22%, a private
    // client's 124.44 is 100 taxable + 2 ENPAV + 22.44 IVA; a legal client's 104.44 is the same
    // less a withholding of 20.
    const Amounts amounts =
        legal ? Invoices::legalPerson(sum, rate) : Invoices::privatePerson(sum, rate);
    invoice.taxable = amounts.taxable;
    invoice.enpav = amounts.enpav;
    invoice.vat = amounts.vat;
    invoice.withholding = amounts.withholding;
    invoice.invoiceTotal = amounts.invoiceTotal;
    invoice.total = amounts.total;
    // Stored with the invoice because generate compares it with the rate in force on the invoice's
    // date and refuses a mismatch.
    invoice.vatRate = amounts.vatRate;
    invoice.date = date;
    invoice.clientCode = QString::number(client);
    invoice.paymentType = payment;
    const Connection db;
    return Invoices::store(db, invoice);
}

// Every element with text, by its path below the root ("FatturaElettronicaBody/.../Imposta").
QList<std::pair<QString, QString>> readBack(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty list, so the comparisons that follow fail with "<0 times>"
    // instead of crashing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<std::pair<QString, QString>> found;
    QXmlStreamReader xml(&file);
    // The stack of elements now open, root first; it is what a value's path is built from.
    QStringList open;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        // Clearing the text at each start tag drops the indentation before a child, so a container
        // never passes for a value.
        if (xml.isStartElement()) {
            // name() is the local name without its prefix, so the paths do not depend on the
            // namespace prefix of the root.
            open << xml.name().toString();
            text.clear();
        } else if (xml.isCharacters()) {
            // The reader may deliver one text in several pieces, for instance around an entity, so
            // pieces are added up until the end tag.
            text += xml.text();
        } else if (xml.isEndElement()) {
            // mid(1) leaves out the root element. The entry has to be made before removeLast,
            // while the element's own name is still on the stack.
            if (!text.trimmed().isEmpty())
                found.append({open.mid(1).join(QLatin1Char('/')), text.trimmed()});
            text.clear();
            open.removeLast();
        }
    }
    // A parse error also makes atEnd true and ends the loop. What was read before it is still
    // returned, and the warning explains why later fields are missing.
    if (xml.hasError())
        qWarning("%s", qPrintable(xml.errorString()));
    return found;
}

// Returns the values at one path in document order, which lets the tests pair the n-th rate with
// the n-th base and tax of the summaries.
QStringList valuesOf(const QList<std::pair<QString, QString>> &fields, const QString &path)
{
    QStringList values;
    for (const auto &[where, value] : fields) {
        if (where == path)
            values << value;
    }
    return values;
}

// For elements expected exactly once. Otherwise the result is a text such as "<2 times>", so the
// failed comparison itself shows whether the element was absent or repeated.
QString valueOf(const QList<std::pair<QString, QString>> &fields, const QString &path)
{
    const QStringList values = valuesOf(fields, path);
    return values.size() == 1 ? values.first() : QStringLiteral("<%1 times>").arg(values.size());
}

// Amounts are compared as whole cents to keep binary fractions out. 1.15 * 100 comes to slightly
// under 115 in a double, and llround brings it back to 115 where a plain cast would give 114.
qint64 cents(const QString &amount)
{
    return std::llround(amount.toDouble() * 100);
}

// The overload for database columns; a NULL column counts as 0 cents.
qint64 cents(const QVariant &stored)
{
    return std::llround(stored.toDouble() * 100);
}

// The paths below are built from this one while the program starts, and constants of one source
// file are initialised in the order they are written. Body must stay above Lines, Summary and
// Document, and Document above Fund.
const QString Body = QStringLiteral("FatturaElettronicaBody/");
const QString Lines = Body + QStringLiteral("DatiBeniServizi/DettaglioLinee/");
const QString Summary = Body + QStringLiteral("DatiBeniServizi/DatiRiepilogo/");
const QString Document = Body + QStringLiteral("DatiGenerali/DatiGeneraliDocumento/");
const QString Fund = Document + QStringLiteral("DatiCassaPrevidenziale/");
const QString Buyer = QStringLiteral("FatturaElettronicaHeader/CessionarioCommittente/");

} // namespace

// The electronic invoice: the file written for an invoice, read back field by field and checked
// with xmllint against the schema; the refusals; the command line.
class ElectronicInvoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // When a check in initTestCase fails, Qt Test runs none of the test functions, so the rest
        // of the class can take the schema folder and xmllint for granted.
        QVERIFY(m_schema.isValid());
        QVERIFY(copySchema(m_schema.path()));
        m_xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        QVERIFY2(!m_xmllint.isEmpty(), "xmllint (libxml2-utils) is needed");
    }
    void init()
    {
        // The folder comes first because the settings file is placed in it, and Studio::save comes
        // last because it writes to whichever settings file is in use.
        m_folder = std::make_unique<WorkFolder>();
        // Two-digit years are read against today's date: invoiceDays expects 26 to mean 2026 and
        // 97 to mean 1997. With the real clock such expectations would shift from year to year.
        m_day = std::make_unique<FixedDay>(QDate(2026, 12, 13));
        Settings::useFile(m_folder->filePath(QStringLiteral("impostazioni.ini")));
        QVERIFY(Studio::save(validStudio()));
    }
    void cleanup()
    {
        // Lets go of the settings file before the folder that contains it is removed. Qt Test
        // calls cleanup after a failed test function too, so one failure does not leave its
        // settings to the next test.
        Settings::useFile(QString());
        m_day.reset();
        m_folder.reset();
    }

    // Each row is an invoice with the lines, payment code and date its file must show. The dates
    // sit on both sides of the rate changes: 20% up to 16/09/11, 21% from 17/09/11 to 30/09/13,
    // 22% afterwards.
    void writesAValidFile_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("fees");
        QTest::addColumn<QString>("payment");
        // The payment code expected in the file: MP01 for Contanti, MP02 for Assegno, MP08 for
        // Pos.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("isoDate");

        // A private invoice at 20% carries no IVA on the ENPAV, so 122 splits into 100 + 2 + 20.
        QTest::newRow("private 20%, visit only")
            << false << 20 << "15/03/10" << QStringList{"122", "0", "", "", "", ""} << "Contanti"
            << "MP01" << QStringList{"Visita"} << "2010-03-15";
        QTest::newRow("private 20%, every fee")
            << false << 20 << "01/02/09" << QStringList{"10", "20", "30", "40", "50", "0.5"}
            << "Pos"
            << "MP08" << QStringList{"Visita",
                                     "Vaccinazioni",
                                     "Chirurgia",
                                     "Prestazioni mediche",
                                     "Esami di laboratorio",
                                     "Terapia"}
            << "2009-02-01";
        // Fees given as "0" must vanish from the lines just like the empty ones of other rows.
        QTest::newRow("private 20%, last day at 20%")
            << false << 20 << "16/09/11" << QStringList{"100", "0", "0", "0", "0", "0"} << "Assegno"
            << "MP02" << QStringList{"Visita"} << "2011-09-16";
        // The ENPAV of 0,30 rounds to nothing: its 0% summary is still written.
        QTest::newRow("private 20%, ENPAV 0")
            << false << 20 << "15/03/10" << QStringList{"0.3", "0", "", "", "", ""} << "Contanti"
            << "MP01" << QStringList{"Visita"} << "2010-03-15";
        // From 21% on, the ENPAV is taxed too: 100 + 2 + 21% of 102, which is 21.42, makes 123.42.
        QTest::newRow("private 21%, first day at 21%")
            << false << 21 << "17/09/11" << QStringList{"123.42", "0", "", "", "", ""} << "Pos"
            << "MP08" << QStringList{"Visita"} << "2011-09-17";
        // The two fees add up to 103.42, which is 100 + 2 + 21.42 less a withholding of 20.
        QTest::newRow("legal 21%, last day at 21%")
            << true << 21 << "30/09/13" << QStringList{"100", "3.42", "", "", "", ""} << "Pos"
            << "MP08" << QStringList{"Visita", "Vaccinazioni"} << "2013-09-30";
        // 4920 splits into 3953,71 + 79,07 + 887,21 = 4919,99: the document states the cent.
        QTest::newRow("private 22%, parts a cent short of the total")
            << false << 22 << "05/12/26" << QStringList{"4920", "0", "", "", "", ""} << "Contanti"
            << "MP01" << QStringList{"Visita"} << "2026-12-05";
        QTest::newRow("private 22%, visit and vaccines")
            << false << 22 << "05/03/26" << QStringList{"100", "24.44", "0", "0", "0", "0"}
            << "Assegno"
            << "MP02" << QStringList{"Visita", "Vaccinazioni"} << "2026-03-05";
        // A fee of one cent still gets its line; only zero fees and missing ones are left out.
        QTest::newRow("private 22%, zero fees left out")
            << false << 22 << "05/12/26" << QStringList{"100", "0", "", "33.33", "0", "0.01"}
            << "Pos"
            << "MP08" << QStringList{"Visita", "Prestazioni mediche", "Terapia"} << "2026-12-05";
        // The day and month are given with one digit and the year with four, and the file still
        // has to say 2026-02-01. With a visit of 0 the vaccines are the first and only line.
        QTest::newRow("private 22%, vaccines only")
            << false << 22 << "1/2/2026" << QStringList{"0", "57.91", "", "", "", ""} << "Contanti"
            << "MP01" << QStringList{"Vaccinazioni"} << "2026-02-01";
        // IVA worked out from the fees lies a cent away from 22% of the rounded base: the
        // summary states the cent as its rounding.
        QTest::newRow("private 22%, IVA a cent from its base")
            << false << 22 << "05/12/26" << QStringList{"100.01", "0", "", "", "", ""} << "Pos"
            << "MP08" << QStringList{"Visita"} << "2026-12-05";
        // For a legal client at 20% the ENPAV is taxed, unlike the private case: 1000 + 20 + 20%
        // of 1020, which is 204, less 200 withheld gives 1024.
        QTest::newRow("legal 20%, visit only")
            << true << 20 << "20/12/10" << QStringList{"1024", "0", "", "", "", ""} << "Contanti"
            << "MP01" << QStringList{"Visita"} << "2010-12-20";
        QTest::newRow("legal 20%, three fees")
            << true << 20 << "02/01/10" << QStringList{"100", "0", "50.5", "", "", "19.99"}
            << "Assegno"
            << "MP02" << QStringList{"Visita", "Chirurgia", "Terapia"} << "2010-01-02";
        QTest::newRow("legal 22%, visit only")
            << true << 22 << "10/11/26" << QStringList{"104.44", "0", "", "", "", ""} << "Pos"
            << "MP08" << QStringList{"Visita"} << "2026-11-10";
        QTest::newRow("legal 22%, IVA a cent from its base")
            << true << 22 << "10/11/26" << QStringList{"100.04", "0", "", "", "", ""} << "Pos"
            << "MP08" << QStringList{"Visita"} << "2026-11-10";
        QTest::newRow("legal 22%, every fee")
            << true << 22 << "10/11/26" << QStringList{"1", "2", "3", "4", "5", "6.77"}
            << "Contanti"
            << "MP01" << QStringList{"Visita",
                                     "Vaccinazioni",
                                     "Chirurgia",
                                     "Prestazioni mediche",
                                     "Esami di laboratorio",
                                     "Terapia"}
            << "2026-11-10";
    }
    void writesAValidFile()
    {
        QFETCH(bool, legal);
        QFETCH(int, rate);
        QFETCH(QString, date);
        QFETCH(QStringList, fees);
        QFETCH(QString, payment);
        QFETCH(QString, mode);
        QFETCH(QStringList, lines);
        QFETCH(QString, isoDate);

        // The client matches the way the invoice is computed: a company for the withholding, a
        // person with a VAT number otherwise.
        const qint64 client = addClient(legal ? company() : ClientRow());
        const qint64 number = addInvoice(client, legal, rate, date, fees, payment);
        // The checks below name invoice 1 and progressive 00001, so the database has to be empty
        // when the row starts.
        QCOMPARE(number, 1);
        const ElectronicInvoice::Outcome outcome = ElectronicInvoice::generate(number, 2026);
        QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join('\n')));
        // Without a folder argument the file goes into "fatture-elettroniche" under the current
        // directory. The progressive in the name is padded to five digits.
        QCOMPARE(outcome.path, QDir::current().filePath("fatture-elettroniche/IT" + StudioTaxCode +
                                                        "_00001.xml"));

        QProcess xmllint;
        // --nonet forbids fetching anything over the network and --noout keeps the document itself
        // from being printed, so the exit code and the error text are what counts.
        xmllint.start(m_xmllint,
                      {"--nonet", "--noout", "--schema",
                       m_schema.filePath("Schema_del_file_xml_FatturaPA_v1.2.2_local.xsd"),
                       outcome.path});
        // The limit is in milliseconds. The result is also false when the program could not be
        // started.
        QVERIFY(xmllint.waitForFinished(60000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QVERIFY2(xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0,
                 xmllint.readAllStandardError().constData());

        // The file is held against the row as stored, not against the figures computed in
        // addInvoice, because the stored row is what generate works from.
        const QVariantMap stored = TestDb::rows("SELECT * FROM Fatture").first();
        const auto f = readBack(outcome.path);
        const QString rateText = QString::number(rate) + ".00";
        QCOMPARE(valueOf(f, "FatturaElettronicaHeader/DatiTrasmissione/IdTrasmittente/IdCodice"),
                 StudioTaxCode);
        QCOMPARE(valueOf(f, "FatturaElettronicaHeader/DatiTrasmissione/ProgressivoInvio"),
                 QString("00001"));
        QCOMPARE(valueOf(f, "FatturaElettronicaHeader/DatiTrasmissione/FormatoTrasmissione"),
                 QString("FPR12"));
        // Seven zeros stand for "no recipient code", since no recipient was kept for this client.
        QCOMPARE(valueOf(f, "FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario"),
                 QString("0000000"));
        QCOMPARE(valueOf(f, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/"
                            "IdFiscaleIVA/IdCodice"),
                 QString("01234567897"));
        QCOMPARE(valueOf(f, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/"
                            "RegimeFiscale"),
                 QString("RF01"));
        if (legal) {
            QCOMPARE(valueOf(f, Buyer + "DatiAnagrafici/Anagrafica/Denominazione"),
                     QString("Canile Sereno S.r.l."));
            QCOMPARE(valueOf(f, Buyer + "DatiAnagrafici/IdFiscaleIVA/IdCodice"),
                     QString("09876543217"));
        } else {
            QCOMPARE(valueOf(f, Buyer + "DatiAnagrafici/Anagrafica/Cognome"), QString("D'Angelo"));
            QCOMPARE(valueOf(f, Buyer + "DatiAnagrafici/Anagrafica/Nome"), QString("Mario"));
            QCOMPARE(valueOf(f, Buyer + "DatiAnagrafici/CodiceFiscale"),
                     QString("RSSMRA85T10A562S"));
        }
        QCOMPARE(valueOf(f, Buyer + "Sede/CAP"), QString("00181"));
        QCOMPARE(valueOf(f, Buyer + "Sede/Provincia"), QString("RM"));
        QCOMPARE(valueOf(f, Document + "TipoDocumento"), QString("TD01"));
        QCOMPARE(valueOf(f, Document + "Data"), isoDate);
        // The number carries its year when the date is of another year.
        QCOMPARE(valueOf(f, Document + "Numero"),
                 isoDate.startsWith("2026") ? QString("1") : QString("1/2026"));

        // The lines: one per non-zero fee, adding up to the taxable amount exactly.
        QCOMPARE(valuesOf(f, Lines + "Descrizione"), lines);
        qint64 lineSum = 0;
        for (const QString &amount : valuesOf(f, Lines + "PrezzoTotale"))
            lineSum += cents(amount);
        // The split amounts must meet the stored taxable amount to the cent. Rounding each line on
        // its own could miss it; linesAddUpToTheTaxableAmount shows how the odd cents are shared
        // out.
        QCOMPARE(lineSum, cents(stored.value("totale_imponibile")));
        // A list of as many copies of the rate as there are lines, so the comparison also fails
        // when a line lacks its rate.
        QCOMPARE(valuesOf(f, Lines + "AliquotaIVA"), QStringList(lines.size(), rateText));
        QCOMPARE(valuesOf(f, Lines + "Ritenuta"),
                 legal ? QStringList(lines.size(), "SI") : QStringList());

        // ENPAV, and IVA on it except where the invoice was computed without it.
        const bool enpavTaxed = legal || rate != 20;
        QCOMPARE(valueOf(f, Fund + "TipoCassa"), QString("TC11"));
        QCOMPARE(valueOf(f, Fund + "AlCassa"), QString("2.00"));
        QCOMPARE(cents(valueOf(f, Fund + "ImportoContributoCassa")),
                 cents(stored.value("enpav_2")));
        QCOMPARE(valueOf(f, Fund + "AliquotaIVA"), enpavTaxed ? rateText : QString("0.00"));

        const QString withholding = Document + "DatiRitenuta/";
        if (legal) {
            // The withholding block must be complete for a legal client and absent for a private
            // one. Its rate is 20% of the taxable amount, whatever the IVA rate is.
            QCOMPARE(valueOf(f, withholding + "TipoRitenuta"), QString("RT01"));
            QCOMPARE(valueOf(f, withholding + "AliquotaRitenuta"), QString("20.00"));
            QCOMPARE(valueOf(f, withholding + "CausalePagamento"), QString("A"));
            QCOMPARE(cents(valueOf(f, withholding + "ImportoRitenuta")),
                     cents(stored.value("ritenuta_acconto")));
        } else {
            QVERIFY(valuesOf(f, withholding + "TipoRitenuta").isEmpty());
        }

        // The exchange system's sums, worked out here on the file's own figures.
        const QStringList rates = valuesOf(f, Summary + "AliquotaIVA");
        const QStringList bases = valuesOf(f, Summary + "ImponibileImporto");
        const QStringList taxes = valuesOf(f, Summary + "Imposta");
        // This size check also protects the indexing below: QCOMPARE leaves the function when it
        // fails, so at(1) is reached only with two summaries present.
        QCOMPARE(rates.size(), enpavTaxed ? 1 : 2);
        QCOMPARE(rates.first(), rateText);
        const qint64 fund = cents(valueOf(f, Fund + "ImportoContributoCassa"));
        const qint64 base = cents(bases.first());
        // The stated base may differ from the lines plus the ENPAV by at most 100 cents, one euro.
        // The next check is stricter: whatever the difference is, Arrotondamento must account for
        // it exactly.
        QVERIFY(std::llabs(base - (lineSum + (enpavTaxed ? fund : 0))) <= 100);
        const QStringList rounding = valuesOf(f, Summary + "Arrotondamento");
        // With lines of 80.37 and ENPAV of 1.61, for example, a stated base of 81.97 needs an
        // Arrotondamento of -0.01. When the element is absent, the base must equal the plain sum.
        QCOMPARE(base, lineSum + (enpavTaxed ? fund : 0) +
                           (rounding.isEmpty() ? 0 : cents(rounding.first())));
        QCOMPARE(cents(taxes.first()), cents(stored.value("iva_20")));
        // Both sides are in ten-thousandths of a cent, so 5000 is half a cent and the test stays
        // in whole numbers. A tax of 18.03 on 81.98 at 22% misses: 18,030,000 against 18,035,600.
        // On 81.97 it is 18,033,400, and the difference of 3,400 passes.
        QVERIFY2(std::llabs(cents(taxes.first()) * 10000 - base * rate * 100) <= 5000,
                 qPrintable(bases.first() + " x " + rateText + " != " + taxes.first()));
        if (!enpavTaxed) {
            // The invoice's own rate comes first and the 0% summary second. Natura explains why
            // there is no IVA, so it appears once, for the second summary alone.
            QCOMPARE(rates.at(1), QString("0.00"));
            QCOMPARE(cents(bases.at(1)), fund);
            QCOMPARE(taxes.at(1), QString("0.00"));
            QCOMPARE(valuesOf(f, Summary + "Natura"), QStringList{"N2.2"});
        }

        // The amount to pay is the total the paper prints (the fees' sum); the document's total
        // adds the withholding; the parts' difference from it is the document's rounding.
        const qint64 parts = cents(stored.value("totale_imponibile")) +
                             cents(stored.value("enpav_2")) + cents(stored.value("iva_20"));
        const qint64 printed = cents(stored.value("totale_complessivo"));
        // A private invoice counts as nothing withheld, whatever its column holds.
        const qint64 withheld = legal ? cents(stored.value("ritenuta_acconto")) : 0;
        // For 104.44 paid by a company, the document's total is 124.44: the 20 withheld is part of
        // the invoice although the client does not pay it to the studio.
        QCOMPARE(cents(valueOf(f, Document + "ImportoTotaleDocumento")), printed + withheld);
        const QStringList documentRounding = valuesOf(f, Document + "Arrotondamento");
        // For the 4920 row the parts make 4919.99, so the document must state 0.01. Without the
        // element the parts have to meet the total exactly.
        QCOMPARE(documentRounding.isEmpty() ? 0 : cents(documentRounding.first()),
                 printed + withheld - parts);
        // An upper limit on the rounding, so that a wrong split cannot hide behind a large
        // Arrotondamento.
        QVERIFY(std::llabs(printed + withheld - parts) <= 2);
        QCOMPARE(valueOf(f, Body + "DatiPagamento/CondizioniPagamento"), QString("TP02"));
        QCOMPARE(valueOf(f, Body + "DatiPagamento/DettaglioPagamento/ModalitaPagamento"), mode);
        QCOMPARE(cents(valueOf(f, Body + "DatiPagamento/DettaglioPagamento/ImportoPagamento")),
                 printed);

        // The file is recorded under its progressive in the database.
        QCOMPARE(TestDb::scalar("SELECT progressivo || ' ' || anno_riferimento || '/' || "
                                "numerofattura || ' ' || nome_file FROM FattureElettroniche")
                     .toString(),
                 "1 2026/1 IT" + StudioTaxCode + "_00001.xml");
    }

    // A code is written in capitals, and a PEC address appears only when there is no code, next to
    // the seven zeros.
    void recipientGoesIntoTheFile_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pec");
        QTest::addColumn<QString>("fileCode");
        QTest::addColumn<QStringList>("filePec");
        QTest::newRow("code") << "m5uxcr1"
                              << ""
                              << "M5UXCR1" << QStringList();
        QTest::newRow("PEC") << ""
                             << "canile@pec.it"
                             << "0000000" << QStringList{"canile@pec.it"};
        QTest::newRow("code wins over PEC") << "M5UXCR1"
                                            << "canile@pec.it"
                                            << "M5UXCR1" << QStringList();
    }
    void recipientGoesIntoTheFile()
    {
        QFETCH(QString, code);
        QFETCH(QString, pec);
        const qint64 client = addClient(company());
        addInvoice(client, true, 22, "10/11/26", {"104.44"});
        {
            const Connection db;
            // An empty text means the recipient is acceptable; otherwise it is the message for the
            // user.
            QVERIFY(ElectronicInvoice::recipientProblem({code, pec}).isEmpty());
            QVERIFY(ElectronicInvoice::keepRecipient(db, client, {code, pec}));
            // Kept once per client: a second keep replaces the first.
            QVERIFY(ElectronicInvoice::keepRecipient(db, client, {code, pec}));
        }
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM DestinatariFatturaElettronica").toInt(), 1);
        const ElectronicInvoice::Outcome outcome = ElectronicInvoice::generate(1, 2026);
        QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join('\n')));
        const auto f = readBack(outcome.path);
        // QTEST compares with the named column of the current row, so the expected values need no
        // QFETCH.
        QTEST(valueOf(f, "FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario"),
              "fileCode");
        QTEST(valuesOf(f, "FatturaElettronicaHeader/DatiTrasmissione/PECDestinatario"), "filePec");
    }

    void badRecipientsAreNamed()
    {
        // Five characters are too few for a code, and the address in the next check lacks its @.
        // Only the start of each message is compared, so the explanation after it may change.
        QVERIFY(ElectronicInvoice::recipientProblem({"ABC12", ""})
                    .startsWith("Codice Destinatario non valido"));
        QVERIFY(ElectronicInvoice::recipientProblem({"", "canile.pec.it"})
                    .startsWith("Indirizzo PEC non valido"));
        // Having neither is allowed: the recipient is optional, and the file then carries the
        // seven zeros.
        QVERIFY(ElectronicInvoice::recipientProblem({"", ""}).isEmpty());
    }

    void everyFileHasItsOwnName()
    {
        const qint64 client = addClient(company());
        addInvoice(client, true, 22, "10/11/26", {"104.44"});
        addInvoice(client, true, 22, "11/11/26", {"208.88"});
        const QString folder = m_folder->filePath("uscita");
        // This first call also creates the folder, which the stray file below needs in order to be
        // opened for writing.
        QCOMPARE(QFileInfo(ElectronicInvoice::generate(1, 2026, folder).path).fileName(),
                 "IT" + StudioTaxCode + "_00001.xml");
        // A file already there keeps its name: the progressive moves past it.
        QVERIFY(QDir(folder).exists());
        // An empty file is enough, since only its name stands in the way.
        QFile stray(folder + "/IT" + StudioTaxCode + "_00002.xml");
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        QCOMPARE(QFileInfo(ElectronicInvoice::generate(2, 2026, folder).path).fileName(),
                 "IT" + StudioTaxCode + "_00003.xml");
        // The database records the progressives actually used, so it shows the gap at 2 and the
        // next file would follow 3.
        QCOMPARE(progressives(), (QList<int>{1, 3}));
    }

    // Each desk keeps its own settings file; the progressive is the database's, shared by all.
    void desksShareOneProgressive()
    {
        // Three invoices for three calls that switch between two settings files.
        const qint64 client = addClient(company());
        addInvoice(client, true, 22, "10/11/26", {"104.44"});
        addInvoice(client, true, 22, "11/11/26", {"208.88"});
        addInvoice(client, true, 22, "12/11/26", {"208.88"});
        QCOMPARE(QFileInfo(ElectronicInvoice::generate(1, 2026).path).fileName(),
                 "IT" + StudioTaxCode + "_00001.xml");
        // The second desk writes into its own folder, with its own settings file.
        Settings::useFile(m_folder->filePath(QStringLiteral("altra-scrivania.ini")));
        QVERIFY(Studio::save(validStudio()));
        // The folder "uscita" holds no earlier file, so nothing on disk could push the number to
        // 2; it can only come from the database.
        QCOMPARE(QFileInfo(ElectronicInvoice::generate(2, 2026, "uscita").path).fileName(),
                 "IT" + StudioTaxCode + "_00002.xml");
        Settings::useFile(m_folder->filePath(QStringLiteral("impostazioni.ini")));
        // Back on the first desk, whose folder contains just 00001, the next number must still be
        // 3.
        QCOMPARE(QFileInfo(ElectronicInvoice::generate(3, 2026).path).fileName(),
                 "IT" + StudioTaxCode + "_00003.xml");
        QCOMPARE(progressives(), (QList<int>{1, 2, 3}));
    }

    // A progressive kept in the settings file before the database kept them is taken over once
    // when it is larger; afterwards the database leads.
    void settingsProgressiveIsTakenOver()
    {
        StudioData studio = validStudio();
        // Larger than anything in the still empty database, so the first file takes 41 and the
        // second, now following the database, takes 42.
        studio.nextProgressive = 41;
        QVERIFY(Studio::save(studio));
        const qint64 client = addClient(company());
        addInvoice(client, true, 22, "10/11/26", {"104.44"});
        addInvoice(client, true, 22, "11/11/26", {"208.88"});
        QCOMPARE(QFileInfo(ElectronicInvoice::generate(1, 2026).path).fileName(),
                 "IT" + StudioTaxCode + "_00041.xml");
        QCOMPARE(QFileInfo(ElectronicInvoice::generate(2, 2026).path).fileName(),
                 "IT" + StudioTaxCode + "_00042.xml");
        const Connection db;
        QCOMPARE(ElectronicInvoice::nextProgressive(db), 43);
    }

    // The year is added when the date falls outside the invoice's own numbering year, in either
    // direction. Number 1 of 2025 and number 1 of 2026, both dated 31/12/25, would otherwise read
    // the same.
    void numberCarriesItsYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("numero");
        QTest::newRow("dated in its year") << 2026 << qint64(7) << "05/03/26"
                                           << "7";
        QTest::newRow("1 of 2025, 31/12/25") << 2025 << qint64(1) << "31/12/25"
                                             << "1";
        QTest::newRow("1 of 2026, 31/12/25") << 2026 << qint64(1) << "31/12/25"
                                             << "1/2026";
        QTest::newRow("four-digit year") << 2026 << qint64(12) << "02/01/2026"
                                         << "12";
        QTest::newRow("date of the next year") << 2026 << qint64(3) << "01/01/27"
                                               << "3/2026";
    }
    void numberCarriesItsYear()
    {
        QFETCH(int, year);
        QFETCH(qint64, number);
        QFETCH(QString, date);
        // numberText needs only these three fields, so nothing is stored in the database.
        Invoice invoice;
        invoice.year = year;
        invoice.number = number;
        invoice.date = date;
        QTEST(ElectronicInvoice::numberText(invoice), "numero");
    }

    // A person without a partita IVA never has an electronic invoice, whatever the screen; a
    // company invoiced with the withholding may have its codice fiscale alone.
    void personWithoutVatNumberIsRefused_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("person, private screen") << false << "Fisica"
                                                << "Mario" << true;
        QTest::newRow("person, legal screen") << true << "Fisica"
                                              << "Mario" << true;
        QTest::newRow("company, private screen") << false << "Giuridica"
                                                 << "" << true;
        QTest::newRow("company, legal screen") << true << "Giuridica"
                                               << "" << false;
    }
    void personWithoutVatNumberIsRefused()
    {
        QFETCH(bool, legal);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        ClientRow row = kind == "Fisica" ? ClientRow() : company();
        row.vatNumber.clear();
        // company() has the same eleven digits as VAT number and codice fiscale. The code gets its
        // own valid number here, so the row is about a company known by its codice fiscale alone.
        if (kind == "Giuridica")
            row.taxCode = QStringLiteral("97654321005");
        row.name = name;
        const qint64 client = addClient(row);
        // Both sums come from a taxable amount of 100, with the withholding and without it.
        addInvoice(client, legal, 22, "10/11/26", {legal ? "104.44" : "124.44"});
        const ElectronicInvoice::Outcome outcome = ElectronicInvoice::generate(1, 2026);
        QCOMPARE(outcome.path.isEmpty(), refused);
        // Checks the reason as well as the refusal: the message must be there exactly when no file
        // was written. Joining the list first makes this a search within the texts.
        QCOMPARE(outcome.problems.join('\n').contains("senza Partita IVA"), refused);
    }

    // The "change" column is a small language that refusals() splits at blanks: "number N" asks
    // for another invoice, "studio" empties the studio's VAT number, "client deleted" empties the
    // table, and "client" or "invoice" followed by a column and a value becomes an UPDATE.
    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such invoice") << "number 2"
                                         << "Nessuna fattura numero 2 dell'anno 2026";
        QTest::newRow("private person without VAT number")
            << "client partita_iva ''"
            << "La fattura 1/2026 è di una persona fisica senza Partita IVA (cliente D'Angelo "
               "Mario (codice 1)): non va al Sistema di Interscambio, i suoi dati vanno al "
               "Sistema Tessera Sanitaria. Resta la fattura su carta.";
        QTest::newRow("cancelled invoice")
            << "invoice stato_fattura 'Annullata'"
            << "La fattura 1/2026 è annullata: non si emette la fattura elettronica di una "
               "fattura annullata";
        // The text after the column name is pasted as SQL after "SET data_fattura =", so it can go
        // on with a comma and set a second column in the same statement.
        QTest::newRow("20% after September 2013")
            << "invoice data_fattura '01/10/13', aliquota_iva = 20"
            << "La fattura 1/2026 è calcolata con l'IVA al 20%, ma è del 01/10/2013, quando "
               "l'IVA era al 22%: la fattura elettronica non si può emettere";
        QTest::newRow("20% on the first day at 21%")
            << "invoice data_fattura '17/09/11', aliquota_iva = 20"
            << "La fattura 1/2026 è calcolata con l'IVA al 20%, ma è del 17/09/2011, quando "
               "l'IVA era al 21%: la fattura elettronica non si può emettere";
        // Together with the rows around it this pins the limits: 30/09/13 still belongs to 21%,
        // while 01/10/13 is already at 22%.
        QTest::newRow("20% on the last day at 21%")
            << "invoice data_fattura '30/09/13', aliquota_iva = 20"
            << "La fattura 1/2026 è calcolata con l'IVA al 20%, ma è del 30/09/2013, quando "
               "l'IVA era al 21%: la fattura elettronica non si può emettere";
        QTest::newRow("22% in 2012")
            << "invoice data_fattura '15/03/12'"
            << "La fattura 1/2026 è calcolata con l'IVA al 22%, ma è del 15/03/2012, quando "
               "l'IVA era al 21%: la fattura elettronica non si può emettere";
        QTest::newRow("22% on the last day at 20%")
            << "invoice data_fattura '16/09/11'"
            << "La fattura 1/2026 è calcolata con l'IVA al 22%, ma è del 16/09/2011, quando "
               "l'IVA era al 20%: la fattura elettronica non si può emettere";
        // A row with no stored rate is taken as 20%, so with a date in 2026 it is refused like a
        // wrong rate.
        QTest::newRow("old row without a rate, dated 2026")
            << "invoice aliquota_iva NULL"
            << "La fattura 1/2026 è calcolata con l'IVA al 20%, ma è del 15/03/2026, quando "
               "l'IVA era al 22%: la fattura elettronica non si può emettere";
        QTest::newRow("date that cannot be read")
            << "invoice data_fattura '15-03-26'"
            << "La fattura 1/2026 ha una data che non si legge (\"15-03-26\"): serve una data "
               "come 15/03/26";
        // Shaped like a date but not in the calendar, and refused with the same words as one that
        // cannot be read.
        QTest::newRow("31 February")
            << "invoice data_fattura '31/02/26'"
            << "La fattura 1/2026 ha una data che non si legge (\"31/02/26\"): serve una data "
               "come 15/03/26";
        QTest::newRow("studio data missing")
            << "studio"
            << "Dati fiscali dello studio (menu Fatture): Inserire la Partita IVA dello studio";
        QTest::newRow("client CAP")
            << "client cap '0018'"
            << "Il CAP del cliente D'Angelo Mario (codice 1) non è valido (\"0018\"): sono 5 "
               "cifre, per esempio 00185";
        QTest::newRow("client CAP missing") << "client cap ''"
                                            << "Manca il CAP del cliente D'Angelo Mario (codice 1)";
        QTest::newRow("client province")
            << "client provincia 'Roma'"
            << "La Provincia del cliente D'Angelo Mario (codice 1) non è valida (\"Roma\"): è la "
               "sigla di 2 lettere, per esempio RM";
        QTest::newRow("client VAT number")
            << "client partita_iva '12345678901'"
            << "La Partita IVA del cliente D'Angelo Mario (codice 1) non è valida "
               "(\"12345678901\"): sono 11 cifre e l'ultima è la cifra di controllo";
        // The message quotes the stored value, so the user can find the wrong character.
        QTest::newRow("client tax code")
            << "client codice_fiscale 'RSSMRA85T10A562X'"
            << "Il Codice Fiscale del cliente D'Angelo Mario (codice 1) non è valido "
               "(\"RSSMRA85T10A562X\"): sono 16 lettere e cifre con il carattere di controllo, "
               "oppure 11 cifre";
        QTest::newRow("client address missing")
            << "client indirizzo ''"
            << "Manca l'Indirizzo del cliente D'Angelo Mario (codice 1)";
        QTest::newRow("client gone")
            << "client deleted"
            << "La fattura 1/2026 è intestata al cliente con codice 1, che non è in anagrafica";
        // The type must be one of the three that have a payment code; there is no fallback for
        // others.
        QTest::newRow("unknown payment")
            << "invoice Tipo_Pagamento 'Bonifico'"
            << "La fattura 1/2026 ha un tipo di pagamento sconosciuto (\"Bonifico\"): sono "
               "ammessi Contanti, Pos e Assegno";
    }
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const qint64 client = addClient(ClientRow());
        // The starting point is an invoice that would be issued: 22% on 15/03/26 and a person with
        // a VAT number. The one change applied below is therefore the cause of the refusal.
        addInvoice(client, false, 22, "15/03/26", {"124.44"});
        qint64 number = 1;
        const QStringList words = change.split(' ');
        if (words.first() == "number") {
            number = words.at(1).toLongLong();
        } else if (words.first() == "studio") {
            StudioData studio = validStudio();
            studio.vatNumber.clear();
            QVERIFY(Studio::save(studio));
        } else if (change == "client deleted") {
            TestDb::exec("DELETE FROM Anagrafica");
        } else {
            const QString table = words.first() == "client" ? "Anagrafica" : "Fatture";
            // mid(2) puts the value back together, blanks included. It goes in unquoted, so the
            // rows write their own quotes or NULL.
            TestDb::exec(
                QString("UPDATE %1 SET %2 = %3").arg(table, words.at(1), words.mid(2).join(' ')));
        }
        const ElectronicInvoice::Outcome outcome = ElectronicInvoice::generate(number, 2026);
        QCOMPARE(outcome.path, QString());
        // On a QStringList, contains looks for an equal entry, not for part of one, so the whole
        // message must match word for word.
        QVERIFY2(outcome.problems.contains(message), qPrintable(outcome.problems.join('\n')));
        // Listing a folder that does not exist also gives an empty list, so this holds whether the
        // folder was never made or was left empty.
        QVERIFY(QDir("fatture-elettroniche").entryList(QDir::Files).isEmpty());
        // A refusal must not use up a progressive, or the next file would leave a gap.
        QCOMPARE(progressives(), QList<int>());
    }

    void aFileThatFailsTheSumsIsDeleted()
    {
        const qint64 client = addClient(company());
        addInvoice(client, true, 22, "10/11/26", {"104.44"});
        // A figure changed by hand since the invoice was issued.
        TestDb::exec("UPDATE Fatture SET iva_20 = 30");
        const ElectronicInvoice::Outcome outcome = ElectronicInvoice::generate(1, 2026);
        QCOMPARE(outcome.path, QString());
        QVERIFY2(outcome.problems.contains("Imposta dell'aliquota 22.00%: 30.00 dichiarati, ma "
                                           "102.00 x 22.00% fa un'altra cifra"),
                 qPrintable(outcome.problems.join('\n')));
        QVERIFY(QDir("fatture-elettroniche").entryList(QDir::Files).isEmpty());
        QCOMPARE(progressives(), QList<int>());
    }

    // The steps are called one by one here because generate refuses a bad CAP before the schema is
    // consulted. The value is changed in the loaded Subject, after find, so it goes straight into
    // the document.
    void schemaFaultsAreNamedInWords()
    {
        const qint64 client = addClient(company());
        addInvoice(client, true, 22, "10/11/26", {"104.44"});
        const Connection db;
        std::optional<ElectronicInvoice::Subject> subject = ElectronicInvoice::find(db, 1, 2026);
        // The client is optional within the Subject, since an invoice may name one no longer on
        // file, so both are checked before use.
        QVERIFY(subject && subject->client);
        // Five characters as the schema wants, but not digits. The sums do not depend on it, which
        // is why sumProblems must stay silent.
        subject->client->postCode = "ABCDE";
        const QByteArray document = ElectronicInvoice::document(*subject, validStudio(), "00001");
        QVERIFY(ElectronicInvoice::sumProblems(document).isEmpty());
        const QStringList problems = ElectronicInvoice::schemaProblems(document);
        QVERIFY(!problems.isEmpty());
        QVERIFY2(problems.first().startsWith(
                     "Fattura elettronica non valida: il CAP del cliente non è accettato"),
                 qPrintable(problems.join('\n')));
    }

    // An amount beyond the schema's 11 digits, stored before the entry screens refused it: each
    // fault is said in Italian, the schema's own words after.
    void amountsTooLargeAreNamedInWords()
    {
        const qint64 client = addClient(company());
        // Divided by 1.0444 this leaves a taxable amount of about 957,487,552,662, twelve digits
        // before the decimal point and one more than the schema takes.
        addInvoice(client, true, 22, "10/11/26", {"1000000000000"});
        const Connection db;
        const std::optional<ElectronicInvoice::Subject> subject =
            ElectronicInvoice::find(db, 1, 2026);
        QVERIFY(subject);
        const QStringList problems = ElectronicInvoice::schemaProblems(
            ElectronicInvoice::document(*subject, validStudio(), "00001"));
        QVERIFY(!problems.isEmpty());
        // The loop makes sure no fault slips through with the schema's words alone; the check
        // after it makes sure the line's amount is among those named.
        for (const QString &problem : problems)
            QVERIFY2(problem.startsWith("Fattura elettronica non valida: l'importo ") &&
                         problem.contains("(troppo grande o scritto male) non è accettato (riga "),
                     qPrintable(problem));
        QVERIFY2(problems.join('\n').contains("PrezzoTotale"), qPrintable(problems.join('\n')));
    }

    // Expected days are worked out as of 13 December 2026, the day set in init. Two digits up to
    // 26 fall in this century and 97 in the last. A null QDate means the text is refused.
    void invoiceDays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("short form") << "15/03/10" << QDate(2010, 3, 15);
        QTest::newRow("this year") << "13/12/26" << QDate(2026, 12, 13);
        QTest::newRow("two digits after this year: last century")
            << "01/01/97" << QDate(1997, 1, 1);
        QTest::newRow("four-digit year") << "5/3/2013" << QDate(2013, 3, 5);
        QTest::newRow("blanks around") << " 30/09/13 " << QDate(2013, 9, 30);
        QTest::newRow("no such day") << "30/02/24" << QDate();
        QTest::newRow("dashes") << "15-03-26" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void invoiceDays()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        // invoiceDay returns no value for a text it refuses; turning that into a null QDate lets
        // one comparison serve both outcomes.
        QCOMPARE(ElectronicInvoice::invoiceDay(text).value_or(QDate()), day);
    }

    void linesAddUpToTheTaxableAmount()
    {
        // Three equal fees of 33,33 share a taxable amount of 80,35: the odd cents go to the
        // first shares with the largest remainders, and nothing is lost.
        Invoice invoice;
        invoice.visit = 33.33;
        invoice.vaccines = 33.33;
        invoice.surgery = 33.33;
        // A fee of 0.0 is treated like the two never set, so three lines are expected, not four.
        invoice.laboratory = 0.0;
        invoice.taxable = 80.35;
        const QList<ElectronicInvoice::Line> lines = ElectronicInvoice::lines(invoice);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).netCents + lines.at(1).netCents + lines.at(2).netCents, 8035);
        // Each share is 8035 / 3 = 2678.33 cents. Cut to whole cents they make 8034, and with
        // equal remainders the missing cent goes to the first line.
        QCOMPARE(lines.at(0).netCents, 2679);
        QCOMPARE(lines.at(1).netCents, 2678);
        QCOMPARE(lines.at(2).netCents, 2678);
    }

    // A flat-rate invoice: RF19, every amount N2.2, no withholding, the stamp duty declared and,
    // when the client pays it, billed on a line of its own.
    void flatRateFile_data()
    {
        QTest::addColumn<bool>("charged");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("stamp");
        QTest::newRow("1020, stamp charged") << true << "1020"
                                             << "1022.00" << true;
        QTest::newRow("1020, stamp borne") << false << "1020"
                                           << "1020.00" << true;
        QTest::newRow("77,47: no stamp") << true << "77.47"
                                         << "77.47" << false;
    }
    void flatRateFile()
    {
        QFETCH(bool, charged);
        QFETCH(QString, fee);
        QFETCH(QString, total);
        QFETCH(bool, stamp);
        StudioData studio = validStudio();
        studio.regime = Studio::FlatRateRegime;
        // Passed to FlatRate::amounts as well, so the studio's setting and the stored invoice
        // agree.
        studio.stampCharged = charged;
        QVERIFY(Studio::save(studio));
        const qint64 client = addClient(company());
        Invoice invoice;
        invoice.year = 2026;
        invoice.visit = 0;
        invoice.vaccines = 0;
        invoice.surgery = fee.toDouble();
        const Amounts amounts = FlatRate::amounts(fee.toDouble(), true, charged);
        invoice.taxable = amounts.taxable;
        invoice.enpav = amounts.enpav;
        invoice.vat = amounts.vat;
        invoice.withholding = amounts.withholding;
        invoice.invoiceTotal = amounts.invoiceTotal;
        invoice.total = amounts.total;
        // The stored rate stays at 22 although no IVA is charged. The file must still show 0.00 on
        // its lines, fund and summary, so the regime has to decide and not this field.
        invoice.vatRate = 22;
        // The regime and the stamp are kept with the invoice as it was computed, next to its
        // amounts.
        invoice.regime = amounts.regime;
        invoice.stamp = amounts.stamp;
        invoice.stampCharged = amounts.stampCharged;
        invoice.date = "02/03/26";
        invoice.clientCode = QString::number(client);
        invoice.paymentType = "Pos";
        {
            const Connection db;
            QCOMPARE(Invoices::store(db, invoice), 1);
        }
        const ElectronicInvoice::Outcome outcome = ElectronicInvoice::generate(1, 2026);
        QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join('\n')));
        // Must run on the file as written, before the checks that take its structure for granted.
        QVERIFY(xmllintAccepts(outcome.path));
        const auto f = readBack(outcome.path);
        QCOMPARE(valueOf(f, "FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/"
                            "RegimeFiscale"),
                 QString("RF19"));
        QCOMPARE(valueOf(f, Document + "TipoDocumento"), QString("TD01"));
        QVERIFY(valuesOf(f, Document + "DatiRitenuta/ImportoRitenuta").isEmpty());
        QVERIFY(valuesOf(f, Lines + "Ritenuta").isEmpty());
        QCOMPARE(valuesOf(f, Document + "DatiBollo/BolloVirtuale"),
                 stamp ? QStringList("SI") : QStringList());
        QCOMPARE(valuesOf(f, Document + "DatiBollo/ImportoBollo"),
                 stamp ? QStringList("2.00") : QStringList());
        QCOMPARE(valueOf(f, Fund + "AliquotaIVA"), QString("0.00"));
        QCOMPARE(valueOf(f, Fund + "Natura"), QString("N2.2"));
        // The client's share of the stamp is a line of its own, after the fees, and exists only
        // when the stamp is both due and charged.
        const int lineCount = charged && stamp ? 2 : 1;
        QCOMPARE(valuesOf(f, Lines + "Natura"), QStringList(lineCount, "N2.2"));
        QCOMPARE(valuesOf(f, Lines + "AliquotaIVA"), QStringList(lineCount, "0.00"));
        if (charged && stamp)
            QCOMPARE(valuesOf(f, Lines + "Descrizione").last(),
                     QString("Rimborso imposta di bollo"));
        // valueOf insists on a single summary: fee, ENPAV and stamp share the same 0% rate and the
        // same Natura.
        QCOMPARE(valueOf(f, Summary + "Natura"), QString("N2.2"));
        QCOMPARE(valueOf(f, Summary + "Imposta"), QString("0.00"));
        // With no IVA the base is already the whole amount, 1000 + 20 + 2 = 1022 in the first row,
        // so base, document total and payment are the same figure.
        QCOMPARE(valueOf(f, Summary + "ImponibileImporto"), total);
        QCOMPARE(valueOf(f, Document + "ImportoTotaleDocumento"), total);
        QCOMPARE(valueOf(f, Body + "DatiPagamento/DettaglioPagamento/ImportoPagamento"), total);
        // Causale may occur several times, so the wording is looked for among the values instead
        // of being expected alone.
        QVERIFY(valuesOf(f, Document + "Causale").contains(FlatRate::NoVatWording));
    }

    // A business client's credit note: TD04 naming the invoice, positive amounts, as the
    // invoice was computed.
    void creditNoteFile()
    {
        StudioData studio = validStudio();
        studio.regime = Studio::FlatRateRegime;
        studio.stampCharged = true;
        QVERIFY(Studio::save(studio));
        const qint64 client = addClient(company());
        Invoice invoice;
        invoice.year = 2026;
        invoice.visit = 0;
        invoice.vaccines = 0;
        invoice.surgery = 1020;
        const Amounts amounts = FlatRate::amounts(1020, true, true);
        invoice.taxable = amounts.taxable;
        invoice.enpav = amounts.enpav;
        invoice.vat = amounts.vat;
        invoice.withholding = amounts.withholding;
        invoice.invoiceTotal = amounts.invoiceTotal;
        invoice.total = amounts.total;
        invoice.regime = amounts.regime;
        invoice.stamp = amounts.stamp;
        invoice.stampCharged = amounts.stampCharged;
        invoice.date = "02/03/26";
        invoice.clientCode = QString::number(client);
        invoice.paymentType = "Pos";
        {
            const Connection db;
            QCOMPARE(Invoices::store(db, invoice), 1);
            // The arguments are the note's year, then the number and year of the invoice it
            // credits, then six amounts with surgery in third place. Crediting the full 1020 makes
            // this a complete reversal.
            const CreditNotes::Stored stored = CreditNotes::store(
                db, 2026, 1, 2026, {0, 0, 1020, 0, 0, 0}, "20/03/26", "Storno totale");
            QCOMPARE(stored.number, 1);
        }
        const QString folder = m_folder->filePath("note");
        // The first argument is the program's own name, as in argv. run returns an optional, and
        // -1 stands for no value, so that it cannot be mistaken for success, which is 0.
        QCOMPARE(CommandLine::run({"zampalog", "--nota-di-credito", "1/2026", folder}).value_or(-1),
                 0);
        // The invoice itself was never written to a file here, so the note takes the first
        // progressive.
        const QString path = folder + "/IT" + StudioTaxCode + "_00001.xml";
        QVERIFY(xmllintAccepts(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The sum check is run again on the bytes read from disk, with the same function the
        // invoice files go through.
        QCOMPARE(ElectronicInvoice::sumProblems(text), QStringList());
        const auto f = readBack(path);
        QCOMPARE(valueOf(f, Document + "TipoDocumento"), QString("TD04"));
        QCOMPARE(valueOf(f, Document + "Data"), QString("2026-03-20"));
        QCOMPARE(valueOf(f, Document + "Numero"), QString("1"));
        // Refers to the invoice as its own file would number it: dated in its numbering year, it
        // is plain 1, without the year.
        QCOMPARE(valueOf(f, Body + "DatiGenerali/DatiFattureCollegate/IdDocumento"), QString("1"));
        QCOMPARE(valueOf(f, Body + "DatiGenerali/DatiFattureCollegate/Data"),
                 QString("2026-03-02"));
        QCOMPARE(valueOf(f, Document + "ImportoTotaleDocumento"), QString("1022.00"));
        QCOMPARE(valueOf(f, Fund + "ImportoContributoCassa"), QString("20.00"));
        QCOMPARE(valueOf(f, Document + "DatiBollo/ImportoBollo"), QString("2.00"));
        // The fee and the stamp duty given back, as positive amounts: TD04 alone says that the
        // document is a credit.
        QCOMPARE(valuesOf(f, Lines + "PrezzoTotale"), QStringList({"1000.00", "2.00"}));
        QCOMPARE(valueOf(f, Summary + "ImponibileImporto"), QString("1022.00"));
        // A note that does not exist, and the wrong arguments.
        QCOMPARE(CommandLine::run({"zampalog", "--nota-di-credito", "5/2026"}).value_or(-1), 1);
        QCOMPARE(CommandLine::run({"zampalog", "--nota-di-credito", "uno"}).value_or(-1), 2);
    }

    // A note is filed at its invoice's own rate whatever its own day, names the invoice by the
    // Numero of the invoice's file, and gives back the stamp duty the client paid once, with
    // the note that completes the credit.
    void creditNoteFollowsItsInvoice_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("invoiceYear");
        QTest::addColumn<QString>("invoiceDate");
        QTest::addColumn<QList<double>>("parts"); // the surgery credited by each note
        QTest::addColumn<QString>("linked");      // IdDocumento
        QTest::addColumn<QStringList>("totals");  // each note's ImportoTotaleDocumento
        QTest::addColumn<QList<bool>>("refunds"); // each note carries the stamp duty's line
        // A private 100 at 21%. The note is dated 2027, when the rate is 22%, and must still be
        // filed at 21%.
        QTest::newRow("21% of 2012, credited in 2027")
            << false << 21 << 2012 << "15/06/12" << QList<double>{100} << "1"
            << QStringList{"100.00"} << QList<bool>{false};
        QTest::newRow("dated 31/12/26, numbered in 2027")
            << false << 22 << 2027 << "31/12/26" << QList<double>{100} << "1/2027"
            << QStringList{"100.00"} << QList<bool>{false};
        // 204 is 200 plus 2% ENPAV, so each half is 100 + 2 = 102. The stamp's 2.00 comes back
        // only with the second note, which completes the credit and reaches 104.
        QTest::newRow("flat rate, two halves")
            << true << 22 << 2026 << "02/03/26" << QList<double>{102, 102} << "1"
            << QStringList{"102.00", "104.00"} << QList<bool>{false, true};
        QTest::newRow("flat rate, whole") << true << 22 << 2026 << "02/03/26" << QList<double>{204}
                                          << "1" << QStringList{"206.00"} << QList<bool>{true};
    }
    void creditNoteFollowsItsInvoice()
    {
        QFETCH(bool, flat);
        QFETCH(int, rate);
        QFETCH(int, invoiceYear);
        QFETCH(QString, invoiceDate);
        QFETCH(QList<double>, parts);
        QFETCH(QString, linked);
        QFETCH(QStringList, totals);
        QFETCH(QList<bool>, refunds);
        // Replaces the day from init for this test. Seen from 2026, the "27" in the note's date
        // would count as last century, by the rule invoiceDays checks. Being local, it ends before
        // cleanup resets m_day.
        const FixedDay day(QDate(2027, 1, 3));
        const qint64 client = addClient(company());
        double sum = 0;
        for (double part : parts)
            sum += part;
        Invoice invoice;
        invoice.year = invoiceYear;
        invoice.visit = 0;
        invoice.vaccines = 0;
        invoice.surgery = sum;
        const Amounts amounts =
            flat ? FlatRate::amounts(sum, false, true) : Invoices::privatePerson(sum, rate);
        invoice.taxable = amounts.taxable;
        invoice.enpav = amounts.enpav;
        invoice.vat = amounts.vat;
        invoice.total = amounts.total;
        invoice.vatRate = rate;
        invoice.regime = amounts.regime;
        invoice.stamp = amounts.stamp;
        invoice.stampCharged = amounts.stampCharged;
        invoice.date = invoiceDate;
        invoice.clientCode = QString::number(client);
        invoice.paymentType = "Pos";
        const QString folder = m_folder->filePath("note");
        const Connection db;
        QCOMPARE(Invoices::store(db, invoice), 1);
        // Each note is stored and written before the next, so the store can see what has already
        // been credited. Both number and progressive then run from 1 in this order.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const CreditNotes::Stored stored = CreditNotes::store(
                db, 2027, 1, invoiceYear, {0, 0, parts[i], 0, 0, 0}, "03/01/27", "Storno");
            // On refusal the reason travels in the result, so the failure message can show it.
            QVERIFY2(stored.number == i + 1, qPrintable(stored.refusal));
            const ElectronicInvoice::Outcome outcome =
                CreditNoteFile::generate(i + 1, 2027, folder);
            QVERIFY2(!outcome.path.isEmpty(), qPrintable(outcome.problems.join('\n')));
            QVERIFY(xmllintAccepts(outcome.path));
            const auto f = readBack(outcome.path);
            QCOMPARE(valueOf(f, Document + "TipoDocumento"), QString("TD04"));
            QCOMPARE(valueOf(f, Document + "Data"), QString("2027-01-03"));
            QCOMPARE(valueOf(f, Body + "DatiGenerali/DatiFattureCollegate/IdDocumento"), linked);
            QCOMPARE(valueOf(f, Document + "ImportoTotaleDocumento"), totals[i]);
            QCOMPARE(valueOf(f, Summary + "AliquotaIVA"),
                     flat ? QString("0.00") : QString::number(rate) + ".00");
            QCOMPARE(valuesOf(f, Lines + "Descrizione").contains("Rimborso imposta di bollo"),
                     refunds[i]);
        }
        // The invoice's own file says the Numero its notes name.
        const ElectronicInvoice::Outcome own = ElectronicInvoice::generate(1, invoiceYear, folder);
        QVERIFY2(!own.path.isEmpty(), qPrintable(own.problems.join('\n')));
        QCOMPARE(valueOf(readBack(own.path), Document + "Numero"), linked);
        // The register tells the notes from the invoice that shares a number with the first.
        QStringList registered;
        // Number 1 can occur twice here, as the first note and as the invoice, so the document
        // type is read along with year and number.
        for (const QVariantMap &row :
             TestDb::rows("SELECT anno_riferimento, numerofattura, tipo_documento FROM "
                          "FattureElettroniche ORDER BY progressivo"))
            registered << QString("%1/%2 %3")
                              .arg(row.value("anno_riferimento").toString(),
                                   row.value("numerofattura").toString(),
                                   row.value("tipo_documento").toString());
        QStringList expected;
        for (qsizetype i = 0; i < parts.size(); ++i)
            expected << QString("2027/%1 TD04").arg(i + 1);
        expected << QString("%1/1 TD01").arg(invoiceYear);
        QCOMPARE(registered, expected);
    }

    // The check made on every file written: the summaries must state what the lines and the
    // ENPAV add up to at each rate, and every rate must have its summary.
    void sumProblemsNameEachMismatch_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected");
        const QString line = "<DettaglioLinee><PrezzoTotale>%1</PrezzoTotale>"
                             "<AliquotaIVA>%2</AliquotaIVA></DettaglioLinee>";
        const QString fund = "<DatiCassaPrevidenziale><ImportoContributoCassa>%1"
                             "</ImportoContributoCassa><AliquotaIVA>%2</AliquotaIVA>"
                             "</DatiCassaPrevidenziale>";
        const QString summary = "<DatiRiepilogo><AliquotaIVA>%1</AliquotaIVA><ImponibileImporto>"
                                "%2</ImponibileImporto><Imposta>%3</Imposta></DatiRiepilogo>";
        const QString lines = line.arg("100.00", "22.00");
        QTest::newRow("agreeing") << lines + summary.arg("22.00", "100.00", "22.00")
                                  << QStringList();
        // 100 of lines plus 2 of ENPAV make a base of 102, and 22% of that is 22.44.
        QTest::newRow("ENPAV counted")
            << lines + fund.arg("2.00", "22.00") + summary.arg("22.00", "102.00", "22.44")
            << QStringList();
        // The tax of 33.00 is right for the stated 150, so only the base is reported. Each row
        // keeps the rest consistent in this way, to draw its own message.
        QTest::newRow("taxable not the lines' sum")
            << lines + summary.arg("22.00", "150.00", "33.00")
            << QStringList{"Imponibile dell'aliquota 22.00%: 150.00 dichiarati, ma righe e "
                           "contributo ENPAV fanno 100.00"};
        QTest::newRow("tax not the rate's")
            << lines + summary.arg("22.00", "100.00", "20.00")
            << QStringList{"Imposta dell'aliquota 22.00%: 20.00 dichiarati, ma 100.00 x 22.00% "
                           "fa un'altra cifra"};
        QTest::newRow("a rate without summary")
            << lines + line.arg("5.00", "10.00") + summary.arg("22.00", "100.00", "22.00")
            << QStringList{"Manca il riepilogo dell'aliquota 10.00%"};
        // Two messages in a fixed order: first the rate without its summary, then the absence of
        // summaries as a whole.
        QTest::newRow("no summary at all") << lines
                                           << QStringList{"Manca il riepilogo dell'aliquota 22.00%",
                                                          "Manca il riepilogo per aliquota IVA"};
        // The tag is never closed, so the document cannot be parsed. One message is expected and
        // none about sums, since half-read figures prove nothing.
        QTest::newRow("unreadable")
            << lines + "<DatiRiepilogo>" << QStringList{"Il file non si rilegge: "};
    }
    void sumProblemsNameEachMismatch()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        // The ENPAV block lands inside DatiBeniServizi here, unlike its place in a real file, and
        // the namespace is made up. The check therefore has to go by element names, not by full
        // paths or the namespace.
        const QString document = "<p:FatturaElettronica xmlns:p=\"urn:prova\">"
                                 "<FatturaElettronicaBody><DatiBeniServizi>" +
                                 body +
                                 "</DatiBeniServizi></FatturaElettronicaBody>"
                                 "</p:FatturaElettronica>";
        const QStringList found = ElectronicInvoice::sumProblems(document.toUtf8());
        // Comparing the sizes first keeps the index in the loop within both lists.
        QCOMPARE(found.size(), expected.size());
        // Only the beginning is compared, because the message for an unreadable file goes on with
        // the parser's own text.
        for (qsizetype i = 0; i < found.size(); ++i)
            QVERIFY2(found.at(i).startsWith(expected.at(i)), qPrintable(found.at(i)));
    }

    // The flat-rate examples pass the same checks as the program's own files.
    void flatRateExamplesPassTheChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("invoice") << "IT01234567890_FPR19a.xml";
        QTest::newRow("credit note") << "IT01234567890_FPR19b.xml";
    }
    void flatRateExamplesPassTheChecks()
    {
        QFETCH(QString, name);
        // Looks for the file in the places Qt Test knows for test data and gives an empty string
        // when it is in none of them.
        const QString path = QFINDTESTDATA("core/data/" + name);
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // An empty list means no fault; comparing the lists, not just their sizes, prints the
        // faults when there are some.
        QCOMPARE(ElectronicInvoice::schemaProblems(text), QStringList());
        QCOMPARE(ElectronicInvoice::sumProblems(text), QStringList());
    }

    void commandLine()
    {
        const qint64 client = addClient(company());
        addInvoice(client, true, 22, "10/11/26", {"104.44"});
        const QString folder = m_folder->filePath("cartella");
        QCOMPARE(
            CommandLine::run({"zampalog", "--fattura-elettronica", "1/2026", folder}).value_or(-1),
            0);
        // Exit code 0 is not enough: the file must be in the folder given on the command line, not
        // in the default one.
        QVERIFY(QFile::exists(folder + "/IT" + StudioTaxCode + "_00001.xml"));
        // The same exit codes as for credit notes: 1 for an invoice that does not exist, 2 for an
        // argument that is not number/year or is missing.
        QCOMPARE(CommandLine::run({"zampalog", "--fattura-elettronica", "7/2026"}).value_or(-1), 1);
        QCOMPARE(CommandLine::run({"zampalog", "--fattura-elettronica", "uno"}).value_or(-1), 2);
        QCOMPARE(CommandLine::run({"zampalog", "--fattura-elettronica"}).value_or(-1), 2);
    }

private:
    // Returns a bool instead of using QVERIFY inside, because that macro leaves its function with
    // a plain return. The caller wraps the call, and the reason for a failure is printed as a
    // warning.
    bool xmllintAccepts(const QString &path)
    {
        QProcess xmllint;
        xmllint.start(m_xmllint,
                      {"--nonet", "--noout", "--schema",
                       m_schema.filePath("Schema_del_file_xml_FatturaPA_v1.2.2_local.xsd"), path});
        if (!xmllint.waitForFinished(60000))
            return false;
        if (xmllint.exitStatus() != QProcess::NormalExit || xmllint.exitCode() != 0) {
            qWarning("%s", xmllint.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // Gives the recorded progressives in ascending order. The tests use it to show that refusals
    // record nothing and that a skipped number leaves a visible gap.
    static QList<int> progressives()
    {
        QList<int> found;
        for (const QVariantMap &row :
             TestDb::rows("SELECT progressivo FROM FattureElettroniche ORDER BY progressivo"))
            found << row.value("progressivo").toInt();
        return found;
    }

    // Lives as long as the test object and deletes itself afterwards, so the schema is copied once
    // and not for each row.
    QTemporaryDir m_schema;
    QString m_xmllint;
    // Held by pointer so that init and cleanup can build and destroy it around each test row.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<FixedDay> m_day;
};

// The class is declared in a source file, so the meta-object code for Q_OBJECT has to be included
// after it, where the class is complete.
ZAMPALOG_TEST(ElectronicInvoiceTest)
#include "ElectronicInvoiceTest.moc"
