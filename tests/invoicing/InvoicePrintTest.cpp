/*
 * Prints sample invoices through InvoicePrint::print and compares what lands on the page with a
 * layout worked out here by hand. Most tests capture the page with a Printing::Recorder, which
 * must exist before the call to print; two tests also write a real PDF and read it back.
 * Letterhead folder, settings file and print destination are shared by the whole program, so a
 * fixture or the test itself puts them back. Recorded texts are compared in printing order, so a
 * row in the right place but printed at another moment counts as a difference.
 */
#include "invoicing/InvoicePrint.h"
#include "core/Settings.h"
#include "core/tax/StudioData.h"
#include "printing/Letterhead.h"
#include "printing/PainterPage.h"
#include "printing/PdfWords.h"
#include "printing/Printing.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The four rows expected at the head of both copies. Four is the number a letterhead needs: a file
// of three lines is refused further down.
const QStringList LetterheadLines = {"Ambulatorio Zampa", "Dott. Rossi", "Via Po 1", "P.IVA 123"};

// The invoice letterhead file in a folder of the test's own, for as long as it lives.
class InvoiceLetterhead
{
public:
    // The studio's data come from a settings file of the test's own, empty until a test writes it.
    InvoiceLetterhead()
    {
        // The fifth line must never reach the page: expectedPage has no row for it, so printing it
        // would shift the rows and show up as a difference. The CR LF endings likewise check that
        // no carriage return stays in the text.
        write((LetterheadLines.join("\r\n") + "\r\nnot part of it\r\n").toUtf8());
        Letterhead::setFolder(m_dir.path());
        Settings::useFile(m_dir.filePath("impostazioni.ini"));
    }
    // The body runs before m_dir is destroyed, so the program lets go of the folder and the
    // settings file while both still exist.
    ~InvoiceLetterhead()
    {
        Letterhead::setFolder(QString());
        Settings::useFile(QString());
    }
    // Replaces the whole file, since WriteOnly truncates it, and keeps the bytes as given because
    // text mode is off. A short write ends the test program, as later checks would otherwise run
    // on a damaged letterhead.
    void write(const QByteArray &bytes)
    {
        QFile file(m_dir.filePath("PTV-fattura.txt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the letterhead");
    }
    // Takes away the file but leaves the folder set, so printing looks in the right place and
    // finds nothing.
    void remove() { QFile::remove(m_dir.filePath("PTV-fattura.txt")); }
    // The sample letterhead that the build puts beside the program.
    void writeSample()
    {
        QFile sample(QCoreApplication::applicationDirPath() + "/PTV-fattura.txt");
        if (!sample.open(QIODevice::ReadOnly))
            qFatal("no sample letterhead beside the test");
        write(sample.readAll());
    }

private:
    // Owns the folder and deletes it with its contents, the settings file included.
    QTemporaryDir m_dir;
};

// The amounts agree with each other: 22 + 100 + 0 + 5.5 = 127.5, and 104.51 + 2.09 + 20.9 = 127.5.
// Amounts not set here are expected as blanks, while medical, set to 0, is expected as "0", so the
// sample tells an absent amount from a zero one.
Invoice sampleInvoice(const QString &state)
{
    Invoice invoice;
    invoice.year = 2026;
    invoice.number = 3;
    invoice.vaccines = 22;
    invoice.visit = 100;
    invoice.medical = 0;
    invoice.laboratory = 5.5;
    invoice.date = "05/03/26";
    invoice.taxable = 104.51;
    invoice.enpav = 2.09;
    invoice.vat = 20.9;
    invoice.total = 127.5;
    invoice.clientCode = "1";
    invoice.paymentType = "Pos";
    invoice.state = state;
    return invoice;
}

// The underscores are deliberate input: the surname is expected on paper as "D'Angelo", while the
// address keeps its underscore. The last field is empty, and its "P.I.V.A." row is expected all
// the same.
InvoiceClient sampleClient()
{
    return {"D_Angelo", "Maria", "Via_Roma 1", "Bologna", "DNGMRA80A41F205X", ""};
}

// One expected text: position in centimetres, size in points.
struct Row
{
    double x;
    double y;
    double size;
    QString style; // "B", "I", "BI" or ""
    QString text;
};

// Three decimals match the tolerance of 0.0005 in firstDifference. Style and text go into the last
// arg call together, so a percent sign inside them is not taken for a placeholder.
QString describe(double x, double y, double size, const QString &style, const QString &text)
{
    return QString("(%1, %2) %3pt %4 \"%5\"")
        .arg(x, 0, 'f', 3)
        .arg(y, 0, 'f', 3)
        .arg(size)
        .arg(style.isEmpty() ? "regular" : style, text);
}

// Builds the same codes as Row::style. Expected rows never carry a "U", so an underlined text
// always counts as a difference.
QString styleOf(const RecordingPage::Text &text)
{
    return QString(text.bold ? "B" : "") + (text.italic ? "I" : "") + (text.underline ? "U" : "");
}

// Asks Page for the height instead of fixing a number, so the expected rows follow the font's own
// metrics. Bold and italic are passed too, as the letterhead is measured in its own style.
double lineHeight(double points, bool bold = false, bool italic = false)
{
    Page::Style style;
    style.points = points;
    style.bold = bold;
    style.italic = italic;
    return Page::lineHeight(style);
}

// The value starts after 26 characters: "Importo vaccini" has 15, so 11 blanks follow before "22".
// In a fixed-width font this puts the amounts in one column, which the PDF test measures.
QString amount(const QString &label, const QString &value)
{
    return label.leftJustified(26, ' ') + value;
}

// The whole page, row by row, as the clinic's invoice is laid out.
QList<Row> expectedPage(bool cancelled, const QString &label)
{
    // Rows are appended in the order of printing, not from top to bottom: the client's block at
    // 0.5 cm comes before the number at 0. firstDifference compares by index, so this order has to
    // be kept.
    QList<Row> rows;
    // The letterhead is italic in both cases and loses its bold on a cancelled invoice.
    const QString head = cancelled ? "I" : "BI";
    // A twip is 1/1440 inch, here in centimetres. The upper letterhead starts at half a twip,
    // about 0.00088 cm, which is more than the comparison's tolerance, so an x of exactly 0 would
    // be reported.
    const double twip = 2.54 / 1440;
    double y = 0;
    for (const QString &line : LetterheadLines) {
        rows.append({0.5 * twip, y, 12, head, line});
        y += lineHeight(12, !cancelled, true);
    }
    // These rows are a fixed 0.5 cm apart and do not depend on the line height, unlike the
    // letterhead and the amounts.
    const auto client = [&rows](double top) {
        rows.append({10, top, 12, "", "Roma  05/03/26"});
        rows.append({10, top + 0.5, 12, "", "Cognome  D'Angelo"});
        rows.append({10, top + 1.0, 12, "", "Nome  Maria"});
        rows.append({10, top + 1.5, 12, "", "Indirizzo  Via_Roma 1"});
        rows.append({10, top + 2.0, 12, "", "Città Bologna"});
        rows.append({10, top + 2.5, 12, "", "C.F.  DNGMRA80A41F205X"});
        rows.append({10, top + 3.0, 12, "", "P.I.V.A.  "});
    };
    // Two texts at the same height, the label in bold and the payment in regular style. The
    // invoice number follows the label directly, so the label must bring its own blanks.
    const auto numberRow = [&rows, label](double top) {
        rows.append({10, top, 12, "B", label + "3"});
        rows.append({14.5, top, 12, "", "Pagamento   Pos"});
    };
    const auto amounts = [&rows, cancelled](double top) {
        QStringList lines{amount("Importo vaccini", "22"), amount("Importo visita", "100"),
                          amount("Importo chirurgia", ""), amount("Prestazioni mediche", "0"),
                          amount("Importo Terapia", "")};
        // A cancelled invoice has no laboratory row at all, although the sample has an amount for
        // it; the rows below then move up by one line.
        if (!cancelled)
            lines << amount("Esami di Laboratorio", "5,5");
        lines << amount("Totale Imponibile", "104,51") << amount("Enpav 2%", "2,09")
              << amount("Iva 20%", "20,9") << amount("Ritenuta d'acconto 20%", "");
        // Hides the y of the enclosing function, so the running height of the letterhead is not
        // disturbed.
        double y = top;
        for (const QString &line : lines) {
            rows.append({0.5, y, 12, "", line});
            y += lineHeight(12);
        }
        // The total takes the next line after the last amount, wherever that falls, and is the
        // only amount in bold.
        rows.append({0.5, y, 12, "B", amount("Totale", "127,5")});
    };
    client(0.5);
    numberRow(0);
    amounts(7.0);
    // The cut line between the two copies.
    rows.append({0.5, 12.2, 17, "", QString(67, '-')});
    y = 13.0;
    for (const QString &line : LetterheadLines) {
        rows.append({0.5, y, 12, head, line});
        y += lineHeight(12, !cancelled, true);
    }
    client(13.5);
    numberRow(13.0);
    // The lower copy is not the upper one moved down as a whole: letterhead, number and client lie
    // 13 cm lower, but the amounts only 11, from 7.0 to 18.0.
    amounts(18.0);
    y = 18.0;
    // The consent stands to the right of the amounts on the lower copy only, in smaller type with
    // its own line height.
    for (const char *line :
         {"Il sottoscritto concede la propria", "autorizzazione al trattamento dei dati",
          "contenuti nella presente fattura,", "riservandosi di esercitare tutti i diritti",
          "di cui agli artt. 15-22 del Reg. UE 2016/679",
          "e al D.lgs 196/2003 (mod. D.lgs 101/2018),", "e quindi di conoscere, cancellare,",
          "rettificare e aggiornare i dati contenuti", "nonchè opporsi al loro utilizzo."}) {
        // Decoded explicitly as UTF-8 because of the accented letter in the last line.
        rows.append({10, y, 10, "", QString::fromUtf8(line)});
        y += lineHeight(10);
    }
    // The signature is placed by 23 leading blanks, which are part of the recorded text and so of
    // the comparison.
    rows.append({10, 22.0, 10, "", QString(23, ' ') + "Firma del Cliente"});
    return rows;
}

// Returns an empty string when everything agrees, otherwise a description of the first row that
// differs. It runs to the longer of the two lists, so both a missing row and a surplus one are
// found.
QString firstDifference(const QList<RecordingPage::Text> &printed, const QList<Row> &expected)
{
    for (qsizetype i = 0; i < std::max(printed.size(), expected.size()); ++i) {
        const QString want = i < expected.size()
                                 ? describe(expected[i].x, expected[i].y, expected[i].size,
                                            expected[i].style, expected[i].text)
                                 : "nothing";
        // Here i is surely within the expected rows, as it is below the larger of the two sizes.
        if (i >= printed.size())
            return QString("row %1: nothing printed, expected %2").arg(i + 1).arg(want);
        const RecordingPage::Text &t = printed[i];
        const QString got = describe(t.x, t.y, t.points, styleOf(t), t.text);
        // The size check comes first and guards each expected[i] after it. Positions may differ by
        // less than 0.0005 cm, while size, style and text must match exactly, and each text must
        // be in Courier New.
        const bool same = i < expected.size() && std::abs(t.x - expected[i].x) < 0.0005 &&
                          std::abs(t.y - expected[i].y) < 0.0005 && t.points == expected[i].size &&
                          styleOf(t) == expected[i].style && t.text == expected[i].text &&
                          t.family == "Courier New";
        if (!same)
            return QString("row %1: printed %2, expected %3").arg(i + 1).arg(got, want);
    }
    return {};
}

// The words of a PDF page with their boxes, in points, from pdftotext -bbox.
struct Word
{
    double x;
    double y;
    QString text;
};

// Needs the pdftotext program on the path; a failed start, a run over 30 seconds or an error code
// ends the test program. Positions are the left and top edges of each word.
QList<Word> wordsOf(const QString &pdf)
{
    QProcess process;
    process.start("pdftotext", {"-bbox", pdf, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed");
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Captures only xMin, yMin and the word itself; the far edges are matched but not kept.
    static const QRegularExpression word(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        QString text = match.captured(3);
        // The output is markup, so a name such as D'Angelo may arrive with an entity in place of
        // the apostrophe.
        text.replace("&apos;", "'").replace("&amp;", "&").replace("&quot;", "\"");
        words.append({match.captured(1).toDouble(), match.captured(2).toDouble(), text});
    }
    return words;
}

// Insists on exactly one PDF, so a test may print to file only once in its WorkFolder before
// calling this.
QString onlyPdf(const WorkFolder &work)
{
    const QStringList files = QDir(work.filePath("stampe")).entryList({"*.pdf"}, QDir::Files);
    if (files.size() != 1)
        qFatal("expected one PDF, found %lld", static_cast<long long>(files.size()));
    return work.filePath("stampe/" + files[0]);
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name and "_data". The
// fixtures are local to the slot, so every row starts with a fresh folder, and their destructors
// also run when a failed check returns early.
class InvoicePrintTest : public QObject
{
    Q_OBJECT

private slots:
    // The label passed to print is not always the one printed: an issued invoice is expected to
    // say "Fattura N°" even when "Numero" is passed, and only a cancelled one keeps "Numero".
    void invoiceIsLaidOutTwice_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("numberLabel");
        QTest::newRow("issued, by client") << "Attiva"
                                           << "Fattura N° "
                                           << "Fattura N° ";
        QTest::newRow("issued, by date") << "Attiva"
                                         << "Numero   "
                                         << "Fattura N° ";
        QTest::newRow("cancelled, by client") << "Annullata"
                                              << "Fattura N° "
                                              << "Fattura N° ";
        QTest::newRow("cancelled, by date") << "Annullata"
                                            << "Numero   "
                                            << "Numero   ";
    }
    void invoiceIsLaidOutTwice()
    {
        QFETCH(QString, state);
        QFETCH(QString, label);
        QFETCH(QString, numberLabel);
        WorkFolder work;
        InvoiceLetterhead letterhead;
        MessageLog log;
        Printing::Recorder recorder;
        const bool cancelled = state == "Annullata";
        QVERIFY(InvoicePrint::print(sampleInvoice(state), sampleClient(), label));
        QCOMPARE(recorder.count(), 1);
        const RecordingPage::Recording &page = recorder.last();
        const QString difference =
            firstDifference(page.texts, expectedPage(cancelled, numberLabel));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(page.ended);
        // A cancelled invoice differs in its page as well as in its texts: it is not marked as A4
        // and has two crossing lines.
        QCOMPARE(page.a4, !cancelled);
        QCOMPARE(page.lines.size(), cancelled ? 2 : 0);
        if (cancelled) {
            // The lines are the diagonals of the area from 0.5 to 20 cm across and 0 to 25 cm
            // down. The first rises from bottom left to top right, the second falls from top left
            // to bottom right.
            QCOMPARE(page.lines[0].x1, 0.5);
            QCOMPARE(page.lines[0].y1, 25.0);
            QCOMPARE(page.lines[0].x2, 20.0);
            QCOMPARE(page.lines[0].y2, 0.0);
            QCOMPARE(page.lines[1].x1, 0.5);
            QCOMPARE(page.lines[1].y1, 0.0);
            QCOMPARE(page.lines[1].x2, 20.0);
            QCOMPARE(page.lines[1].y2, 25.0);
            QCOMPARE(page.lines[0].widthPixels, 4);
            QCOMPARE(page.lines[1].widthPixels, 4);
        }
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The printed total must be total and not invoiceTotal: 119.53 less the withholding of 19.53
    // leaves 100. Each amount is counted twice, once per copy.
    void legalInvoiceShowsTheAmountToPay()
    {
        WorkFolder work;
        InvoiceLetterhead letterhead;
        Printing::Recorder recorder;
        Invoice legal = sampleInvoice("Attiva");
        legal.withholding = 19.53;
        legal.invoiceTotal = 119.53;
        legal.total = 100;
        QVERIFY(InvoicePrint::print(legal, sampleClient(), InvoicePrint::ByClientLabel));
        QStringList texts;
        for (const RecordingPage::Text &text : recorder.last().texts)
            texts << text.text;
        QCOMPARE(texts.count(amount("Ritenuta d'acconto 20%", "19,53")), 2);
        QCOMPARE(texts.count(amount("Totale", "100")), 2);
        // The separator keeps the end of one text and the start of the next from forming the
        // number by chance.
        QVERIFY(!texts.join("|").contains("119,53"));
    }

    // A flat-rate invoice: IVA and withholding 0,00 without a rate, the regime's wording and the
    // stamp duty beside the amounts of both copies, and on the kept (lower) copy that the stamp
    // was put on the original.
    void flatRateInvoiceCarriesTheWording_data()
    {
        QTest::addColumn<bool>("stamp");
        QTest::addColumn<bool>("charged");
        QTest::newRow("stamp charged") << true << true;
        QTest::newRow("stamp borne") << true << false;
        QTest::newRow("no stamp") << false << false;
    }
    void flatRateInvoiceCarriesTheWording()
    {
        QFETCH(bool, stamp);
        QFETCH(bool, charged);
        WorkFolder work;
        InvoiceLetterhead letterhead;
        MessageLog log;
        Printing::Recorder recorder;
        Invoice flat = sampleInvoice("Attiva");
        flat.regime = "RF19";
        flat.taxable = 100;
        flat.enpav = 2;
        flat.vat = 0;
        flat.withholding = 0;
        // 100 + 2 makes 102, and the stamp duty of 2 is added only when the client is charged for
        // it, giving 104.
        flat.total = charged ? 104 : 102;
        if (stamp)
            flat.stamp = 2;
        flat.stampCharged = charged;
        QVERIFY(InvoicePrint::print(flat, sampleClient(), InvoicePrint::ByClientLabel));
        const RecordingPage::Recording &page = recorder.last();
        QStringList texts;
        for (const RecordingPage::Text &text : page.texts)
            texts << text.text;
        QCOMPARE(texts.count(amount("IVA", "0,00")), 2);
        QCOMPARE(texts.count(amount("Ritenuta d'acconto", "0,00")), 2);
        QCOMPARE(texts.count(amount("Totale", charged ? "104" : "102")), 2);
        // Joined with blanks so that a phrase broken over several rows can still be found whole.
        const QString all = texts.join(' ');
        QVERIFY(!all.contains("Iva 20%"));
        QCOMPARE(all.count("Operazione effettuata ai sensi dell'art. 1, commi"), 2);
        QCOMPARE(all.count("senza applicazione dell'IVA"), 2);
        QCOMPARE(all.count("Compenso non soggetto a ritenuta d'acconto"), 2);
        // Without a stamp charged is false too, so this checks that the studio's wording does not
        // appear.
        QCOMPARE(all.count(charged ? "Imposta di bollo 2,00 a carico del cliente"
                                   : "Imposta di bollo 2,00 a carico dello studio"),
                 stamp ? 2 : 0);
        QCOMPARE(texts.count("Imposta di bollo assolta sull'originale"), stamp ? 1 : 0);
        for (const RecordingPage::Text &text : page.texts) {
            // The lower copy starts at 13 cm, so a greater y proves that the note is on that copy.
            if (text.text == "Imposta di bollo assolta sull'originale")
                QVERIFY(text.y > 13);
            // Beside the amounts, clear of the cut line and of the consent.
            if (text.text.contains("190/2014"))
                QVERIFY2((text.y > 7 && text.y < 12.2) || (text.y > 22.3 && text.y < 27.5),
                         qPrintable(QString::number(text.y)));
        }
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The state is matched exactly, so a different case or one trailing blank is enough for print
    // to refuse.
    void otherStatesPrintNothing_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("lower case") << "attiva";
        QTest::newRow("upper case") << "ANNULLATA";
        QTest::newRow("empty") << "";
        QTest::newRow("trailing blank") << "Attiva ";
    }
    void otherStatesPrintNothing()
    {
        QFETCH(QString, state);
        WorkFolder work;
        InvoiceLetterhead letterhead;
        MessageLog log;
        Printing::Recorder recorder;
        // A refused state is told by the return value alone, with no page and no message, whereas
        // an unreadable letterhead also brings an error message.
        QVERIFY(!InvoicePrint::print(sampleInvoice(state), sampleClient(), "Numero   "));
        QCOMPARE(recorder.count(), 0);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The settings file is still empty here, so no studio data can take the place of the missing
    // or short letterhead.
    void unreadableLetterheadPrintsNoPage_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << true;
        QTest::newRow("three lines") << false;
    }
    void unreadableLetterheadPrintsNoPage()
    {
        QFETCH(bool, missing);
        WorkFolder work;
        InvoiceLetterhead letterhead;
        if (missing)
            letterhead.remove();
        else
            letterhead.write("one\r\ntwo\r\nthree\r\n");
        MessageLog log;
        Printing::Recorder recorder;
        QVERIFY(!InvoicePrint::print(sampleInvoice("Attiva"), sampleClient(), "Numero   "));
        QCOMPARE(recorder.count(), 0);
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("ERRORE"));
        QVERIFY2(messages[0].text.contains("PTV-fattura.txt"), qPrintable(messages[0].text));
    }

    // Without a letterhead of the clinic's own, the studio's data make it; the sample letterhead
    // is printed only while the studio has no name, and then says "ESEMPIO". The place of issue
    // is the studio's town once it is set.
    void letterheadOfTheStudio_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("studio");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("sample");
        // The expected lines are composed from the single fields saved below: postcode, town and
        // province share a line, with "pr" turned into "(PR)", and VAT number and phone share the
        // last.
        const QStringList studioLines{"Ambulatorio Veterinario San Rocco", "Via Emilia 40",
                                      "43121 Parma (PR)", "P.IVA 12345678903 - Tel. 0521 123456"};
        QTest::newRow("no file, studio's data") << "none" << true << studioLines << false;
        QTest::newRow("sample file, studio's data") << "sample" << true << studioLines << false;
        QTest::newRow("sample file alone") << "sample" << false << QStringList() << true;
        QTest::newRow("clinic's file wins") << "own" << true << LetterheadLines << false;
        QTest::newRow("clinic's file alone") << "own" << false << LetterheadLines << false;
    }
    void letterheadOfTheStudio()
    {
        QFETCH(QString, file);
        QFETCH(bool, studio);
        QFETCH(QStringList, lines);
        QFETCH(bool, sample);
        WorkFolder work;
        InvoiceLetterhead letterhead;
        // "own" needs no branch, because the fixture's constructor has already written the
        // clinic's file.
        if (file == "none")
            letterhead.remove();
        else if (file == "sample")
            letterhead.writeSample();
        if (studio) {
            StudioData data;
            data.surname = "Ambulatorio Veterinario San Rocco";
            data.vatNumber = "12345678903";
            data.address = "Via Emilia 40";
            data.postCode = "43121";
            data.town = "Parma";
            data.province = "pr";
            data.phone = "0521 123456";
            // Saved after the fixture has switched to its own settings file and before printing,
            // which has to find the data there.
            QVERIFY(Studio::save(data));
        }
        MessageLog log;
        Printing::Recorder recorder;
        QVERIFY(InvoicePrint::print(sampleInvoice("Attiva"), sampleClient(),
                                    InvoicePrint::ByClientLabel));
        QStringList texts;
        for (const RecordingPage::Text &text : recorder.last().texts)
            texts << text.text;
        // The upper letterhead is printed first, so the first four recorded texts are its lines.
        if (sample)
            QVERIFY(Letterhead::isSample(texts.mid(0, 4)));
        else
            QCOMPARE(texts.mid(0, 4), lines);
        // The notice is expected once on the page, not once per copy.
        QCOMPARE(texts.count(Letterhead::SampleNotice), sample ? 1 : 0);
        QCOMPARE(texts.count(studio ? "Parma  05/03/26" : "Roma  05/03/26"), 2);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A company's long name goes on below its first line instead of leaving the page, on the
    // real PDF: every word inside the printable width, none lost.
    void longNamesStayOnThePage_data()
    {
        // The lines column is the number of rows the name should take, not counting a label
        // printed by itself.
        QTest::addColumn<QString>("surname");
        QTest::addColumn<int>("lines");
        QTest::newRow("fits") << "Clinica Felina Srl" << 1;
        QTest::newRow("34 characters") << "Servizi Veterinari Emiliani S.r.l." << 2;
        QTest::newRow("one long word") << "Tierarztpraxisgemeinschaftsgesellschaften" << 2;
        QTest::newRow("80 characters") << "Società Cooperativa Sociale di Assistenza Animali da "
                                          "Compagnia e Fauna Selvatica"
                                       << 2;
    }
    void longNamesStayOnThePage()
    {
        QFETCH(QString, surname);
        QFETCH(int, lines);
        WorkFolder work;
        InvoiceLetterhead letterhead;
        MessageLog log;
        InvoiceClient company = sampleClient();
        company.surname = surname;
        company.name.clear();
        // Held by pointer so that recording can be ended halfway through the test, before the same
        // invoice goes to a PDF.
        auto recorder = std::make_unique<Printing::Recorder>();
        QVERIFY(InvoicePrint::print(sampleInvoice("Attiva"), company, InvoicePrint::ByClientLabel));
        // Upper copy: the name's lines, one below the other from 1.0 cm, at the name's column,
        // clear of the address row at 2.0 cm.
        QList<RecordingPage::Text> name;
        // The surname row starts at 1.0 cm and the address at 2.0, so the window catches the name
        // and its continuation rows; the "Nome" row at 1.5 cm is left out by its text.
        for (const RecordingPage::Text &text : recorder->last().texts)
            if (text.y >= 0.99 && text.y < 1.99 && text.x >= 10 && !text.text.startsWith("Nome"))
                name << text;
        QVERIFY(!name.isEmpty());
        QVERIFY(name[0].text.startsWith("Cognome  "));
        // The label may be a text of its own or share one with the name. In the first case it is
        // dropped, in the second its 9 characters are cut, so that name holds only the company's
        // name.
        if (name[0].text == "Cognome  ")
            name.removeFirst();
        else
            name[0].text = name[0].text.mid(9);
        QCOMPARE(name.size(), qsizetype(lines));
        QStringList joined;
        for (const RecordingPage::Text &text : name) {
            Page::Style style;
            style.points = text.points;
            QVERIFY2(text.x + Page::textWidth(text.text, style) <= Layout::RightEdge + 1e-9,
                     qPrintable(text.text));
            QVERIFY2(text.y + lineHeight(text.points) <= 2.0 + 1e-9, qPrintable(text.text));
            joined << text.text;
        }
        // Blanks are ignored because a break between two words may drop one; all other characters
        // must be there in their order. The copy of surname is needed since remove changes the
        // string in place.
        QCOMPARE(joined.join("").remove(' '), QString(surname).remove(' '));
        // Continuation rows line up under the name, not under the label.
        for (const RecordingPage::Text &text : name.mid(1))
            QCOMPARE(text.x, 10 + Page::textWidth("Cognome  ", Page::Style()));

        // The same on paper.
        recorder.reset();
        Printing::setDestination(Printing::Destination::PdfFiles);
        // The result is kept and checked only after the destination is restored: a failing QVERIFY
        // returns at once and would leave later tests printing to files.
        const bool printed =
            InvoicePrint::print(sampleInvoice("Attiva"), company, InvoicePrint::ByClientLabel);
        Printing::setDestination(Printing::Destination::Automatic);
        QVERIFY(printed);
        log.take();
        QStringList printedWords;
        for (const PdfWords::Word &word : PdfWords::wordsOf(onlyPdf(work))) {
            // The cut line between the copies runs off the page, as it always has.
            if (word.text.startsWith("---"))
                continue;
            // These positions are in centimetres from the edge of the sheet, so the page's origin
            // is added to the right edge.
            QVERIFY2(word.x + word.width <=
                         PdfWords::PdfFileOrigin + Layout::RightEdge + PdfWords::Tolerance,
                     qPrintable(word.text));
            printedWords << word.text;
        }
        // The first word of the name's first row must appear exactly twice, once for each copy.
        QCOMPARE(printedWords.count(name[0].text.section(' ', 0, 0)), 2);
    }

    // The real page, read back from the PDF: both copies, the amounts in one column.
    void pdfCarriesBothCopies_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("issued") << "Attiva";
        QTest::newRow("cancelled") << "Annullata";
    }
    void pdfCarriesBothCopies()
    {
        QFETCH(QString, state);
        WorkFolder work;
        InvoiceLetterhead letterhead;
        MessageLog log;
        Printing::setDestination(Printing::Destination::PdfFiles);
        const bool printed =
            InvoicePrint::print(sampleInvoice(state), sampleClient(), InvoicePrint::ByDateLabel);
        Printing::setDestination(Printing::Destination::Automatic);
        QVERIFY(printed);
        const QString pdf = onlyPdf(work);
        // Printing to a file leaves exactly one message, a notice naming the PDF with the
        // platform's separators.
        QCOMPARE(log.takeSummary(),
                 QStringList("Notice:Zampalog:" +
                             PainterPage::fileWritten(QDir::toNativeSeparators(pdf))));
        const QList<Word> words = wordsOf(pdf);
        const bool cancelled = state == "Annullata";
        constexpr double pointsPerCm = 72 / 2.54;
        constexpr double origin = PdfWords::PdfFileOrigin;

        // The number label, twice, at x 10 cm; the lower one 13 cm below the upper.
        QList<const Word *> labels;
        // pdftotext splits at blanks, so "Fattura N° " is looked for by its second word. The
        // pointers stay valid because words is constant.
        for (const Word &word : words)
            if (word.text == (cancelled ? "Numero" : "N°"))
                labels << &word;
        QCOMPARE(labels.size(), 2);
        QVERIFY(std::abs(labels[1]->y - labels[0]->y - 13 * pointsPerCm) < 2);

        // Every amount of one copy starts in the same column, 26 characters from the labels.
        const QStringList values{"22", "100", "0", "104,51", "2,09", "20,9", "127,5"};
        QList<double> columns;
        // The band from 6 to 9 cm keeps out equal numbers elsewhere on the page. The laboratory
        // amount is not in the list, as a cancelled invoice lacks it.
        for (const Word &word : words)
            if (values.contains(word.text) && word.x > 6 * pointsPerCm && word.x < 9 * pointsPerCm)
                columns << word.x;
        QCOMPARE(columns.size(), 2 * values.size());
        for (double x : columns)
            QVERIFY2(std::abs(x - columns[0]) < 0.5, qPrintable(QString::number(x)));
        // The distance from the left margin to the column, divided by its 26 characters, gives the
        // width of one. Courier is 0.6 of its size wide, so 12 points give 7.2.
        const double characterWidth = (columns[0] - (0.5 + origin) * pointsPerCm) / 26;
        QVERIFY2(std::abs(characterWidth - 7.2) < 0.2, qPrintable(QString::number(characterWidth)));

        int laboratory = 0;
        int signatures = 0;
        for (const Word &word : words) {
            laboratory += word.text == "Laboratorio";
            signatures += word.text == "Firma";
        }
        QCOMPARE(laboratory, cancelled ? 0 : 2);
        QCOMPARE(signatures, 1);

        // The two crossing lines: dark where they pass through empty paper, white otherwise.
        QProcess render;
        // Without smoothing of vector shapes the thin lines stay fully dark even at 50 dots per
        // inch, so a simple threshold can find them.
        render.start("pdftoppm", {"-r", "50", "-aaVector", "no", "-gray", "-singlefile", pdf,
                                  work.filePath("page")});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage image(work.filePath("page.pgm"));
        QVERIFY(!image.isNull());
        const double pixelsPerCm = 50 / 2.54;
        // Takes the darkest of 5 by 5 pixels around the point, which allows for rounding of about
        // 0.1 cm. It expects layout centimetres and adds the page's origin itself.
        const auto darkNear = [&image, pixelsPerCm](double xCm, double yCm) {
            xCm += origin;
            yCm += origin;
            int darkest = 255;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    darkest = std::min(darkest, qGray(image.pixel(qRound(xCm * pixelsPerCm) + dx,
                                                                  qRound(yCm * pixelsPerCm) + dy)));
            return darkest < 128;
        };
        // Points at a third of each line's way, on empty paper.
        QCOMPARE(darkNear(0.5 + 0.3 * 19.5, 25 - 0.3 * 25), cancelled);
        QCOMPARE(darkNear(0.5 + 0.7 * 19.5, 0.7 * 25), cancelled);
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included here, after the class.
ZAMPALOG_TEST(InvoicePrintTest)
#include "InvoicePrintTest.moc"
