#include "core/db/ListRows.h"
#include "core/Money.h"
#include "core/Surname.h"
#include "core/db/Database.h"
#include "core/stores/Clients.h"
#include "core/stores/InvoiceTotals.h"
#include "core/stores/Invoices.h"
#include "core/stores/Notes.h"
#include "core/stores/Patients.h"
#include "core/stores/RecordCards.h"
#include "support/Fixtures.h"
#include "support/ReferenceReads.h"
#include "support/TestMain.h"

#include <QSqlDatabase>
#include <QTest>

namespace {

// The whole list as the screens showed it before: the store's rows, last one first.
std::vector<QStringList> shownWhole(const Connection &db)
{
    std::vector<QStringList> rows = Clients::wholeList(db);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// Clients whose surnames tie (letter case included: the order ignores it), some without one.
void addClients(const Connection &db, int count)
{
    Transaction transaction(db);
    for (int i = 0; i < count; ++i) {
        Sql::Values values = {{"nome", QString("Nome %1").arg(i)}, {"citta", "Roma"}};
        if (i % 7 != 3)
            values.append({"cognome", i % 2 ? QString("rossi %1").arg(i % 5)
                                            : QString("Rossi %1").arg(i % 5)});
        QVERIFY(Sql::insert(db, "Anagrafica", values) > 0);
    }
    QVERIFY(transaction.commit());
}

// Small blocks, so that a list of a few rows already needs many of them.
constexpr ListRows::Sizes smallBlocks{4, 3, 0};

// Rows for every list a screen fills from a search: names alike but for letter case, accents
// and apostrophes, invoices numbered alike in two years, amounts absent or stored as text.
void addSearchedRows(const Connection &db)
{
    using Value = std::pair<QString, QVariant>;
    Transaction transaction(db);
    const QStringList surnames = {"D'Amico", "d'amico", "Èrcole", "èrcole", "Rossi", "D'AMICO"};
    const QStringList firstNames = {"Mario", "MARIO", "mario", "Luca"};
    for (int i = 0; i < 29; ++i) {
        Sql::Values client = {{"nome", firstNames.at(i % firstNames.size())}};
        if (i % 9 != 4)
            client.append(Value("cognome", Surname::toStorage(surnames.at(i % surnames.size()))));
        QVERIFY(Sql::insert(db, "Anagrafica", client) > 0);

        Sql::Values note = {{"Tipo_nota", i % 2 ? "Promemoria" : "Visita"},
                            {"data_nota", i % 3 ? "14/12/26" : "15/12/26"}};
        if (i % 5 != 2)
            note.append(Value("Testo_nota", QString("Nota %1").arg(i)));
        QVERIFY(Sql::insert(db, "Agendanote", note) > 0);

        Sql::Values invoice = {{"anno_riferimento", 2025 + i % 2},
                               {"numerofattura", i / 2 + 1},
                               {"data_fattura", i % 4 ? "14/12/26" : "01/02/25"},
                               {"Codice_cliente", QString::number(i % 3)}};
        // An amount stored as text, as only the file can hold one.
        if (i % 7 == 1 && !TestDb::onServer())
            invoice.append(Value("totale_complessivo", "12,5"));
        else if (i % 7 != 3)
            invoice.append(Value("totale_complessivo", 0.1 * (i + 1)));
        QVERIFY(Sql::insert(db, "Fatture", invoice) > 0);

        QVERIFY(Sql::insert(db, "SchedaPaziente",
                            {{"NomePaziente", QStringList{"Èva", "èva", "Fido"}.at(i % 3)},
                             {"codice_paziente", QString::number(100 + i % 4)},
                             {"Codice_cliente", QString::number(i % 5)},
                             {"data", "14/12/26"},
                             {"mucose", QString("rosee %1").arg(i)},
                             {"polso", i % 2 ? QVariant("80") : QVariant()}}) > 0);

        Sql::Values patient = {{"Nome", QString("Fido %1").arg(i)},
                               {"Specie", "Cane"},
                               {"Codice_cliente", QString::number(i % 3)}};
        if (i % 4 != 1)
            patient.append(Value("Peso", "12,5"));
        QVERIFY(Sql::insert(db, "Animali", patient) > 0);
    }
    QVERIFY(transaction.commit());
}

// What a screen listed from the whole read before, in the store's order: the lines and, after
// them, the columns the list keeps unseen.
std::vector<QStringList> wholeSearch(const Connection &db, const QString &list,
                                     const QString &typed, const QString &other)
{
    std::vector<QStringList> lines;
    bool failed = true;
    if (list == "clients") {
        for (const Client &client : Clients::allByName(db, typed, other, &failed))
            lines.push_back({QString::number(client.code), Surname::fromStorage(client.surname),
                             client.firstName});
    } else if (list == "notes") {
        for (const Note &note :
             typed.isEmpty() ? Notes::all(db, &failed) : Notes::ofDay(db, typed, &failed))
            lines.push_back({QString::number(note.code), note.type, note.day, note.text});
    } else if (list == "invoices of a client" || list == "invoices of a day") {
        const bool ofClient = list == "invoices of a client";
        for (const Invoice &invoice : ofClient ? Invoices::ofClient(db, typed, &failed)
                                               : Invoices::ofDate(db, typed, &failed)) {
            QStringList line{QString::number(invoice.number), invoice.date,
                             Money::text(invoice.total)};
            if (!ofClient)
                line << invoice.clientCode;
            lines.push_back(line << QString::number(invoice.year));
        }
    } else if (list == "cards") {
        for (const RecordCard &card : RecordCards::ofPatientNamed(db, typed, &failed))
            lines.push_back({QString::number(card.number), card.doctor, card.date,
                             card.mucousMembranes, card.temperature, card.lymphNodes,
                             card.hydration, card.pulse, card.breathing, card.auscultation,
                             card.urogenital, card.musculoskeletal, card.patientCode,
                             card.patientName, card.clientCode});
    } else if (list == "patients of an owner") {
        for (const Patient &patient : Patients::ofOwner(db, typed, &failed))
            lines.push_back({patient.name, patient.species, patient.breed, patient.sex, patient.age,
                             patient.weight});
    }
    if (failed)
        QTest::qFail("the whole read failed", __FILE__, __LINE__);
    return lines;
}

std::unique_ptr<ListRows> searchRows(const QString &list, const QString &typed,
                                     const QString &other)
{
    if (list == "clients")
        return Clients::byNameRows(typed, other, smallBlocks);
    if (list == "notes")
        return typed.isEmpty() ? Notes::allRows(smallBlocks) : Notes::ofDayRows(typed, smallBlocks);
    if (list == "invoices of a client")
        return Invoices::ofClientRows(typed, smallBlocks);
    if (list == "invoices of a day")
        return Invoices::ofDateRows(typed, smallBlocks);
    if (list == "cards")
        return RecordCards::ofPatientNamedRows(typed, smallBlocks);
    if (list == "patients of an owner")
        return Patients::ofOwnerRows(typed, smallBlocks);
    return nullptr;
}

} // namespace

// The rows of a long list read by blocks when they are looked at: whatever the order in which
// the rows are looked at, each shows what the whole list read at once showed, and only a few
// blocks stay in memory.
class ListRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_folder = std::make_unique<WorkFolder>(); }
    void cleanup() { m_folder.reset(); }

    void rowsReadInAnyOrderAreTheWholeList_data()
    {
        QTest::addColumn<int>("clients");
        QTest::addColumn<QList<int>>("looks"); // shown rows, in the order they are looked at
        QTest::newRow("empty list") << 0 << QList<int>{0};
        QTest::newRow("one row") << 1 << QList<int>{0};
        QTest::newRow("exactly one block") << 4 << QList<int>{3, 0, 1, 2};
        QTest::newRow("first block") << 30 << QList<int>{0, 1, 2, 3};
        QTest::newRow("last block first") << 30 << QList<int>{29, 28, 27, 26, 25, 24, 0};
        QTest::newRow("jump to the middle") << 30 << QList<int>{0, 15, 16, 14, 11, 20, 29};
        QTest::newRow("down to the end, then up") << 31 << QList<int>{};
    }
    void rowsReadInAnyOrderAreTheWholeList()
    {
        QFETCH(int, clients);
        QFETCH(QList<int>, looks);
        const Connection db;
        addClients(db, clients);
        const std::vector<QStringList> whole = shownWhole(db);
        QCOMPARE(static_cast<int>(whole.size()), clients);

        std::unique_ptr<ListRows> list = Clients::listRows(smallBlocks);
        QVERIFY(list);
        QCOMPARE(list->size(), whole.size());
        QCOMPARE(list->onDemand(), clients > 0);
        if (looks.isEmpty()) {
            for (int row = 0; row < clients; ++row)
                looks << row;
            for (int row = clients - 1; row >= 0; --row)
                looks << row;
        }
        for (const int row : std::as_const(looks)) {
            const QStringList expected =
                row < clients ? whole[static_cast<std::size_t>(row)] : QStringList();
            QCOMPARE(list->row(row), expected);
            if (row < clients)
                QCOMPARE(list->cell(row, 1), expected.at(1));
            QVERIFY(list->keptBlocks() <= smallBlocks.keptBlocks);
        }
        QCOMPARE(list->cell(clients, 0), QString());
        QCOMPARE(list->cell(-1, 0), QString());
    }

    // Names an older program stored with a control character in them (the program now drops
    // them from what it stores) are listed whole by blocks: the key that continues a list is
    // read back as it is stored.
    void storedControlCharactersKeepTheListWhole()
    {
        const Connection db;
        const QString control = TestDb::onServer() ? "chr(1)" : "char(1)";
        for (int i = 0; i < 14; ++i)
            TestDb::exec(QString("INSERT INTO Anagrafica (cognome, nome) VALUES ('Rossi' || %1 || "
                                 "'%2', 'Nome %3')")
                             .arg(i % 2 ? control : QString("''"))
                             .arg(i % 3)
                             .arg(i));
        const std::vector<QStringList> whole = shownWhole(db);
        QCOMPARE(static_cast<int>(whole.size()), 14);
        std::unique_ptr<ListRows> list = Clients::listRows(smallBlocks);
        QVERIFY(list);
        for (int row = 0; row < 14; ++row)
            QCOMPARE(list->row(row), whole[static_cast<std::size_t>(row)]);
        for (int row = 13; row >= 0; --row)
            QCOMPARE(list->row(row), whole[static_cast<std::size_t>(row)]);
    }

    // Saves made while the list is open (on the same desk, another connection) change nothing
    // in it: no row twice, none missing, the same length, until the list is filled again.
    void savesWhileTheListIsOpen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("row added") << "INSERT INTO Anagrafica (cognome) VALUES ('Rossi 2')";
        QTest::newRow("row deleted") << "DELETE FROM Anagrafica WHERE Codice_cliente IN "
                                        "(SELECT Codice_cliente FROM Anagrafica LIMIT 5)";
        QTest::newRow("surname changed")
            << "UPDATE Anagrafica SET cognome = 'Aaa' WHERE cognome = 'rossi 3'";
    }
    void savesWhileTheListIsOpen()
    {
        QFETCH(QString, change);
        const Connection db;
        addClients(db, 40);
        const std::vector<QStringList> before = shownWhole(db);
        std::unique_ptr<ListRows> list = Clients::listRows(smallBlocks);
        QVERIFY(list);
        QCOMPARE(list->row(0), before.front()); // the first block is read before the change

        {
            const Connection desk;
            Transaction transaction(desk);
            Query query(desk, change);
            QVERIFY(query.exec());
            QVERIFY(query.numRowsAffected() > 0);
            QVERIFY(transaction.commit());
        }
        const std::vector<QStringList> after = shownWhole(db);
        QVERIFY(after != before);

        QCOMPARE(list->size(), static_cast<qsizetype>(before.size()));
        for (int row = static_cast<int>(before.size()) - 1; row >= 0; --row)
            QCOMPARE(list->row(row), before[static_cast<std::size_t>(row)]);
        for (int row = 0; row < static_cast<int>(before.size()); ++row)
            QCOMPARE(list->row(row), before[static_cast<std::size_t>(row)]);

        list = Clients::listRows(smallBlocks);
        QVERIFY(list);
        QCOMPARE(list->size(), static_cast<qsizetype>(after.size()));
        for (int row = 0; row < static_cast<int>(after.size()); ++row)
            QCOMPARE(list->row(row), after[static_cast<std::size_t>(row)]);
    }

    // A short list is read whole and holds nothing open; the patients' list, in stored order,
    // reads by blocks like the clients'.
    void shortListsAreReadWhole()
    {
        const Connection db;
        addClients(db, 10);
        std::unique_ptr<ListRows> list = Clients::listRows(ListRows::Sizes{4, 3, 10});
        QVERIFY(list);
        QVERIFY(!list->onDemand());
        const std::vector<QStringList> whole = shownWhole(db);
        for (int row = 0; row < 10; ++row)
            QCOMPARE(list->row(row), whole[static_cast<std::size_t>(row)]);
    }

    void patientsReadByBlocks()
    {
        const Connection db;
        {
            Transaction transaction(db);
            for (int i = 0; i < 23; ++i)
                QVERIFY(Sql::insert(db, "Animali",
                                    {{"Nome", QString("Fido %1").arg(i)},
                                     {"Codice_cliente", QString::number(i % 4)}}) > 0);
            QVERIFY(transaction.commit());
        }
        std::vector<QStringList> whole = Patients::wholeList(db);
        std::reverse(whole.begin(), whole.end());
        std::unique_ptr<ListRows> list = Patients::listRows(smallBlocks);
        QVERIFY(list);
        QVERIFY(list->onDemand());
        QCOMPARE(list->size(), 23);
        for (const int row : {22, 0, 11, 12, 10, 21, 1})
            QCOMPARE(list->row(row), whole[static_cast<std::size_t>(row)]);
    }

    // A search with many matches by blocks: the patients byName() finds, whatever the case of
    // their accented first letter, in the same order, and no other.
    void searchByBlocks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("accented first letter") << "ÈVA";
        QTest::newRow("plain") << "fido";
        QTest::newRow("none found") << "Nessuno";
    }
    void searchByBlocks()
    {
        QFETCH(QString, typed);
        const Connection db;
        {
            Transaction transaction(db);
            const QStringList names = {"Èva", "èva", "Eva", "Fido", "FIDO", "Evan", "Èvaristo"};
            for (int i = 0; i < 40; ++i)
                QVERIFY(Sql::insert(db, "Animali",
                                    {{"Nome", names.at(i % names.size())},
                                     {"Specie", QString("Specie %1").arg(i)},
                                     {"Codice_cliente", QString::number(i % 4)}}) > 0);
            QVERIFY(transaction.commit());
        }
        bool failed = true;
        const QList<Patient> found = Patients::byName(db, typed, &failed);
        QVERIFY(!failed);
        std::unique_ptr<ListRows> list = Patients::byNameRows(typed, smallBlocks);
        QVERIFY(list);
        QCOMPARE(list->size(), found.size());
        for (const qsizetype row :
             {qsizetype(0), found.size() - 1, found.size() / 2, qsizetype(1)}) {
            if (row < 0 || row >= found.size())
                continue;
            const Patient &patient = found.at(found.size() - 1 - row);
            QCOMPARE(list->row(row),
                     QStringList({patient.ownerCode, patient.name, patient.species, patient.breed,
                                  patient.sex, patient.age, patient.weight}));
        }
    }

    // The invoice list by blocks: the amounts written as the whole register writes them, and
    // the totals of active and cancelled invoices over every invoice, not only those read.
    void invoiceRegisterByBlocks()
    {
        const Connection db;
        {
            Transaction transaction(db);
            const QStringList states = {"Attiva", "Annullata", "Attiva", "attiva", ""};
            for (int i = 0; i < 37; ++i) {
                Sql::Values values = {{"anno_riferimento", 2026},
                                      {"numerofattura", i + 1},
                                      {"data_fattura", "14/12/26"},
                                      {"Importo_visita", 40.1 + i},
                                      {"totale_complessivo", 0.1 * (i + 1)},
                                      {"Codice_cliente", QString::number(i % 3)}};
                if (!states.at(i % states.size()).isEmpty())
                    values.append(std::pair<QString, QVariant>("stato_fattura",
                                                               states.at(i % states.size())));
                // An amount stored as text, as only the file can hold one.
                if (i % 6 == 5 && !TestDb::onServer())
                    values.append(std::pair<QString, QVariant>("iva_20", "12,5"));
                QVERIFY(Sql::insert(db, "Fatture", values) > 0);
            }
            QVERIFY(transaction.commit());
        }
        const std::optional<Invoices::Register> whole = Invoices::wholeRegister(db);
        QVERIFY(whole);
        const std::optional<Invoices::RegisterList> list = Invoices::registerList(smallBlocks);
        QVERIFY(list && list->rows);
        QVERIFY(list->rows->onDemand());
        QCOMPARE(list->rows->size(), whole->rows.size());
        QCOMPARE(list->issued, whole->issued);
        QCOMPARE(list->cancelled, whole->cancelled);
        QVERIFY(list->issued > 0 && list->cancelled > 0);
        const qsizetype last = whole->rows.size() - 1;
        for (const qsizetype row : {qsizetype(0), last, qsizetype(17), qsizetype(18), qsizetype(3)})
            QCOMPARE(list->rows->row(row), whole->rows.row(last - row));
    }

    // The invoice list's totals are kept by the database in the transaction of every change to
    // the invoices and read when the list opens: after any change they read as adding up every
    // invoice reads. Kept totals the invoices disagree with are rewritten by the check, exactly
    // as the whole register adds them up.
    void keptInvoiceTotals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("keptAgree");
        QTest::newRow("invoices stored") << "" << true;
        QTest::newRow("an invoice cancelled")
            << "UPDATE Fatture SET stato_fattura = 'Annullata' WHERE numerofattura = 7" << true;
        QTest::newRow("a total corrected")
            << "UPDATE Fatture SET totale_complessivo = 12.34 WHERE numerofattura = 8" << true;
        QTest::newRow("a total removed")
            << "UPDATE Fatture SET totale_complessivo = NULL WHERE numerofattura = 9" << true;
        QTest::newRow("an invoice deleted")
            << "DELETE FROM Fatture WHERE numerofattura = 10" << true;
        QTest::newRow("a state in other letters, in neither total")
            << "UPDATE Fatture SET stato_fattura = 'ATTIVA' WHERE numerofattura = 11" << true;
        QTest::newRow("nothing changed")
            << "UPDATE Fatture SET stato_fattura = stato_fattura" << true;
        QTest::newRow("kept total wrong") << "UPDATE TotaliFatture SET somma = somma + 1" << false;
        QTest::newRow("total stored as text")
            << "UPDATE Fatture SET totale_complessivo = 'dieci' WHERE numerofattura = 12" << false;
    }
    void keptInvoiceTotals()
    {
        QFETCH(QString, change);
        QFETCH(bool, keptAgree);
        if (change.contains("'dieci'") && TestDb::onServer())
            QSKIP("only the file can hold an amount as text");
        const Connection db;
        {
            Transaction transaction(db);
            for (int i = 0; i < 40; ++i)
                QVERIFY(Sql::insert(db, "Fatture",
                                    {{"anno_riferimento", 2026},
                                     {"numerofattura", i + 1},
                                     {"totale_complessivo", 0.1 * (i + 1) + 1e-7 * i},
                                     {"stato_fattura", i % 3 ? "Attiva" : "Annullata"}}) > 0);
            QVERIFY(transaction.commit());
        }
        if (!change.isEmpty())
            QVERIFY(Query(db, change).exec());
        const std::optional<Invoices::Register> whole = Invoices::wholeRegister(db);
        QVERIFY(whole);
        QSqlDatabase raw = db.database();
        const std::optional<InvoiceTotals::Totals> kept = InvoiceTotals::kept(raw);
        QCOMPARE(kept && Money::text(kept->issued) == Money::text(whole->issued) &&
                     Money::text(kept->cancelled) == Money::text(whole->cancelled),
                 keptAgree);
        const std::optional<Invoices::RegisterList> before = Invoices::registerList(smallBlocks);
        QVERIFY(before && before->rows);
        if (kept) // read from the kept totals, however wrong
            QCOMPARE(Money::text(before->issued), Money::text(kept->issued));
        else // added up from the invoices
            QCOMPARE(Money::text(before->issued), Money::text(whole->issued));

        QVERIFY(InvoiceTotals::check(raw));
        const std::optional<InvoiceTotals::Totals> checked = InvoiceTotals::kept(raw);
        QVERIFY(checked);
        QVERIFY(checked->issued == whole->issued);
        QVERIFY(checked->cancelled == whole->cancelled);
        const std::optional<Invoices::RegisterList> list = Invoices::registerList(smallBlocks);
        QVERIFY(list && list->rows);
        QCOMPARE(Money::text(list->issued), Money::text(whole->issued));
        QCOMPARE(Money::text(list->cancelled), Money::text(whole->cancelled));
        // An invoice stored after the check is added to the kept totals as the list adds it.
        QVERIFY(Sql::insert(db, "Fatture",
                            {{"anno_riferimento", 2026},
                             {"numerofattura", 99},
                             {"totale_complessivo", 0.3},
                             {"stato_fattura", "Attiva"}}) > 0);
        const std::optional<Invoices::Register> after = Invoices::wholeRegister(db);
        const std::optional<InvoiceTotals::Totals> added = InvoiceTotals::kept(raw);
        QVERIFY(after && added);
        QVERIFY(added->issued == after->issued);
    }

    // Every list a screen fills from a search, read by blocks, shows what the store's whole read
    // showed, row for row and cell for cell (the unseen columns included), last row first.
    void searchedListsByBlocks_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("expected");
        const auto add = [](const char *name, const QString &list, const QString &typed,
                            const QString &other, int expected) {
            QTest::newRow(name) << list << typed << other << expected;
        };
        add("clients, apostrophe, any case", "clients", "d'amico", "mario", 9);
        add("clients, accented first letter", "clients", "ÈRCOLE", "Mario", 7);
        add("clients, none found", "clients", "Bianchi", "Mario", 0);
        add("every note", "notes", "", "", 29);
        add("notes of a day", "notes", "14/12/26", "", 19);
        add("no note that day", "notes", "16/12/26", "", 0);
        add("invoices of a client", "invoices of a client", "1", "", 10);
        add("invoices of a day", "invoices of a day", "14/12/26", "", 21);
        add("no invoice that day", "invoices of a day", "14/12/27", "", 0);
        add("cards, accented first letter", "cards", "ÈVA", "", 20);
        add("cards, none found", "cards", "Nessuno", "", 0);
        add("patients of an owner", "patients of an owner", "2", "", 9);
        add("owner without patients", "patients of an owner", "9", "", 0);
    }
    void searchedListsByBlocks()
    {
        QFETCH(QString, list);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        QFETCH(int, expected);
        const Connection db;
        addSearchedRows(db);
        std::vector<QStringList> whole = wholeSearch(db, list, typed, other);
        QCOMPARE(static_cast<int>(whole.size()), expected);
        std::reverse(whole.begin(), whole.end());

        std::unique_ptr<ListRows> rows = searchRows(list, typed, other);
        QVERIFY(rows);
        QCOMPARE(rows->size(), expected);
        QCOMPARE(rows->onDemand(), expected > 0);
        // Up from the bottom line, where a screen reads the first row found, then down.
        QList<int> looks;
        for (int row = expected - 1; row >= 0; --row)
            looks << row;
        for (int row = 0; row < expected; ++row)
            looks << row;
        for (const int row : std::as_const(looks)) {
            QCOMPARE(rows->row(row), whole[static_cast<std::size_t>(row)]);
            QVERIFY(rows->keptBlocks() <= smallBlocks.keptBlocks);
        }
        QCOMPARE(rows->row(expected), QStringList());
    }

private:
    std::unique_ptr<WorkFolder> m_folder;
};

ZAMPALOG_TEST(ListRowsTest)
#include "ListRowsTest.moc"
