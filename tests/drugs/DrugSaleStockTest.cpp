/*
 * Drives the drug sale screen through its widgets and checks what the sale leaves in the database.
 * Before each test a fresh work folder, a fixed day, an imported catalogue and one client are set
 * up. The tests load lots directly through DrugStock, fill in the screen with a drug picked from
 * the completer, press Command1, then compare the logged messages, the rows of Farmaci and
 * MovimentiFarmaci and the stock left by lot. Text10 holds the chosen drug's code, and whether it
 * is filled decides between a sale that unloads stock and a free-text one.
 */
#include "DrugFixtures.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "core/stores/DrugCatalogue.h"
#include "core/stores/DrugStock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

namespace {

void load(const QString &lot, const QString &expiry, int packs)
{
    // The kind is not set here, so the stock figures in the tests rest on the default kind being a
    // load. A failed QVERIFY leaves just this helper: the test is marked failed but goes on.
    const Connection db;
    StockMovement movement;
    movement.aic = "104512018";
    movement.lot = lot;
    movement.expiry = expiry;
    movement.packs = packs;
    movement.day = "2026-05-01";
    QVERIFY(DrugStock::record(db, movement).ok());
}

// The sale screen with the client found and the drug chosen from the catalogue's list.
QWidget *saleOfTheCatalogue(const QString &quantity)
{
    QWidget *screen = Ui::open("InserimentoF");
    if (!screen)
        return nullptr;
    auto *name = screen->findChild<QLineEdit *>("Text1");
    QCompleter *completer = name->completer();
    if (!completer)
        return nullptr;
    // The prefix reaches into the pack description because the catalogue has two AMOXIVET 250 mg
    // packs, of 10 and of 20 tablets. With exactly one match, currentCompletion() can be no other
    // pack.
    completer->setCompletionPrefix("amoxivet 250 mg - 10");
    if (completer->completionCount() != 1)
        return nullptr;
    const QString chosen = completer->currentCompletion();
    name->setText(chosen);
    // Setting the text from code does not make the completer emit activated, so the signal is
    // emitted by hand to stand for the user's pick.
    emit completer->activated(chosen);
    Ui::setText(screen, "Text2", quantity);
    Ui::setText(screen, "Text7", "Rossi");
    Ui::click(screen, "Command3");
    return screen;
}

} // namespace

// A drug sale whose drug is chosen from the catalogue unloads the stock; a typed name unloads
// nothing, as every sale did before.
class DrugSaleStockTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<WorkFolder>();
        m_day = std::make_unique<FixedDay>(QDate(2026, 5, 4));
        const Connection db;
        // The catalogue holds refused lines too, so imported() must be true for a list that is
        // taken in part.
        QVERIFY(DrugCatalogue::importText(db, DrugFixtures::Catalogue).imported());
        m_client = Fixtures::client("Rossi", "Mario");
    }
    void cleanup()
    {
        // Screens are closed while the fixed day and the folder still exist; those two then go in
        // the reverse order of their creation.
        Ui::closeAll();
        m_day.reset();
        m_folder.reset();
    }

    void aChosenDrugUnloadsTheNearestExpiryFirst()
    {
        // The later expiry is loaded first, so unloading in order of entry would fail. Of the 3
        // packs sold, 2 empty PRESTO and 1 comes from TARDI, leaving 0 and 4.
        load("TARDI", "2028-01-31", 5);
        load("PRESTO", "2026-09-30", 2);
        MessageLog log;
        QWidget *screen = saleOfTheCatalogue("3");
        QVERIFY(screen);
        QCOMPARE(Ui::text(screen, "Text1"),
                 QString("AMOXIVET 250 mg - 10 compresse divisibili (104512018)"));
        QCOMPARE(Ui::text(screen, "Text10"), QString("104512018"));
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        // The sale as every sale is kept, and the packs left the nearest lot first.
        const QList<QVariantMap> sales = TestDb::rows("SELECT * FROM Farmaci");
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales[0].value("Nome_farmaco").toString(),
                 QString("AMOXIVET 250 mg - 10 compresse divisibili (104512018)"));
        QCOMPARE(sales[0].value("Codice_cliente").toLongLong(), m_client);
        const Connection db;
        QCOMPARE(DrugStock::lotStock(db, "104512018", "PRESTO"), qint64(0));
        QCOMPARE(DrugStock::lotStock(db, "104512018", "TARDI"), qint64(4));
        // Unloads are stored with negative packs, which tells them from the two loads. A sale that
        // draws on two lots gives two rows.
        const QList<QVariantMap> unloads =
            TestDb::rows("SELECT * FROM MovimentiFarmaci WHERE confezioni < 0 ORDER BY codice");
        QCOMPARE(unloads.size(), 2);
        QCOMPARE(unloads[0].value("tipo_movimento").toString(),
                 QString("Consegna al proprietario"));
        QCOMPARE(unloads[0].value("Codice_cliente").toLongLong(), m_client);
        // The unload carries the fixed day, not the 2026-05-01 of the loads.
        QCOMPARE(unloads[0].value("giorno").toString(), QString("2026-05-04"));
    }

    void moreThanTheStockStoresNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        // 8 is one more than the 5 + 2 packs of both lots, so the limit is the drug's whole stock
        // and not one lot's.
        QTest::newRow("more packs") << "8"
                                    << "Error:ERRORE:Giacenza insufficiente: del farmaco "
                                       "104512018 restano 7 confezioni.";
        QTest::newRow("part of a pack") << "1,5"
                                        << "Error:ERRORE:Quantità Venduta non valida: per un "
                                           "farmaco del catalogo scrivere il numero di "
                                           "confezioni, per esempio 2";
    }
    void moreThanTheStockStoresNothing()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        load("TARDI", "2028-01-31", 5);
        load("PRESTO", "2026-09-30", 2);
        MessageLog log;
        QWidget *screen = saleOfTheCatalogue(quantity);
        QVERIFY(screen);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), (QStringList{message, "Beep"}));
        // A refused sale leaves no trace: no sale row, and just the two loads among the movements,
        // so no lot was partly unloaded.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Farmaci").toInt(), 0);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM MovimentiFarmaci").toInt(), 2);
    }

    // A name typed, or a chosen one typed over, is free text: the sale unloads nothing.
    void aTypedNameUnloadsNothing()
    {
        load("TARDI", "2028-01-31", 5);
        MessageLog log;
        QWidget *screen = saleOfTheCatalogue("2");
        QVERIFY(screen);
        auto *name = screen->findChild<QLineEdit *>("Text1");
        name->setFocus();
        name->end(false);
        // A real key press counts as an edit by the user, unlike setText(). It deletes the closing
        // bracket of the chosen name, which is enough to empty Text10.
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(Ui::text(screen, "Text10"), QString());
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Farmaci").toInt(), 1);
        // The one movement is the load made above.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM MovimentiFarmaci").toInt(), 1);
        const Connection db;
        QCOMPARE(DrugStock::lotStock(db, "104512018", "TARDI"), qint64(5));
    }

private:
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<FixedDay> m_day;
    qint64 m_client = 0;
};

ZAMPALOG_TEST(DrugSaleStockTest)

#include "DrugSaleStockTest.moc"
