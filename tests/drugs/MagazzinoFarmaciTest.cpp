/*
 * Drives the stock screen through its widgets and checks the boxes, the messages, the list and the
 * rows stored in MovimentiFarmaci. Before each test init makes a work folder, fixes today at
 * 15/05/2027 and imports the drug catalogue; cleanup closes the windows and releases both. The
 * tests open the screen with openStock, type codes with scan and read the list back with
 * stockLines. MessageLog collects what the program says, and takeSummary empties it, so each check
 * sees just the messages since the one before. The last test opens the main window instead, for
 * its notice of lots near their expiry.
 */
#include "DrugFixtures.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "core/Settings.h"
#include "core/stores/DrugCatalogue.h"
#include "core/stores/DrugStock.h"
#include "ui/ResultList.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// Returns null when the screen does not open, show or become active in time, so callers check the
// pointer before they use it.
QWidget *openStock()
{
    QWidget *screen = Ui::open("MagazzinoFarmaci");
    if (!screen || !QTest::qWaitForWindowExposed(screen))
        return nullptr;
    // QApplication::focusWidget() gives a widget only while a window of the program is active, and
    // a test compares it right after opening.
    screen->activateWindow();
    return QTest::qWaitForWindowActive(screen) ? screen : nullptr;
}

// The list's lines, each as its cells joined by " | ", top first.
QStringList stockLines(QWidget *screen)
{
    QStringList lines;
    auto *list = screen->findChild<ResultList *>("ListView1");
    for (int row = 0; row < list->count(); ++row) {
        QStringList cells;
        // The five columns are the drug, its AIC, the lot, the expiry and the packs; a cell
        // without text still takes its place between the bars.
        for (int column = 0; column < 5; ++column)
            cells << list->text(row, column);
        lines << cells.join(" | ");
    }
    return lines;
}

// A scanner types the code and ends it with Enter.
void scan(QWidget *screen, const QString &code)
{
    auto *box = screen->findChild<QLineEdit *>("Text1");
    box->setFocus(Qt::OtherFocusReason);
    // With the old text selected, the first key replaces it, so a second scan does not add to the
    // first.
    box->selectAll();
    QTest::keyClicks(box, code);
    // Tab takes the focus out of the box, as a user who goes on to the next one would.
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

// The stock's screen: a delivery scanned from its pack, packs handed to an owner, and the
// stock by lot, by drug and near its expiry.
class MagazzinoFarmaciTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The folder comes first, since the connection below is opened and the catalogue imported
        // with it in place.
        m_folder = std::make_unique<WorkFolder>();
        m_day = std::make_unique<FixedDay>(QDate(2027, 5, 15));
        const Connection db;
        QVERIFY(DrugCatalogue::importText(db, DrugFixtures::Catalogue).imported());
    }
    void cleanup()
    {
        // The windows go before the fixed day and the folder they were opened with, the reverse of
        // the order in init.
        Ui::closeAll();
        m_day.reset();
        m_folder.reset();
    }

    void aScannedCodeFillsDrugLotAndExpiry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("boxes"); // Text1, Text2, Text3, Text4
        // The GTIN 08012345000011 is turned into the drug's AIC, which replaces the scanned text
        // in Text1; 270630 shows as 30/06/2027.
        QTest::newRow("GS1 code") << "01080123450000111727063010AB123"
                                  << QStringList{"104512018",
                                                 "AMOXIVET 250 mg - 10 compresse divisibili",
                                                 "AB123", "30/06/2027"};
        // An AIC or a bare GTIN says nothing of the pack itself, so lot and expiry stay empty.
        QTest::newRow("AIC") << "104990024"
                             << QStringList{"104990024", "FIPROSPOT 134 mg - 3 pipette da 0,67 ml",
                                            "", ""};
        QTest::newRow("GTIN") << "08012345000073"
                              << QStringList{"104990012", "FIPROSPOT 50 mg - 1 pipetta da 0,5 ml",
                                             "", ""};
        // The typed code stays in its box and no message appears at this point; the refusal comes
        // when the movement is recorded, as checksInOrder shows.
        QTest::newRow("not in the catalogue")
            << "109999999" << QStringList{"109999999", "", "", ""};
    }
    void aScannedCodeFillsDrugLotAndExpiry()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, boxes);
        MessageLog log;
        QWidget *screen = openStock();
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QString("Magazzino Farmaci"));
        // The code box has the focus on opening, so a scanner can type at once.
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QLineEdit *>("Text1"));
        scan(screen, typed);
        QCOMPARE((QStringList{Ui::text(screen, "Text1"), Ui::text(screen, "Text2"),
                              Ui::text(screen, "Text3"), Ui::text(screen, "Text4")}),
                 boxes);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void aDeliveryThenPacksHandedToAnOwner()
    {
        const qint64 owner = Fixtures::client("Rossi", "Mario");
        const qint64 fido = Fixtures::patient("Fido", owner);
        MessageLog log;
        QWidget *screen = openStock();
        QVERIFY(screen);
        scan(screen, "01080123450000111727063010AB123");
        // No kind of movement is chosen for the delivery: the screen opens ready to load, and the
        // 10 packs are added to the stock.
        Ui::setText(screen, "Text5", "10");
        Ui::setText(screen, "Text7", "Grossista Veterinario");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Movimento registrato"});
        QCOMPARE(stockLines(screen),
                 QStringList{"AMOXIVET 250 mg - 10 compresse divisibili | 104512018 | AB123 | "
                             "30/06/2027 | 10"});
        // The drug's box is emptied after a movement is recorded, ready for the next scan.
        QCOMPARE(Ui::text(screen, "Text1"), QString());

        Ui::choose(screen, "Combo1", "Consegna al proprietario");
        // The box that took the wholesaler's name is of no use when packs go to an owner.
        QVERIFY(!screen->findChild<QLineEdit *>("Text7")->isEnabled());
        Ui::setText(screen, "Text8", "Rossi");
        Ui::setText(screen, "Text9", "Mario");
        // Looks up the client by the surname and name typed above and puts the code found in
        // Text10.
        Ui::click(screen, "Command4");
        QCOMPARE(Ui::text(screen, "Text10"), QString::number(owner));
        // An AIC fills in the drug only, so the lot is typed by hand. The expiry is not typed, and
        // the lot's line still shows 30/06/2027 afterwards.
        scan(screen, "104512018");
        Ui::setText(screen, "Text3", "AB123");
        Ui::setText(screen, "Text5", "12");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Giacenza insufficiente: del lotto AB123 restano 10 "
                             "confezioni."});
        // The refused movement left the other boxes as they were: correcting the packs is enough
        // to record it, and 10 - 4 leaves 6.
        Ui::setText(screen, "Text5", "4");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Movimento registrato"});
        QCOMPARE(stockLines(screen),
                 QStringList{"AMOXIVET 250 mg - 10 compresse divisibili | 104512018 | AB123 | "
                             "30/06/2027 | 6"});
        const QList<QVariantMap> rows = TestDb::rows(
            "SELECT * FROM MovimentiFarmaci WHERE tipo_movimento = 'Consegna al proprietario'");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("Codice_cliente").toLongLong(), owner);
        // The patient was never picked on the screen: Fido is the only one the test gave this
        // owner, and the movement carries its code.
        QCOMPARE(rows[0].value("Codice_paziente").toLongLong(), fido);
        // Packs that leave the stock are stored with a minus sign, though the user types 4.
        QCOMPARE(rows[0].value("confezioni").toInt(), -4);
        QCOMPARE(rows[0].value("giorno").toString(), QString("2027-05-15"));
    }

    // The checks before a movement is recorded, in order.
    void checksInOrder_data()
    {
        // A flat list of pairs, the box's name and then its text. Each row fills one box more than
        // the check before it needs, so that the next check is the one that answers.
        QTest::addColumn<QStringList>("typed"); // box, text...
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no drug") << QStringList()
                                 << QStringList{"Error:ERRORE:Inserire il Farmaco", "Beep"};
        QTest::newRow("not in the catalogue")
            << QStringList{"Text1", "109999999"}
            << QStringList{"Error:ERRORE:Farmaco non trovato nel catalogo: importare l'elenco dei "
                           "medicinali veterinari da \"Catalogo Farmaci\""};
        QTest::newRow("no lot") << QStringList{"Text1", "104512018"}
                                << QStringList{"Error:ERRORE:Inserire il Lotto", "Beep"};
        QTest::newRow("no expiry") << QStringList{"Text1", "104512018", "Text3", "L1"}
                                   << QStringList{"Error:ERRORE:Inserire la Scadenza", "Beep"};
        // 06/2028 passes as an expiry although it has no day: the message is already the one about
        // the packs.
        QTest::newRow("no packs")
            << QStringList{"Text1", "104512018", "Text3", "L1", "Text4", "06/2028"}
            << QStringList{"Error:ERRORE:Inserire il numero di Confezioni (un numero intero "
                           "maggiore di zero)"};
        QTest::newRow("negative packs")
            << QStringList{"Text1", "104512018", "Text3", "L1", "Text4", "06/2028", "Text5", "-2"}
            << QStringList{"Error:ERRORE:Inserire il numero di Confezioni (un numero intero "
                           "maggiore di zero)"};
    }
    void checksInOrder()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, messages);
        MessageLog log;
        QWidget *screen = openStock();
        QVERIFY(screen);
        // Stepping by two takes a box with its text. The size is signed, so an empty list gives 1
        // < 0 and the loop does not run.
        for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
            Ui::setText(screen, typed.at(i), typed.at(i + 1));
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), messages);
        // A refused movement must leave no row behind.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM MovimentiFarmaci").toInt(), 0);
    }

    void theListShowsLotsDrugsOrThoseNearTheirExpiry()
    {
        MessageLog log;
        QWidget *screen = openStock();
        QVERIFY(screen);
        // AIC, lot, expiry and packs. Seen from 15/05/2027 the lots expire in 46 days (A1), in
        // more than a year (A2) and in 66 days (F1).
        const QList<QStringList> loads{{"104512018", "A1", "30/06/2027", "2"},
                                       {"104512018", "A2", "31/12/2028", "3"},
                                       {"104990012", "F1", "20/07/2027", "1"}};
        for (const QStringList &load : loads) {
            Ui::setText(screen, "Text1", load[0]);
            Ui::setText(screen, "Text3", load[1]);
            Ui::setText(screen, "Text4", load[2]);
            Ui::setText(screen, "Text5", load[3]);
            Ui::click(screen, "Command1");
            QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Movimento registrato"});
        }
        QCOMPARE(stockLines(screen).size(), 3);
        screen->findChild<QRadioButton *>("Option2")->setChecked(true);
        // By drug the lots are added up, 2 + 3 = 5 for AMOXIVET; the lot's cell is empty and the
        // expiry is the earliest of its lots.
        QCOMPARE(stockLines(screen),
                 (QStringList{"AMOXIVET 250 mg - 10 compresse divisibili | 104512018 |  | "
                              "30/06/2027 | 5",
                              "FIPROSPOT 50 mg - 1 pipetta da 0,5 ml | 104990012 |  | 20/07/2027 "
                              "| 1"}));
        screen->findChild<QRadioButton *>("Option3")->setChecked(true);
        // Only A1, 46 days away, counts as near its expiry; F1 at 66 days is left out.
        QCOMPARE(stockLines(screen),
                 (QStringList{"AMOXIVET 250 mg - 10 compresse divisibili | 104512018 | A1 | "
                              "30/06/2027 | 2"}));
    }

    // The main window tells of the lots near their expiry once a day on each desk.
    void theMainWindowTellsOnceADay()
    {
        Settings::useFile(m_folder->filePath("impostazioni.ini"));
        // A failed check leaves the test at once, so the settings file is put back by a guard and
        // not by a last line that might not be reached.
        const auto settingsFile = qScopeGuard([] { Settings::useFile(QString()); });
        MessageLog log;
        const auto mainWindowSays = [&log] {
            QWidget *main = Ui::open("Inizio");
            if (!main)
                return QStringList{"no main window"};
            // Lets events still queued after opening run, so that a message shown from one of them
            // is in the log before the window closes.
            QCoreApplication::processEvents();
            main->close();
            // processEvents does not carry out deleteLater at this level; sending these events by
            // hand destroys the closed window before the next one opens.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return log.takeSummary();
        };
        // With no stock there is nothing to tell, and this silent opening does not use up the day:
        // the notice still appears below.
        QCOMPARE(mainWindowSays(), QStringList());
        {
            const Connection db;
            // The edges of the 60 days from 15/05/2027: 14/07 is day 60 and is told, 15/07 is day
            // 61 and is not. A0 has already expired and is told as well.
            for (const auto &[lot, expiry, packs] :
                 {std::tuple{"A1", "2027-07-14", 2}, std::tuple{"A2", "2027-07-15", 3},
                  std::tuple{"A0", "2027-05-01", 1}}) {
                StockMovement load;
                load.aic = "104512018";
                load.lot = lot;
                load.expiry = expiry;
                load.packs = packs;
                load.day = "2027-04-01";
                QVERIFY(DrugStock::record(db, load).ok());
            }
        }
        // The earliest expiry comes first, although A0 was recorded last, and a single pack is
        // written in the singular.
        const QString notice =
            "Notice:Zampalog:Lotti di farmaci in scadenza entro 60 giorni:\n"
            "- AMOXIVET 250 mg - 10 compresse divisibili (AIC 104512018), lotto A0: 1 confezione, "
            "scaduto il 01/05/2027\n"
            "- AMOXIVET 250 mg - 10 compresse divisibili (AIC 104512018), lotto A1: 2 confezioni, "
            "scade il 14/07/2027\n"
            "Le giacenze sono in \"Magazzino Farmaci\".";
        QCOMPARE(mainWindowSays(), QStringList{notice});
        QCOMPARE(mainWindowSays(), QStringList());
        {
            // Stands in for the fixed day of init until the block ends; on the new day the notice
            // is due again.
            FixedDay nextDay(QDate(2027, 5, 16));
            QCOMPARE(mainWindowSays().size(), 1);
        }
    }

private:
    // Pointers, because Qt Test runs the tests on one object: init can make a new folder and day
    // for each and cleanup can end them.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<FixedDay> m_day;
};

ZAMPALOG_TEST(MagazzinoFarmaciTest)

#include "MagazzinoFarmaciTest.moc"
