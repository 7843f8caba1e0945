/*
 * Checks the stock kept by DrugStock: what a movement stores, when it is refused, and the totals
 * by lot, by drug and by expiry. Tests that touch the database first make a work folder, fix the
 * day and import the catalogue, since a movement of a drug outside it is refused; they then record
 * movements built by one helper and read the result back through DrugStock or by SQL. The last
 * test starts this same program twice as separate processes, which unload one shared lot at the
 * same time and report their counts on standard output.
 */
#include "DrugFixtures.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "core/stores/DrugCatalogue.h"
#include "core/stores/DrugStock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <array>

namespace {

// Together the desks try 120 unloads against 100 packs, so 20 must be refused. One desk alone,
// with 60, cannot empty the lot, so both have to take part.
constexpr int UnloadsPerDesk = 60;
constexpr int LoadedForTwoDesks = 100;

void loadCatalogue()
{
    const Connection db;
    DrugCatalogue::importText(db, DrugFixtures::Catalogue);
}

// Packs are given as a positive number for loads and unloads alike; the kind decides the sign that
// is stored. Expiry and supplier are filled in for a load alone, so an unload shows whether the
// expiry is taken from its lot.
StockMovement movement(MovementKind kind, const QString &lot, int packs,
                       const QString &aic = "104512018")
{
    StockMovement one;
    one.aic = aic;
    one.lot = lot;
    one.kind = kind;
    one.packs = packs;
    one.day = "2026-05-04";
    if (kind == MovementKind::Load) {
        one.expiry = "2027-06-30";
        one.supplier = "Grossista Veterinario";
    }
    return one;
}

} // namespace

// One desk of DrugStockTest::twoDesksNeverGoBelowZero, in a process of its own: unloads one
// pack at a time and prints how many it could.
class StockDesk : public QObject
{
    Q_OBJECT

private slots:
    void unloadMany()
    {
        // The desk prepares no folder, catalogue or stock: it works on what the test that starts
        // it has set up, and fails if the database does not open.
        const Connection db;
        QVERIFY(db.isOpen());
        int done = 0;
        for (int i = 0; i < UnloadsPerDesk; ++i) {
            const DrugStock::Recorded recorded =
                DrugStock::record(db, movement(MovementKind::InClinic, "L1", 1));
            // A refusal is an expected outcome once the lot is empty, and the loop goes on. A
            // movement neither recorded nor refused with a text means the database failed, for
            // example when the other desk's writing got in its way, and that fails the desk.
            QVERIFY2(recorded.ok() || !recorded.refusal.isEmpty(), "the database failed");
            done += recorded.ok() ? 1 : 0;
        }
        // The starting test searches for this exact text and reads the number after it, so the two
        // must change together.
        std::printf("scaricate: %d\n", done);
        std::fflush(stdout);
    }
};

// The stock: loads and unloads by lot, never below zero.
class DrugStockTest : public QObject
{
    Q_OBJECT

private slots:
    // A sequence of movements of one drug, each recorded or refused, and the lot's stock after.
    void movementsKeepTheStockAtOrAboveZero_data()
    {
        QTest::addColumn<QStringList>("movements"); // "kind lot packs", in order
        QTest::addColumn<QStringList>("refusals");  // one a movement, empty when recorded
        QTest::addColumn<QList<qint64>>("stocks");  // L1's stock after each
        QTest::newRow("load, then unload all")
            << QStringList{"load L1 10", "owner L1 4", "clinic L1 6"} << QStringList{"", "", ""}
            << QList<qint64>{10, 6, 0};
        // A refused movement leaves the stock as it was: 4 asked of 3 keeps 3, then 3 asked of 3
        // gives 0. An empty lot gets a wording of its own instead of a count of zero.
        QTest::newRow("unload more than is left")
            << QStringList{"load L1 3", "owner L1 4", "clinic L1 3", "destroyed L1 1"}
            << QStringList{"", "Giacenza insufficiente: del lotto L1 restano 3 confezioni.", "",
                           "Giacenza insufficiente: del lotto L1 non resta nessuna confezione."}
            << QList<qint64>{3, 3, 0, 0};
        // The 5 packs of L2 do not cover an unload from L1, whose stock stays 0 until its own
        // load.
        QTest::newRow("another lot's packs do not count")
            << QStringList{"load L2 5", "owner L1 1", "load L1 1", "owner L1 1"}
            << QStringList{"",
                           "Giacenza insufficiente: del lotto L1 non resta nessuna "
                           "confezione.",
                           "", ""}
            << QList<qint64>{0, 0, 1, 0};
        QTest::newRow("no packs")
            << QStringList{"load L1 0", "load L1 2", "owner L1 0"}
            << QStringList{"Il numero di confezioni deve essere maggiore di zero.", "",
                           "Il numero di confezioni deve essere maggiore di zero."}
            << QList<qint64>{0, 2, 2};
    }
    void movementsKeepTheStockAtOrAboveZero()
    {
        QFETCH(QStringList, movements);
        QFETCH(QStringList, refusals);
        QFETCH(QList<qint64>, stocks);
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        loadCatalogue();
        const Connection db;
        const QHash<QString, MovementKind> kinds{{"load", MovementKind::Load},
                                                 {"owner", MovementKind::ToOwner},
                                                 {"clinic", MovementKind::InClinic},
                                                 {"destroyed", MovementKind::Destroyed}};
        // The three lists run in parallel, so each row of data needs one refusal and one stock
        // figure for each movement.
        for (qsizetype i = 0; i < movements.size(); ++i) {
            // Splitting on spaces means that a lot in the data cannot contain one. A kind word
            // missing from the hash would quietly become the enum's zero value.
            const QStringList parts = movements.at(i).split(' ');
            const DrugStock::Recorded recorded =
                DrugStock::record(db, movement(kinds.value(parts[0]), parts[1], parts[2].toInt()));
            QCOMPARE(recorded.refusal, refusals.at(i));
            QCOMPARE(recorded.ok(), refusals.at(i).isEmpty());
            QCOMPARE(DrugStock::lotStock(db, "104512018", "L1"), stocks.at(i));
        }
        // The refused movements of no packs must not have been stored either.
        QVERIFY(
            TestDb::scalar("SELECT COUNT(*) FROM MovimentiFarmaci WHERE confezioni = 0").toInt() ==
            0);
    }

    // Each movement keeps who recorded it and when; an unload takes its lot's expiry, and a
    // drug outside the catalogue or a load without expiry is refused.
    void movementsKeepWhoAndWhen()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        loadCatalogue();
        const Connection db;
        StockMovement load = movement(MovementKind::Load, "L1", 5);
        // The load names its user while the unload below leaves the field empty, so the two rows
        // show both cases: the name given, and currentUser() filled in.
        load.who = "Dottoressa Neri";
        QVERIFY(DrugStock::record(db, load).ok());
        StockMovement unload = movement(MovementKind::ToOwner, "L1", 2);
        unload.clientCode = 7;
        unload.patientCode = 9;
        QVERIFY(DrugStock::record(db, unload).ok());
        const QList<QVariantMap> rows =
            TestDb::rows("SELECT * FROM MovimentiFarmaci ORDER BY codice");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("utente").toString(), QString("Dottoressa Neri"));
        QCOMPARE(rows[0].value("tipo_movimento").toString(), QString("Carico"));
        QCOMPARE(rows[0].value("fornitore").toString(), QString("Grossista Veterinario"));
        QCOMPARE(rows[0].value("confezioni").toInt(), 5);
        // Just the day and the space after it are compared, as the fixed day settles no more than
        // that here.
        QVERIFY(rows[0].value("registrato_il").toString().startsWith("2026-05-04 "));
        QCOMPARE(rows[1].value("tipo_movimento").toString(), QString("Consegna al proprietario"));
        QCOMPARE(rows[1].value("confezioni").toInt(), -2);
        // The unload was built without an expiry; this date comes from the load of L1.
        QCOMPARE(rows[1].value("scadenza").toString(), QString("2027-06-30"));
        QCOMPARE(rows[1].value("Codice_cliente").toInt(), 7);
        QCOMPARE(rows[1].value("Codice_paziente").toInt(), 9);
        QCOMPARE(rows[1].value("utente").toString(), DrugStock::currentUser(db));
        // Needed beside the comparison above, which would also pass if both names were empty.
        QVERIFY(!rows[1].value("utente").toString().isEmpty());

        QCOMPARE(DrugStock::record(db, movement(MovementKind::Load, "L1", 1, "104000000")).refusal,
                 QString("Il farmaco 104000000 non è nel catalogo."));
        StockMovement noExpiry = movement(MovementKind::Load, "L2", 1);
        noExpiry.expiry.clear();
        QCOMPARE(DrugStock::record(db, noExpiry).refusal, QString("Manca la scadenza del lotto."));
        // A lot made of a blank counts as missing.
        QCOMPARE(DrugStock::record(db, movement(MovementKind::Load, " ", 1)).refusal,
                 QString("Manca il lotto."));
    }

    // The stock by lot and by drug, and the lots near their expiry, against figures counted by
    // hand.
    void stockByLotByDrugAndExpiring()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        loadCatalogue();
        const Connection db;
        // Replaces the helper's fixed expiry, so that lots can be placed on either side of the
        // 60-day limit counted from 2026-05-04.
        const auto load = [&db](const QString &aic, const QString &lot, const QString &expiry,
                                int packs) {
            StockMovement one = movement(MovementKind::Load, lot, packs, aic);
            one.expiry = expiry;
            return DrugStock::record(db, one).ok();
        };
        QVERIFY(load("104512018", "A1", "2026-06-30", 4)); // within 60 days
        QVERIFY(load("104512018", "A2", "2027-01-31", 6));
        QVERIFY(load("104990012", "F1", "2026-07-03", 2)); // the 60th day
        QVERIFY(load("104990012", "F2", "2026-07-04", 3)); // the 61st
        QVERIFY(load("106780015", "M1", "2026-04-30", 1)); // already expired
        QVERIFY(load("103330017", "E1", "2026-05-10", 2)); // near, but all used
        QVERIFY(DrugStock::record(db, movement(MovementKind::InClinic, "E1", 2, "103330017")).ok());
        // Takes A2 from 6 packs to 5, so the totals below show loads less unloads.
        QVERIFY(DrugStock::record(db, movement(MovementKind::ToOwner, "A2", 1)).ok());

        QStringList lots;
        for (const StockLine &line : DrugStock::byLot(db))
            lots << QString("%1 %2 %3 %4").arg(line.aic, line.lot, line.expiry).arg(line.packs);
        // E1 is absent because its 2 packs were used up: a lot with no stock gets no line.
        QCOMPARE(lots, (QStringList{"104512018 A1 2026-06-30 4", "104512018 A2 2027-01-31 5",
                                    "104990012 F1 2026-07-03 2", "104990012 F2 2026-07-04 3",
                                    "106780015 M1 2026-04-30 1"}));
        QStringList drugs;
        for (const StockLine &line : DrugStock::byDrug(db))
            drugs << QString("%1 %2 %3").arg(line.aic, line.expiry).arg(line.packs);
        // Each drug shows the sum of its lots and the nearest expiry among them: 4 + 5 = 9 packs
        // with A1's date, and 2 + 3 = 5 with F1's.
        QCOMPARE(drugs, (QStringList{"104512018 2026-06-30 9", "104990012 2026-07-03 5",
                                     "106780015 2026-04-30 1"}));
        QCOMPARE(DrugStock::byDrug(db).front().name,
                 QString("AMOXIVET 250 mg - 10 compresse divisibili"));
        QStringList near;
        for (const StockLine &line : DrugStock::expiring(db, QDate(2026, 5, 4)))
            near << line.lot;
        // The lots come by expiry, the nearest first. M1 is listed though already expired, F1
        // falls on the last day that counts, F2 misses it by one day, and E1 has no packs left.
        QCOMPARE(near, (QStringList{"M1", "A1", "F1"}));
    }

    void expiriesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("day");
        QTest::newRow("day, month, year") << "30/06/2027" << QDate(2027, 6, 30);
        // The day comes before the month, so this is 1 February, and the year 28 is read as 2028.
        QTest::newRow("two-digit year") << "1.2.28" << QDate(2028, 2, 1);
        // Without a day the expiry is the last day of the month, here the 29th because 2028 is a
        // leap year.
        QTest::newRow("month and year") << "02/2028" << QDate(2028, 2, 29);
        QTest::newRow("month and short year") << "11/27" << QDate(2027, 11, 30);
        QTest::newRow("ISO") << "2027-06-30" << QDate(2027, 6, 30);
        // June has 30 days: a date that does not exist is refused, not moved to 1 July. An invalid
        // QDate in this column means that no date is expected.
        QTest::newRow("no such day") << "31/06/2027" << QDate();
        QTest::newRow("month 13") << "13/2027" << QDate();
        QTest::newRow("text") << "giugno" << QDate();
    }
    void expiriesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, day);
        const std::optional<QDate> read = DrugStock::expiryOf(typed);
        // An empty result becomes an invalid QDate, which equals the one in the data, so one
        // comparison serves both readable and unreadable text.
        QCOMPARE(read.value_or(QDate()), day);
    }

    // Two desks unloading the same lot at once: the lot goes to zero, never below, and every
    // pack is unloaded once.
    void twoDesksNeverGoBelowZero()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        loadCatalogue();
        {
            // The inner scope ends this connection before the desks start.
            const Connection db;
            QVERIFY(
                DrugStock::record(db, movement(MovementKind::Load, "L1", LoadedForTwoDesks)).ok());
        }
        std::array<QProcess, 2> desks;
        // Both desks are started before either is waited for; waiting inside this loop would run
        // them one after the other and test no overlap.
        for (QProcess &desk : desks) {
            desk.setProcessChannelMode(QProcess::SeparateChannels);
            // Runs this same executable with the name of the desk class as its argument.
            desk.start(QCoreApplication::applicationFilePath(), {"StockDesk"});
        }
        int unloaded = 0;
        for (QProcess &desk : desks) {
            // Waits up to five minutes for each desk, as the two may hold each other up.
            QVERIFY(desk.waitForFinished(300000));
            const QString output = QString::fromUtf8(desk.readAllStandardOutput());
            QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                     qPrintable(output + desk.readAllStandardError()));
            const qsizetype at = output.indexOf("scaricate: ");
            QVERIFY2(at >= 0, qPrintable(output));
            // 11 is the length of "scaricate: ". The number is read up to the line end, because
            // the test framework writes its own lines to the same output.
            unloaded += output.mid(at + 11).section('\n', 0, 0).toInt();
        }
        // If both desks had taken the same pack, the sum would pass 100; if a pack had been lost,
        // it would fall short. The stock and the row count below check the same from the database,
        // one row for each pack.
        QCOMPARE(unloaded, LoadedForTwoDesks);
        const Connection db;
        QCOMPARE(DrugStock::lotStock(db, "104512018", "L1"), qint64(0));
        QCOMPARE(
            TestDb::scalar("SELECT COUNT(*) FROM MovimentiFarmaci WHERE confezioni < 0").toInt(),
            LoadedForTwoDesks);
    }
};

// twoDesksNeverGoBelowZero starts this class by its name, so renaming it means changing the
// argument there too.
ZAMPALOG_HIDDEN_TEST(StockDesk)
ZAMPALOG_TEST(DrugStockTest)

#include "DrugStockTest.moc"
