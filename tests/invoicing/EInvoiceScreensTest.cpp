/*
 * Follows an invoice through the screens that enter, search, print and turn it into an electronic
 * file, with attention to the IVA rate taken from its date. A fixed day in December 2026 makes 22%
 * today's rate and 2026 the year of the numbering, while typed dates reach back into earlier
 * rates. init() gives each test its own work folder and settings file, and most tests then save a
 * valid studio or add a client before issuing an invoice. Messages are collected in a log, which
 * must exist before a screen asks a question, as the answer is queued in it. The remaining tests
 * cover the permissions of written files, the invoice menu and the studio's own data.
 */
#include "core/Clock.h"
#include "core/Settings.h"
#include "core/ShortDate.h"
#include "core/stores/Invoices.h"
#include "core/tax/ElectronicInvoice.h"
#include "core/tax/StudioData.h"
#include "core/tax/VatRates.h"
#include "invoicing/InvoicePrint.h"
#include "printing/Letterhead.h"
#include "printing/Printing.h"
#include "printing/RecordingPage.h"
#include "shell/Screens.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/ResultList.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// The order in which a list of fees fills the entry screen: fee i goes into box i, so a list may
// hold six at most.
const char *const feeBoxes[] = {"Text1", "Text2", "Text3", "Text4", "Text13", "Text10"};

// Data that passes the checks of the studio screen and of the electronic invoice; tests spoil one
// value at a time. A rate of 0 stands for no rate chosen.
StudioData validStudio(int rate)
{
    StudioData data;
    data.surname = QStringLiteral("Bianchi");
    data.name = QStringLiteral("Luca");
    data.vatNumber = QStringLiteral("01234567897");
    data.taxCode = QStringLiteral("BNCLCU70A01H501O");
    data.address = QStringLiteral("Via Appia Nuova 12");
    data.postCode = QStringLiteral("00183");
    data.town = QStringLiteral("Roma");
    data.province = QStringLiteral("RM");
    data.vatRate = rate;
    return data;
}

// The caption of the label that stands for `control`.
QString captionOf(QWidget *screen, const QString &control)
{
    const QWidget *box = screen->findChild<QWidget *>(control);
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        // Labels are matched through their buddy, not their name. The test of box matters: labels
        // without a buddy return null, and a missing control would otherwise match the first of
        // them.
        if (box && label->buddy() == box)
            return label->text();
    }
    // A text no caption has, so that a failed comparison says what went wrong.
    return QStringLiteral("<no label>");
}

// One number serves as both VAT number and tax code, and the address is the same for all. Returns
// the new client's code.
qint64 addClient(const QString &kind, const QString &surname, const QString &name,
                 const QString &vatNumber)
{
    TestDb::exec("INSERT INTO Anagrafica (tipo_persona, cognome, nome, indirizzo, cap, citta, "
                 "provincia, partita_iva, codice_fiscale) VALUES (?, ?, ?, 'Via Tuscolana 5', "
                 "'00181', 'Roma', 'RM', ?, ?)",
                 {kind, surname, name, vatNumber, vatNumber});
    // The highest code is the row just inserted, as nothing else is written in between.
    return TestDb::scalar("SELECT MAX(Codice_cliente) FROM Anagrafica").toLongLong();
}

// Issues an invoice through its entry screen, as the receptionist does.
void issue(const QString &screen, const QStringList &fees, const QString &surname,
           const QString &name = QString(), const QString &date = QString())
{
    // Needs a live MessageLog and a client already stored under this name. It checks nothing
    // itself: the messages stay in the log for the caller to read or clear.
    QWidget *entry = Ui::open(screen);
    for (int i = 0; i < fees.size(); ++i)
        Ui::setText(entry, feeBoxes[i], fees[i]);
    // Without a date the one the screen opens with stays, which is the fixed day.
    if (!date.isEmpty())
        Ui::setText(entry, "Text12", date);
    Ui::setText(entry, "Text7", surname);
    if (!name.isEmpty())
        Ui::setText(entry, "Text8", name);
    Ui::click(entry, "Command3");
    // A date of another year than the numbering's is asked about: yes.
    if (const std::optional<QDate> day = ShortDate::day(date);
        day && day->year() != Clock::currentYear())
        MessageLog::innermost()->answer(true);
    // Asks and saves in one go, so the yes must be queued beforehand. For 15/06/10 the year 2010
    // differs from 2026 and the question comes.
    Ui::click(entry, "Command1");
}

} // namespace

// The IVA rate on the entry, search and print of invoices; the two electronic-invoice screens.
class EInvoiceScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<WorkFolder>();
        m_day = std::make_unique<FixedDay>(QDate(2026, 12, 13));
        // The settings file lies inside the work folder, so a rate or studio saved by one test
        // does not reach the next.
        Settings::useFile(m_folder->filePath(QStringLiteral("impostazioni.ini")));
    }
    void cleanup()
    {
        // Undoes init() backwards: screens closed, settings turned away from the file, then the
        // day and the folder that held it.
        Ui::closeAll();
        Settings::useFile(QString());
        m_day.reset();
        m_folder.reset();
    }

    // The same fees on both entry screens, dated in each period of the rates: whatever the
    // studio once chose, an invoice takes the rate in force on its date.
    void entryScreensUseTheRateOfTheDate_data()
    {
        // "chosen" is the rate in the studio's data and must not matter. "shown" lists the sum of
        // the fees, the taxable amount, the 2% and the IVA; a legal client adds two more figures,
        // Text15 and Text16.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("fees");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("storedRate");
        // At 20% a private total splits as 100 + 2 + 20, so 122 gives a round 100. The IVA here is
        // 20% of 100, without the 2.
        QTest::newRow("private, 2010") << 0 << "InserimentoS"
                                       << "15/06/10" << QStringList{"100", "22"} << "IVA 20%"
                                       << QStringList{"122", "100", "2", "20"} << 20;
        // 100 in the same proportions: 100 / 1,22 = 81,97, then 1,64 and 16,39, which add up to
        // 100. The 22% in the studio's data changes nothing.
        QTest::newRow("private, 2010, 22% once chosen")
            << 22 << "InserimentoS"
            << "15/06/10" << QStringList{"100", "0"} << "IVA 20%"
            << QStringList{"100", "81,97", "1,64", "16,39"} << 20;
        // From 21% on the IVA counts the 2 as well: 21% of 102 is 21,42, and 100 + 2 + 21,42 =
        // 123,42.
        QTest::newRow("private, 2012") << 0 << "InserimentoS"
                                       << "15/06/12" << QStringList{"100", "23,42"} << "IVA 21%"
                                       << QStringList{"123,42", "100", "2", "21,42"} << 21;
        // The same way of reckoning at 22%: 22% of 102 is 22,44 and the total 124,44.
        QTest::newRow("private, today, 20% once chosen")
            << 20 << "InserimentoS"
            << "13/12/26" << QStringList{"100", "24,44"} << "IVA 22%"
            << QStringList{"124,44", "100", "2", "22,44"} << 22;
        // For a legal client the typed fees are the total less a fifth of the taxable amount: 1000
        // + 20 + 204 = 1224, and 1224 - 200 = 1024. The IVA is 20% of 1020 here, unlike the
        // private client's at the same rate.
        QTest::newRow("legal, 2010")
            << 0 << "InserimentoSG"
            << "15/06/10" << QStringList{"1000", "24"} << "IVA 20%"
            << QStringList{"1024", "1000", "20", "204", "200", "1224"} << 20;
        // Again with the rate of today: 124,44 - 20 = 104,44, the sum of the two fees.
        QTest::newRow("legal, today")
            << 0 << "InserimentoSG"
            << "13/12/26" << QStringList{"100", "4,44"} << "IVA 22%"
            << QStringList{"104,44", "100", "2", "22,44", "20", "124,44"} << 22;
    }
    void entryScreensUseTheRateOfTheDate()
    {
        QFETCH(int, chosen);
        QFETCH(QString, screen);
        QFETCH(QString, date);
        QFETCH(QStringList, fees);
        QFETCH(QStringList, shown);
        // Saved before the entry screen opens, so a rate taken from the studio would already show
        // there.
        QVERIFY(Studio::save(validStudio(chosen)));
        MessageLog log;
        const bool legal = screen == "InserimentoSG";
        // A legal client has a surname only, which is why the first name is left out of the search
        // below.
        addClient(legal ? "Giuridica" : "Fisica", "Verdi", legal ? "" : "Anna", "12345678903");
        // Opened before any date is typed.
        QWidget *entry = Ui::open(screen);
        // At opening, the rate of today.
        QCOMPARE(captionOf(entry, "Text6"), QString("IVA 22%"));
        for (int i = 0; i < fees.size(); ++i)
            Ui::setText(entry, feeBoxes[i], fees[i]);
        Ui::setText(entry, "Text12", date);
        Ui::setText(entry, "Text7", "Verdi");
        if (!legal)
            Ui::setText(entry, "Text8", "Anna");
        // Calculates with the typed date; the caption compared next must have moved to that date's
        // rate.
        Ui::click(entry, "Command3");
        // Compares with the column of that name in the current row, which is why "caption" is not
        // fetched above.
        QTEST(captionOf(entry, "Text6"), "caption");
        QStringList got{Ui::text(entry, "Text11"), Ui::text(entry, "Text14"),
                        Ui::text(entry, "Text5"), Ui::text(entry, "Text6")};
        if (legal)
            got << Ui::text(entry, "Text15") << Ui::text(entry, "Text16");
        QCOMPARE(got, shown);
        QStringList expected;
        // Another year than 2026 brings a question, answered yes in advance. The number stays
        // 1/2026 whatever the date, and the question says so: "10" becomes 2010.
        if (!date.endsWith("/26")) {
            log.answer(true);
            expected << "Confirmation:CONFERMA:La data è del 20" + date.right(2) +
                            " ma la fattura avrà il numero 1/2026: continuare?";
        }
        Ui::click(entry, "Command1");
        expected << "Confirmation:CONFERMA:Inserimento effettuato: fattura N° 1/2026";
        QCOMPARE(log.takeSummary(), expected);
        // The rate itself is stored with the invoice, not just the amounts.
        QTEST(TestDb::scalar("SELECT aliquota_iva FROM Fatture").toInt(), "storedRate");
    }

    // A date changed after the calculation still sets the rate of the stored invoice.
    void saveTakesTheRateOfTheDateAsSaved()
    {
        MessageLog log;
        addClient("Fisica", "Verdi", "Anna", "12345678903");
        QWidget *entry = Ui::open("InserimentoS");
        // 122 at 22% is 100 with the 2% inside, plus 22 of IVA; at 20% the same 122 holds 20. The
        // two results tell which rate was used.
        Ui::setText(entry, "Text1", "122");
        Ui::setText(entry, "Text7", "Verdi");
        Ui::setText(entry, "Text8", "Anna");
        Ui::click(entry, "Command3");
        QCOMPARE(Ui::text(entry, "Text6"), QString("22"));
        // The calculation is not asked for again, so the boxes still hold the figures at 22% when
        // the save begins.
        Ui::setText(entry, "Text12", "15/06/10");
        log.answer(true);
        Ui::click(entry, "Command1");
        // The question about the year and the confirmation.
        QCOMPARE(log.takeSummary().size(), 2);
        QCOMPARE(TestDb::scalar("SELECT aliquota_iva FROM Fatture").toInt(), 20);
        // The amount follows the rate: storing 20 beside an IVA of 22 would make the invoice
        // contradict itself.
        QCOMPARE(TestDb::scalar("SELECT iva_20 FROM Fatture").toDouble(), 20.0);
    }

    // Invoices keep the rate they were computed at: the search by number shows each one's own.
    void searchShowsTheInvoiceRate()
    {
        MessageLog log;
        addClient("Fisica", "Verdi", "Anna", "12345678903");
        // Dated 2010 but numbered 1 of 2026, since numbers follow the current year; the next one
        // is number 2.
        issue("InserimentoS", {"122"}, "Verdi", "Anna", "15/06/10");
        issue("InserimentoS", {"124,44"}, "Verdi", "Anna");
        QCOMPARE(log.takeSummary().size(), 3); // the 2010 date asked about, then two saved

        QWidget *search = Ui::open("RicercaSperS");
        // The 22% invoice is looked up first and the 20% one after it on the same screen, so a
        // caption left over from the first search would show.
        Ui::setText(search, "Text7", "2");
        Ui::click(search, "Command3");
        QCOMPARE(captionOf(search, "Text6"), QString("IVA 22%"));
        QCOMPARE(Ui::text(search, "Text6"), QString("22,44"));
        Ui::setText(search, "Text7", "1");
        Ui::click(search, "Command3");
        QCOMPARE(captionOf(search, "Text6"), QString("IVA 20%"));
        QCOMPARE(Ui::text(search, "Text6"), QString("20"));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void printedInvoiceNamesItsRate_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("label");
        // This label is written "Iva", the other two "IVA"; the comparison keeps the difference.
        QTest::newRow("20%") << 20 << "Iva 20%";
        QTest::newRow("21%") << 21 << "IVA 21%";
        QTest::newRow("22%") << 22 << "IVA 22%";
    }
    void printedInvoiceNamesItsRate()
    {
        QFETCH(int, rate);
        QFETCH(QString, label);
        Printing::Recorder recorder;
        // The amounts are the same for the three rates, so the rate can reach the page only
        // through vatRate and not by reckoning it back from the figures.
        Invoice invoice;
        invoice.number = 1;
        invoice.year = 2026;
        invoice.visit = 124.44;
        invoice.vaccines = 0;
        invoice.taxable = 100;
        invoice.enpav = 2;
        invoice.vat = 22.44;
        invoice.total = 124.44;
        invoice.state = Invoices::Issued;
        invoice.vatRate = rate;
        QStringList texts;
        // If printing fails the list stays empty and the count below is 0, so the failure still
        // shows.
        if (InvoicePrint::print(invoice, InvoiceClient(), InvoicePrint::ByClientLabel)) {
            for (const RecordingPage::Text &text : recorder.last().texts)
                texts << text.text;
        }
        const QString row = label.leftJustified(26) + "22,44";
        // The row is expected twice on the page. It is compared whole, with the label padded to 26
        // characters.
        QCOMPARE(texts.count(row), 2);
    }

    // What the program writes with names, tax codes and addresses is the user's alone: the file
    // 0600, a folder the program makes for it 0700, whatever the umask.
    void outputFilesAreTheOwnersOnly_data()
    {
        // The value picks the branch in the test; the printed consent is whatever matches none of
        // the others.
        QTest::addColumn<QString>("output");
        QTest::newRow("electronic invoice") << "fattura elettronica";
        QTest::newRow("electronic invoice in a folder of its own") << "cartella nuova";
        QTest::newRow("printed invoice") << "fattura stampata";
        QTest::newRow("printed consent") << "consenso stampato";
    }
    void outputFilesAreTheOwnersOnly()
    {
        QFETCH(QString, output);
        QVERIFY(Studio::save(validStudio(22)));
        MessageLog log;
        addClient("Giuridica", "Canile Sereno", "", "09876543217");
        issue("InserimentoSG", {"104,44"}, "Canile Sereno");
        // Drops the confirmation of the invoice, which is not what this test looks at.
        log.clear();
        // With a umask of 0 the system removes no permission, so what is found later is what the
        // program itself asked for. The guard puts the old value back even when a check returns
        // early.
        const mode_t usual = ::umask(0);
        const auto restore = qScopeGuard([usual] { ::umask(usual); });
        QString path;
        if (output == "fattura elettronica" || output == "cartella nuova") {
            // The first case names two nested folders that the test does not create, so the
            // program has to make them.
            const QString folder = output == "cartella nuova"
                                       ? QDir::current().filePath("nuova/fatture")
                                       : ElectronicInvoice::defaultFolder();
            const ElectronicInvoice::Outcome outcome = ElectronicInvoice::generate(1, 2026, folder);
            QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join('\n')));
            path = outcome.path;
        } else if (output == "fattura stampata") {
            QTemporaryDir letterheads;
            QFile letterhead(letterheads.filePath("PTV-fattura.txt"));
            QVERIFY(letterhead.open(QIODevice::WriteOnly));
            letterhead.write("Uno\nDue\nTre\nQuattro\n");
            // Closed so that the four lines are on disk before the print reads them.
            letterhead.close();
            Letterhead::setFolder(letterheads.path());
            // Declared after the temporary folder and so run before it is removed: the letterhead
            // never points at a folder that is gone.
            const auto back = qScopeGuard([] { Letterhead::setFolder(QString()); });
            QWidget *screen = Ui::open("Stampas");
            Ui::click(screen, "Option2");
            Ui::setText(screen, "Text7", "Canile Sereno");
            Ui::click(screen, "Command3");
            auto *list = screen->findChild<ResultList *>("ListView1");
            QVERIFY(list && list->count() == 1);
            // Selects the whole row, as a click in the list would; the print command works on the
            // selected invoice.
            list->selectionModel()->select(list->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
            Ui::click(screen, "Command1");
        } else {
            QWidget *screen = Ui::open("Trattpers");
            Ui::setText(screen, "Text1", "Canile Sereno");
            Ui::click(screen, "Command1");
        }
        // The two printing branches leave the path empty, as their screens do not hand it back.
        // The PDF is looked for instead, and there must be exactly one to know which it is.
        if (path.isEmpty()) {
            const QStringList files = QDir("stampe").entryList({"*.pdf"}, QDir::Files);
            QCOMPARE(files.size(), 1);
            path = QDir("stampe").absoluteFilePath(files[0]);
        }
        log.clear();
        // Qt keeps one hexadecimal digit each for owner, user, group and others. The mask drops
        // the owner's, which repeats the user's, so the file must give 0x0600 and its folder
        // 0x0700: nothing for group or others.
        QCOMPARE(QFile::permissions(path) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(QFile::permissions(QFileInfo(path).absolutePath()) & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    void menuEndsWithTheNewCommands()
    {
        QWidget *main = Screens::open("Inizio");
        const QList<QAction *> commands = main->findChild<QMenu *>("nmuFatture")->actions();
        // Guards the positions counted from the end below, which would be out of range in a
        // shorter menu.
        QVERIFY(commands.size() >= 3);
        // Counted from the end, so commands added higher up in the menu do not disturb the test.
        QCOMPARE(commands.at(commands.size() - 3)->objectName(), QString("mnuDatiFiscali"));
        QCOMPARE(commands.at(commands.size() - 2)->objectName(), QString("mnuFatturaElettronica"));
        QCOMPARE(commands.last()->objectName(), QString("mnuSistemaTS"));
        QVERIFY(commands.at(commands.size() - 3)->isEnabled());
        QVERIFY(commands.at(commands.size() - 2)->isEnabled());
        QVERIFY(commands.last()->isEnabled());
        commands.at(commands.size() - 2)->trigger();
        QWidget *screen = Screens::open("FatturaElettronica");
        QCOMPARE(screen->windowTitle(), QString("Fattura Elettronica"));
    }

    void studioScreenChecksAndKeeps()
    {
        MessageLog log;
        QWidget *screen = Ui::open("DatiFiscaliStudio");
        QCOMPARE(screen->windowTitle(), QString("Dati fiscali dello studio"));
        QCOMPARE(Ui::text(screen, "Text9"), QString("1"));
        // The built-in periods, with no rate of the studio's own yet.
        QCOMPARE(screen->findChild<QLabel *>("Label20")->text(),
                 QString("20% fino al 16/09/2011\n21% dal 17/09/2011\n22% dal 01/10/2013"));
        const StudioData data = validStudio(0);
        Ui::setText(screen, "Text1", data.surname);
        Ui::setText(screen, "Text2", data.name);
        // The valid number ends in 7; with 0 in its place the length is right and the check digit
        // alone is wrong.
        Ui::setText(screen, "Text3", "01234567890");
        // Typed in lower case, as the province is below; both must be kept in capitals.
        Ui::setText(screen, "Text4", "bnclcu70a01h501o");
        Ui::setText(screen, "Text5", data.address);
        Ui::setText(screen, "Text6", data.postCode);
        Ui::setText(screen, "Text7", data.town);
        Ui::setText(screen, "Text8", "rm");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Error:ERRORE:Partita IVA dello studio non valida: sono 11 cifre e "
                              "l'ultima è la cifra di controllo",
                              "Beep"}));
        // The cursor is put in the box at fault, so the user can correct it at once.
        QCOMPARE(screen->focusWidget(), screen->findChild<QWidget *>("Text3"));
        Ui::setText(screen, "Text3", data.vatNumber);
        // A rate of a new law, with its first day.
        Ui::setText(screen, "Text10", "23");
        // February has no day 31. The VAT number has been corrected by now, so the check reaches
        // this date.
        Ui::setText(screen, "Text11", "31/02/2027");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Error:ERRORE:Data di inizio dell'aliquota non valida: scriverla "
                              "come giorno/mese/anno, per esempio 01/01/2027",
                              "Beep"}));
        QCOMPARE(screen->focusWidget(), screen->findChild<QWidget *>("Text11"));
        Ui::setText(screen, "Text11", "01/01/2027");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        // Read back from where the studio's data is kept, not from the screen.
        const StudioData kept = Studio::load();
        QCOMPARE(kept.vatNumber, data.vatNumber);
        QCOMPARE(kept.taxCode, data.taxCode);
        QCOMPARE(kept.province, QString("RM"));
        // The new rate starts on its first day and not before: 23 on 1 January 2027, still 22 the
        // day before.
        QCOMPARE(VatRates::inForce(QDate(2027, 1, 1)), 23);
        QCOMPARE(VatRates::inForce(QDate(2026, 12, 31)), 22);

        // Opened again, the screen shows what was kept.
        screen = Ui::open("DatiFiscaliStudio");
        QCOMPARE(Ui::text(screen, "Text4"), data.taxCode);
        // The added rate becomes a fourth period after the built-in ones.
        QCOMPARE(screen->findChild<QLabel *>("Label20")->text(),
                 QString("20% fino al 16/09/2011\n21% dal "
                         "17/09/2011\n22% dal 01/10/2013\n23% dal "
                         "01/01/2027"));
    }

    void electronicInvoiceScreen()
    {
        QVERIFY(Studio::save(validStudio(22)));
        MessageLog log;
        const qint64 client = addClient("Giuridica", "Canile Sereno", "", "09876543217");
        issue("InserimentoSG", {"104,44"}, "Canile Sereno");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Confirmation:CONFERMA:Inserimento effettuato: fattura N° 1/2026"});

        QWidget *screen = Ui::open("FatturaElettronica");
        QCOMPARE(Ui::text(screen, "Text2"), QString("2026"));
        // No invoice has been searched yet, so there is nothing to generate from.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Cercare prima la fattura con il pulsante Cerca"});
        Ui::setText(screen, "Text1", "1");
        // Fills the screen from invoice 1 of the year already shown in Text2.
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text7"), QString("Canile Sereno"));
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(client));
        QCOMPARE(Ui::text(screen, "Text5"), QString("22%"));
        QCOMPARE(Ui::text(screen, "Text4"), QString("104,44"));

        // Three characters instead of seven: refused before a file is written or the code is kept
        // for the client.
        Ui::setText(screen, "Text12", "ABC");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Error:ERRORE:Codice Destinatario non valido: sono 7 lettere o "
                              "cifre, per esempio M5UXCR1 (0000000 se il cliente non ne ha uno)",
                              "Beep"}));
        // Seven characters in lower case are accepted and kept in capitals.
        Ui::setText(screen, "Text12", "m5uxcr1");
        Ui::click(screen, "Command1");
        // Takes whole messages instead of summaries, because the text holds a path that depends on
        // the work folder; kind and text are compared separately.
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().kind, Message::Notice);
        // The name is made of IT, the studio's tax code and 00001 for the first file.
        const QString path =
            QDir::current().filePath("fatture-elettroniche/ITBNCLCU70A01H501O_00001.xml");
        QVERIFY2(messages.first().text.contains(path), qPrintable(messages.first().text));
        QVERIFY(QFile::exists(path));
        // The recipient's code is kept per client, so that the next invoice can offer it.
        QCOMPARE(TestDb::scalar("SELECT codice_destinatario FROM DestinatariFatturaElettronica "
                                "WHERE Codice_cliente = ?",
                                {client})
                     .toString(),
                 QString("M5UXCR1"));

        // Found again, the client's recipient is there; a cancelled invoice is refused.
        TestDb::exec("UPDATE Fatture SET stato_fattura = 'Annullata'");
        // A new screen holds nothing from before, so the code it shows must come from the
        // database. The cancelled invoice can still be found; the refusal comes when the file is
        // asked for.
        screen = Ui::open("FatturaElettronica");
        Ui::setText(screen, "Text1", "1");
        Ui::click(screen, "Command3");
        QCOMPARE(Ui::text(screen, "Text12"), QString("M5UXCR1"));
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Fattura elettronica non generata:\n\n- La fattura "
                             "1/2026 è annullata: non si emette la fattura elettronica di una "
                             "fattura annullata"});
    }

private:
    // Pointers, so that each test gets new ones from init() and cleanup() can end them after the
    // screens are closed.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<FixedDay> m_day;
};

// The moc file is included below because the class with Q_OBJECT is declared in this source and
// not in a header.
ZAMPALOG_TEST(EInvoiceScreensTest)
#include "EInvoiceScreensTest.moc"
