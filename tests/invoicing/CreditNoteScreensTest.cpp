/*
 * Plays the credit-note screens the way a user does: find an invoice, enter the part to credit,
 * save, print, then look the note up in the year's list. Each test builds its own folder, fixed
 * day and message log as local objects, with a letterhead where something is printed, and they
 * unwind in reverse order at its end. Taking the log empties it, so each comparison covers what
 * was said since the one before. Pages are caught by a recorder and the stored notes are counted
 * in the database, which shows that a refusal or a reprint issues nothing.
 */
#include "core/db/Database.h"
#include "core/stores/CreditNotes.h"
#include "printing/Letterhead.h"
#include "printing/PainterPage.h"
#include "printing/Printing.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/ResultList.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Points the letterhead at a temporary folder for as long as the object lives. The destructor's
// body runs before m_dir is destroyed, so the setting is put back while the folder still exists.
class InvoiceLetterhead
{
public:
    InvoiceLetterhead()
    {
        QFile file(m_dir.filePath("PTV-fattura.txt"));
        // Ends the whole run on failure, since a failed check inside a constructor would not stop
        // the test that made the object. The file is flushed and closed when the constructor
        // returns, before anything is printed.
        if (!file.open(QIODevice::WriteOnly) || file.write("Uno\nDue\nTre\nQuattro\n") <= 0)
            qFatal("cannot write the letterhead");
        Letterhead::setFolder(m_dir.path());
    }
    ~InvoiceLetterhead() { Letterhead::setFolder(QString()); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// The credit-note screens: the invoice found, a part credited and printed, too much refused,
// the year's list.
class CreditNoteScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void creditPrintAndList()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 12, 14));
        InvoiceLetterhead letterhead;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        // 122 stands for 100 taxable, 2 and 20 of tax, the proportions by which the credited part
        // is split below.
        Fixtures::invoice({.year = 2026, .number = 1, .total = 122, .date = "02/03/26"});

        QWidget *note = Ui::open("NotaDiCredito");
        Ui::setText(note, "Text1", "1");
        Ui::setText(note, "Text2", "2026");
        Ui::click(note, "Command3");
        QCOMPARE(Ui::text(note, "Text3"), QString("Bianchi Anna"));
        QCOMPARE(Ui::text(note, "Text4"), QString("02/03/26"));
        // The search offers the whole amount that can still be credited, here all 122 as no note
        // exists yet.
        QCOMPARE(Ui::text(note, "Text7"), QString("122"));
        Ui::setText(note, "Text7", "24,4");
        // Splits 24,4 in the invoice's proportions: 24,4 × 100 / 122 = 20, × 2 / 122 = 0,4 and ×
        // 20 / 122 = 4, which add up to 24,4 again.
        Ui::click(note, "Command4");
        QCOMPARE(Ui::text(note, "Text15"), QString("20"));
        QCOMPARE(Ui::text(note, "Text17"), QString("0,4"));
        QCOMPARE(Ui::text(note, "Text16"), QString("4"));
        QCOMPARE(Ui::text(note, "Text20"), QString("24,4"));
        // No file before the note is saved.
        Ui::click(note, "Command6");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Salvare prima la nota di credito"});
        // The reason is required.
        Ui::click(note, "Command1");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:Inserire Causale", "Beep"}));
        Ui::setText(note, "Text14", "Sconto concordato");
        Ui::click(note, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Confirmation:CONFERMA:Nota di credito N° 1/2026 della fattura N° "
                             "1/2026 registrata"});
        {
            // The block ends the recorder's life before the next steps of the test.
            Printing::Recorder recorder;
            Ui::click(note, "Command5");
            QCOMPARE(recorder.count(), 1);
            QStringList texts;
            for (const RecordingPage::Text &text : recorder.last().texts)
                texts << text.text;
            QVERIFY(texts.contains("NOTA DI CREDITO N° 1/2026"));
            QVERIFY(texts.contains("A storno della Fattura N° 1/2026 del 02/03/26"));
            QVERIFY(texts.contains("Causale: Sconto concordato"));
            // The caption is padded to 26 characters and the amount follows, so "Totale stornato",
            // 15 long, gets 11 spaces. Changing the column width on the page breaks this
            // comparison.
            QVERIFY(texts.contains(QString("Totale stornato").leftJustified(26) + "24,4"));
        }
        QCOMPARE(log.takeSummary(), QStringList());
        // A private client's note has no electronic form: refused, and said why.
        Ui::click(note, "Command6");
        const QStringList refused = log.takeSummary();
        QCOMPARE(refused.size(), 1);
        // Only the heading and the start of the first reason are compared; the wording of the
        // reason is free to change.
        QVERIFY2(refused.first().startsWith(
                     "Error:ERRORE:Nota di credito elettronica non generata:\n\n- "),
                 qPrintable(refused.first()));
        // A refusal must leave no file behind. A folder that was not created lists as empty too.
        QVERIFY(QDir(folder.filePath("fatture-elettroniche")).entryList(QDir::Files).isEmpty());
        Ui::closeAll();

        // What is left is 97,60: one cent more is refused and nothing is stored.
        note = Ui::open("NotaDiCredito");
        Ui::setText(note, "Text1", "1");
        // The year is not typed this time: the search has to work with the one the screen opens
        // with.
        Ui::click(note, "Command3");
        // 122 less the 24,4 of the first note.
        QCOMPARE(Ui::text(note, "Text7"), QString("97,6"));
        Ui::setText(note, "Text7", "97,61");
        Ui::setText(note, "Text14", "Reso");
        Ui::click(note, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Error:ERRORE:Importo Visita: si possono stornare al massimo 97,6 "
                              "(fatturati 122, già stornati 24,4)",
                              "Beep"}));
        // Still the first note alone.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM NoteDiCredito").toInt(), 1);
        Ui::closeAll();

        QWidget *list = Ui::open("ElencoNoteDiCredito");
        // The list opens on the year of the fixed day.
        QCOMPARE(Ui::text(list, "Text1"), QString("2026"));
        Ui::click(list, "Command1");
        auto *view = list->findChild<ResultList *>("ListView1");
        QVERIFY(view);
        QCOMPARE(view->count(), 1);
        // Column 0 is the note's number, 2 the credited invoice with its year, 4 the total and 5
        // the reason.
        QCOMPARE(view->text(0, 0), QString("1"));
        QCOMPARE(view->text(0, 2), QString("1/2026"));
        QCOMPARE(view->text(0, 4), QString("24,4"));
        QCOMPARE(view->text(0, 5), QString("Sconto concordato"));
        Ui::setText(list, "Text1", "2025");
        Ui::click(list, "Command1");
        // A year without notes is a notice, not an error, and comes without the beep.
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Nessuna nota di credito nell'anno 2025"});
        Ui::closeAll();
    }

    // "Salva" credits the invoice shown: another number typed after "Cerca" is no invoice
    // found; a second "Salva" says the note is already saved and issues nothing.
    void saveCreditsTheInvoiceShown()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 12, 14));
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        Fixtures::invoice({.year = 2026, .number = 1, .total = 122, .date = "02/03/26"});
        // Another amount and date than invoice 1, so the test can tell which of the two is shown.
        Fixtures::invoice({.year = 2026, .number = 2, .total = 50, .date = "03/03/26"});
        QWidget *note = Ui::open("NotaDiCredito");
        Ui::setText(note, "Text1", "1");
        Ui::click(note, "Command3");
        QCOMPARE(Ui::text(note, "Text4"), QString("02/03/26"));
        Ui::setText(note, "Text14", "Reso");
        Ui::setText(note, "Text1", "2");
        // Typing in the number box is enough to clear the invoice found; no button is pressed in
        // between.
        QCOMPARE(Ui::text(note, "Text4"), QString());
        Ui::click(note, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Cercare prima la fattura con il pulsante Cerca"});
        // Finds invoice 2. The reason typed before this search is not typed again, so the search
        // has to leave it in place, or saving would ask for it.
        Ui::click(note, "Command3");
        Ui::setText(note, "Text7", "10");
        Ui::click(note, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Nota di credito N° 1/2026 "
                                                "della fattura N° 2/2026 registrata"});
        // Same screen, same data: without the memory of the note just saved, this click would
        // credit another 10 of the 40 left on invoice 2.
        Ui::click(note, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Nota di credito N° 1/2026 già registrata: per "
                             "stornare altro della fattura premere Cerca"});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM NoteDiCredito").toInt(), 1);
        // The note belongs to invoice 2, the one shown when it was saved, not to the first one
        // searched.
        QCOMPARE(TestDb::scalar("SELECT numero_fattura FROM NoteDiCredito").toInt(), 2);
        // A date the note cannot have is refused before numbering.
        Ui::click(note, "Command3");
        Ui::setText(note, "Text7", "5");
        // Has the form of a date, but February has no day 31.
        Ui::setText(note, "Text13", "31/02/26");
        Ui::click(note, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Error:ERRORE:Data Nota non valida (\"31/02/26\"): scrivere una "
                              "data come 14/12/26",
                              "Beep"}));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM NoteDiCredito").toInt(), 1);
        Ui::closeAll();
    }

    // A saved note is printed again from the year's list, by "Stampa" or a double click, and
    // nothing is issued.
    void listPrintsANoteAgain_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Stampa") << false;
        QTest::newRow("double click") << true;
    }
    void listPrintsANoteAgain()
    {
        QFETCH(bool, doubleClick);
        WorkFolder folder;
        FixedDay day(QDate(2026, 12, 14));
        InvoiceLetterhead letterhead;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        Fixtures::invoice({.year = 2026, .number = 1, .total = 122, .date = "02/03/26"});
        {
            // The connection lives in this block alone and is gone before the screen opens.
            const Connection db;
            // The first of the six amounts carries the credit. Two notes with different reasons
            // are stored so that the printed page shows which one was chosen.
            QCOMPARE(CreditNotes::store(db, 2026, 1, 2026, {10, 0, 0, 0, 0, 0}, "10/03/26", "Uno")
                         .number,
                     1);
            QCOMPARE(CreditNotes::store(db, 2026, 1, 2026, {20, 0, 0, 0, 0, 0}, "11/03/26", "Due")
                         .number,
                     2);
        }
        QWidget *list = Ui::open("ElencoNoteDiCredito");
        // Printing with nothing selected is refused; the list has not even been filled yet.
        Ui::click(list, "Command3");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Selezionare nell'elenco la nota di credito da "
                             "stampare"});
        Ui::click(list, "Command1");
        auto *view = list->findChild<ResultList *>("ListView1");
        QVERIFY(view);
        QCOMPARE(view->count(), 2);
        // Note 1 is on the second row, so the later note is listed first.
        QCOMPARE(view->text(1, 0), QString("1"));
        Printing::Recorder recorder;
        if (doubleClick) {
            view->selectRow(1);
            // The signal is emitted by hand in place of a mouse event, with the row selected first
            // as a real double click would do.
            emit view->doubleClicked(view->model()->index(1, 0));
        } else {
            view->selectRow(1);
            Ui::click(list, "Command3");
        }
        QCOMPARE(recorder.count(), 1);
        QStringList texts;
        for (const RecordingPage::Text &text : recorder.last().texts)
            texts << text.text;
        QVERIFY(texts.contains("NOTA DI CREDITO N° 1/2026"));
        QVERIFY(texts.contains("Causale: Uno"));
        QCOMPARE(log.takeSummary(), QStringList());
        // Printing again adds no row.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM NoteDiCredito").toInt(), 2);
        Ui::closeAll();
    }

    // The reason is printed whole, on as many lines as it needs, above the amounts; the box
    // holds no more than the page prints, and the store refuses more.
    void reasonIsPrintedWhole_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("one line") << "Sconto concordato";
        // Ends in a blank that has to be trimmed: 64 characters six times over is 384.
        QTest::newRow("many words")
            << QString("Storno parziale per prestazione non eseguita il giorno indicato ")
                   .repeated(6);
        // No blank to break at, so the word itself must be cut: at 66 characters a line, 200 need
        // at least four lines.
        QTest::newRow("one long word") << QString("x").repeated(200);
        // "abcd " 200 times is 1000 characters, trimmed to 999, and the "e" makes it 1000: exactly
        // the limit.
        QTest::newRow("the longest") << QString("abcd ").repeated(200).trimmed() + "e";
    }
    void reasonIsPrintedWhole()
    {
        QFETCH(QString, reason);
        WorkFolder folder;
        FixedDay day(QDate(2026, 12, 14));
        InvoiceLetterhead letterhead;
        MessageLog log;
        Fixtures::client("Bianchi", "Anna");
        Fixtures::invoice({.year = 2026, .number = 1, .total = 122, .date = "02/03/26"});
        // What should survive: no outer blanks and no more than the limit. None of the rows is
        // long enough to be cut here.
        const QString kept = reason.trimmed().left(CreditNotes::ReasonLength);
        {
            const Connection db;
            QCOMPARE(
                CreditNotes::store(db, 2026, 1, 2026, {10, 0, 0, 0, 0, 0}, "10/03/26", kept).number,
                1);
            // One character over the limit. The amount of 1 fits in what is left of the invoice,
            // so the length alone causes the refusal.
            QCOMPARE(CreditNotes::store(db, 2026, 1, 2026, {1, 0, 0, 0, 0, 0}, "10/03/26",
                                        QString("y").repeated(CreditNotes::ReasonLength + 1))
                         .refusal,
                     QString("Causale troppo lunga: al massimo 1000 caratteri (sono 1001)"));
        }
        QWidget *note = Ui::open("NotaDiCredito");
        // The box stops at the same length the store accepts, so both must follow the one
        // constant.
        QCOMPARE(note->findChild<QLineEdit *>("Text14")->maxLength(), CreditNotes::ReasonLength);
        QWidget *list = Ui::open("ElencoNoteDiCredito");
        Ui::click(list, "Command1");
        // The refused note left no row, so row 0 is the note with the reason under test.
        list->findChild<ResultList *>("ListView1")->selectRow(0);
        Printing::Recorder recorder;
        Ui::click(list, "Command3");
        QCOMPARE(recorder.count(), 1);
        QString printed;
        double lastReasonY = 0;
        double totalY = 0;
        for (const RecordingPage::Text &text : recorder.last().texts) {
            // The first line starts with "Causale: ", nine characters, and the following ones with
            // nine blanks, so cutting nine leaves the reason in both cases. Another text indented
            // that far would be taken for part of it.
            if (text.text.startsWith("Causale: ") || text.text.startsWith(QString(9, ' '))) {
                QVERIFY2(text.text.size() <= 9 + 66, qPrintable(text.text));
                printed += text.text.mid(9);
                lastReasonY = std::max(lastReasonY, text.y);
            }
            if (text.text.startsWith("Totale stornato"))
                totalY = text.y;
        }
        // Blanks are ignored because a line break may swallow one; letters and their order must
        // match.
        QCOMPARE(printed.remove(' '), QString(kept).remove(' '));
        // Heights grow down the page. If no total is printed totalY stays 0 and this fails as
        // well.
        QVERIFY(totalY > lastReasonY);
        QCOMPARE(log.takeSummary(), QStringList());
        Ui::closeAll();
    }
};

ZAMPALOG_TEST(CreditNoteScreensTest)
#include "CreditNoteScreensTest.moc"
