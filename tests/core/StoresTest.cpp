/*
 * Drives the client, patient, record card, drug sale and note stores against a database, and
 * checks them with rows written or read directly through TestDb. Each test function sets up its
 * WorkFolder before its Connection, brings in rows by raw SQL or through the store, then checks
 * the returned values, the Outcome or the failed flag. Where a MessageLog is present it must stay
 * empty after calls that succeed or merely find nothing, and gain one entry for each failed call.
 * Many expected codes count from 1, so the tests depend on starting with empty tables.
 */
#include "core/stores/Clients.h"
#include "core/stores/DrugSales.h"
#include "core/stores/Notes.h"
#include "core/stores/Patients.h"
#include "core/stores/RecordCards.h"
#include "support/Fixtures.h"
#include "support/ReferenceReads.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// Clients entered in this order: codes 1 to 5.
void seedClients()
{
    // The position in this list becomes the client code, and the tests rely on it. Codes 1 and 4
    // are two writings of one name, 5 shares only their surname, 3 starts with an accented
    // capital, and 6 is a company without a first name. New clients belong at the end, and even
    // there they change the count and order that wholeLists expects.
    const QList<QStringList> clients = {
        {"D_Amico", "Anna", "Fisica"},  {"Rossi", "Mario", "Fisica"},
        {"ÈRCOLI", "Luca", "Fisica"},   {"d_amico", "anna", "Fisica"},
        {"D_Amico", "Bruno", "Fisica"}, {"Bianchi Srl", "", "Giuridica"},
    };
    // Raw SQL goes around the store's own conversion, so surnames are given in storage form, with
    // an underscore for the apostrophe.
    for (const QStringList &client : clients)
        TestDb::exec("INSERT INTO Anagrafica (cognome, nome, tipo_persona, citta) "
                     "VALUES (?, ?, ?, 'Roma')",
                     {client[0], client[1], client[2]});
}

// Turning the codes into text lets one comparison check the members of a result and their order
// together.
QStringList codesOf(const QList<Client> &clients)
{
    QStringList codes;
    for (const Client &client : clients)
        codes << QString::number(client.code);
    return codes;
}

// A table the store reads is gone: every read and write must fail, and say so.
void dropTable(const QString &table)
{
    // A table name cannot be a bound parameter in SQL, so it is joined into the statement; callers
    // pass fixed names.
    TestDb::exec("DROP TABLE " + table);
}

} // namespace

// Locals are destroyed in reverse order of declaration, so in each test the Connection goes before
// the MessageLog and the WorkFolder. Keep the folder declared first when adding a test.
class StoresTest : public QObject
{
    Q_OBJECT

private slots:
    void clientByName_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QStringList>("all");

        // The typed apostrophe meets the stored underscore and letter case is ignored, so D_Amico
        // Anna (1) and d_amico anna (4) both match, while D_Amico Bruno (5) fails on the first
        // name.
        QTest::newRow("apostrophe typed, underscore stored") << "D'Amico"
                                                             << "Anna" << QStringList{"1", "4"};
        QTest::newRow("storage form typed") << "D_Amico"
                                            << "ANNA" << QStringList{"1", "4"};
        QTest::newRow("first name tells apart") << "d'amico"
                                                << "Bruno" << QStringList{"5"};
        QTest::newRow("accented capitals") << "èrcoli"
                                           << "luca" << QStringList{"3"};
        // Both names must match on the same row: there is a Rossi and there is an Anna, but no
        // Rossi Anna.
        QTest::newRow("no such client") << "Rossi"
                                        << "Anna" << QStringList{};
        // Joined into the SQL text, this first name would close the literal and add a condition
        // true for every row; the empty result shows it is compared as a plain value.
        QTest::newRow("quotes in the value stay a value") << "Rossi"
                                                          << "x' OR '1'='1" << QStringList{};
    }
    void clientByName()
    {
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QStringList, all);
        WorkFolder folder;
        MessageLog log;
        seedClients();
        const Connection db;

        // The flag starts at the opposite of what is expected, so the check proves that the call
        // clears it rather than leaving it alone.
        bool failed = true;
        QCOMPARE(codesOf(Clients::allByName(db, surname, firstName, &failed)), all);
        QVERIFY(!failed);
        failed = true;
        const std::optional<Client> first = Clients::byName(db, surname, firstName, &failed);
        QVERIFY(!failed);
        QCOMPARE(first.has_value(), !all.isEmpty());
        // The single lookup must agree with the head of the full list: for Anna that is code 1,
        // not 4.
        if (first)
            QCOMPARE(QString::number(first->code), all.first());
        QVERIFY(log.all().isEmpty());
    }

    // A NUL or another control character no box shows is dropped from what is stored and
    // searched, alike on both engines (a server refuses a NUL); tabs and line breaks stay.
    void controlCharactersAreDroppedOnBothEngines_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Building a QString from a C string stops at the first NUL, so the character is joined in
        // as a QChar.
        QTest::newRow("NUL") << QString("Ros") + QChar(0) + "si"
                             << "Rossi";
        QTest::newRow("bell, escape, delete") << QString("Ro\u0007s\u001bsi\u007f") << "Rossi";
        // The high half is followed by an "s" and the low half ends the text, so neither has its
        // partner and both are dropped. In the next row the same two halves stand side by side,
        // form U+1F600 and are kept.
        QTest::newRow("half a surrogate pair")
            << QString("Ro") + QChar(0xD83D) + "ssi" + QChar(0xDE00) << "Rossi";
        QTest::newRow("whole surrogate pair stays")
            << QString("Rossi ") + QChar(0xD83D) + QChar(0xDE00) << QString("Rossi \U0001F600");
        QTest::newRow("tab and line breaks stay") << QString("Via\tRoma\r\n2") << "Via\tRoma\r\n2";
    }

    void controlCharactersAreDroppedOnBothEngines()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        Client client;
        // The same text goes into a searched name and a plain field, which shows that the cleaning
        // is not limited to the surname.
        client.surname = typed;
        client.address = typed;
        const qint64 code = Clients::insert(db, client);
        QVERIFY(code > 0);
        bool failed = false;
        const std::optional<Client> read = Clients::byCode(db, code, &failed);
        QVERIFY(read);
        QCOMPARE(read->surname, stored);
        QCOMPARE(read->address, stored);
        // The search uses the text as typed, not as stored, so it succeeds only if the search
        // value is cleaned by the same rule as the inserted one.
        const std::optional<Client> found = Clients::bySurname(db, typed);
        QVERIFY(found);
        QCOMPARE(found->code, code);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A name is found by another writing of it on both engines alike: letter case, accented
    // capitals included, but not width, ligatures, invisible characters or accents.
    void namesCompareAlikeOnBothEngines_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "Rossi"
                              << "Rossi" << true;
        QTest::newRow("capitals") << "Rossi"
                                  << "ROSSI" << true;
        QTest::newRow("accented capital") << "Niccolò"
                                          << "NICCOLÒ" << true;
        QTest::newRow("accented first letter") << "èrcoli"
                                               << "Èrcoli" << true;
        QTest::newRow("accent differs") << "Rossì"
                                        << "Rossi" << false;
        // The soft hyphen is invisible on most screens, but it still makes a different name; a
        // collation that skips ignorable characters would find this row.
        QTest::newRow("soft hyphen") << QString("Ros\u00ADsi") << "Rossi" << false;
        // These are the full-width forms of the letters in "Bianchi". Compatibility normalization
        // would fold them into the plain ones, so it must not be part of the comparison.
        QTest::newRow("full width")
            << QString("\uFF22\uFF49\uFF41\uFF4E\uFF43\uFF48\uFF49") << "Bianchi" << false;
        // U+FB01 is the single character for "fi". Full Unicode case folding expands it to two
        // letters and would match here, so the comparison has to stop at simple letter case.
        QTest::newRow("ligature") << QString("\uFB01orella") << "Fiorella" << false;
        // This would be found if the blank were trimmed on insertion or ignored while searching,
        // so neither may happen.
        QTest::newRow("trailing blank") << "Rossi "
                                        << "Rossi" << false;
    }
    void namesCompareAlikeOnBothEngines()
    {
        QFETCH(QString, stored);
        QFETCH(QString, searched);
        QFETCH(bool, found);
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        Client client;
        // One spelling fills both names, so the surname and first name lookups below can share the
        // expected result of the row.
        client.surname = stored;
        client.firstName = stored;
        const qint64 code = Clients::insert(db, client);
        QVERIFY(code > 0);
        const std::optional<Client> bySurname = Clients::bySurname(db, searched);
        QCOMPARE(bySurname.has_value(), found);
        // The surname is passed exactly as stored, which leaves the first name alone to decide
        // whether the client is found.
        const std::optional<Client> byName = Clients::byName(db, stored, searched);
        QCOMPARE(byName.has_value(), found);
        Patient patient;
        patient.name = stored;
        patient.ownerCode = QString::number(code);
        QVERIFY(Patients::insert(db, patient) > 0);
        // Patient names follow the same comparison rule as client names, so a change to one must
        // be matched in the other.
        QCOMPARE(Patients::byName(db, searched).size(), found ? 1 : 0);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void clientBySurnameIgnoresFirstName()
    {
        WorkFolder folder;
        seedClients();
        const Connection db;
        const std::optional<Client> client = Clients::bySurname(db, "D'AMICO");
        QVERIFY(client);
        // Codes 1, 4 and 5 all carry this surname; the one entered first is expected.
        QCOMPARE(client->code, 1);
        QCOMPARE(client->surname, QString("D_Amico"));
        QCOMPARE(client->firstName, QString("Anna"));
        QCOMPARE(client->city, QString("Roma"));
        QCOMPARE(Clients::bySurname(db, "Bianchi Srl")->personType, QString("Giuridica"));
    }

    void clientByCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("surname");
        QTest::newRow("number") << "2"
                                << "Rossi";
        // Blanks around a number are tolerated, so " 3 " reads as client 3.
        QTest::newRow("blanks around") << " 3 "
                                       << "ÈRCOLI";
        QTest::newRow("unknown") << "99"
                                 << "";
        // Text that is no number counts as nothing found, not as a failure: the flag must be
        // cleared and no message logged.
        QTest::newRow("no number") << "abc"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void clientByCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, surname);
        WorkFolder folder;
        MessageLog log;
        seedClients();
        const Connection db;
        bool failed = true;
        const std::optional<Client> client = Clients::byCode(db, code, &failed);
        QVERIFY(!failed);
        // A client that was not found is compared as an empty surname, which is how the data rows
        // express it without a column of its own.
        QCOMPARE(client ? client->surname : QString(), surname);
        QVERIFY(log.all().isEmpty());
    }

    // "Failed" and "nothing found" stay apart, and only a failure reaches the user.
    void clientReadFailureIsReported()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        // The table goes after the connection is open, so the errors come from the store's queries
        // and not from connecting.
        dropTable("Anagrafica");

        // Here the flag starts false, the reverse of the successful reads, so that each call has
        // to set it.
        bool failed = false;
        QVERIFY(!Clients::byName(db, "Rossi", "Mario", &failed));
        QVERIFY(failed);
        // Taking the summary also empties the log, so each count covers only the calls made since
        // the previous one.
        QCOMPARE(log.takeSummary().size(), 1);
        failed = false;
        QVERIFY(!Clients::byCode(db, qint64(1), &failed));
        QVERIFY(failed);
        QCOMPARE(log.takeSummary().size(), 1);
        failed = false;
        QVERIFY(Clients::wholeList(db, &failed).empty());
        QVERIFY(failed);
        QCOMPARE(log.takeSummary().size(), 1);
        // An insert signals failure with -1 in place of a code. The other writes return Failed,
        // which differs from Missing: there the statement ran but no row had the code.
        QCOMPARE(Clients::insert(db, Client{}), -1);
        QCOMPARE(Clients::update(db, Client{}), Outcome::Failed);
        QCOMPARE(Clients::remove(db, 1), Outcome::Failed);
        QCOMPARE(log.takeSummary().size(), 3);
        // A code that is no number never asks the database.
        failed = true;
        QVERIFY(!Clients::byCode(db, QString("abc"), &failed));
        QVERIFY(!failed);
        QVERIFY(log.all().isEmpty());
    }

    void clientWrites()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        Client client;
        client.personType = "Fisica";
        client.surname = "D'Angelo";
        client.firstName = "Rita";
        client.email = "rita@example.it";
        const qint64 code = Clients::insert(db, client);
        QCOMPARE(code, 1);
        // Reading the column directly shows the storage form, D_Angelo for the typed D'Angelo,
        // without passing through the store under test.
        QCOMPARE(TestDb::scalar("SELECT cognome FROM Anagrafica WHERE Codice_cliente = 1"),
                 QVariant("D_Angelo"));
        QCOMPARE(Clients::byName(db, "D'Angelo", "rita")->email, QString("rita@example.it"));

        // An update finds its row by code, so the code returned by the insert has to be put into
        // the client first.
        client.code = code;
        client.surname = "O'Neill";
        client.city = "Pisa";
        QCOMPARE(Clients::update(db, client), Outcome::Done);
        const std::optional<Client> stored = Clients::byCode(db, code);
        // Updates convert the apostrophe as inserts do, and reads do not convert it back: O'Neill
        // is returned as O_Neill.
        QCOMPARE(stored->surname, QString("O_Neill"));
        QCOMPARE(stored->city, QString("Pisa"));
        QCOMPARE(stored->firstName, QString("Rita"));

        client.code = 42;
        QCOMPARE(Clients::update(db, client), Outcome::Missing);
        QCOMPARE(Clients::remove(db, 42), Outcome::Missing);
        QCOMPARE(Clients::remove(db, code), Outcome::Done);
        // Removing the same code twice gives Done and then Missing, and neither result is worth a
        // message to the user.
        QCOMPARE(Clients::remove(db, code), Outcome::Missing);
        QVERIFY(log.all().isEmpty());
    }

    void wholeLists()
    {
        WorkFolder folder;
        seedClients();
        // Only five columns are filled; the others stay unset and must be listed as empty text
        // further down.
        TestDb::exec("INSERT INTO Animali (Nome, Specie, \"Età\", Codice_cliente, "
                     "Numero_microchip) VALUES ('Fido', 'Cane', '3', '2', '380')");
        const Connection db;
        bool failed = true;
        const std::vector<QStringList> clients = Clients::wholeList(db, &failed);
        QVERIFY(!failed);
        QCOMPARE(clients.size(), size_t(6));
        QStringList surnames;
        for (const QStringList &row : clients) {
            // Each row has to be as long as the column list, or values would end up under the
            // wrong headings.
            QCOMPARE(row.size(), Clients::wholeListColumns().size());
            surnames << row.at(1);
        }
        // Ordered by surname, letter case ignored; surnames as stored.
        QCOMPARE(surnames.first(), QString("Bianchi Srl"));
        // The accented capital sorts after the plain letters, so ÈRCOLI follows Rossi; an order
        // aware of the language would place it between D_Amico and Rossi.
        QCOMPARE(surnames.last(), QString("ÈRCOLI"));
        QVERIFY(surnames.contains("d_amico"));
        // The company was entered last, with code 6, yet it leads the list, so the order comes
        // from the surname and not from the code.
        QCOMPARE(clients.front().at(0), QString("6"));

        const std::vector<QStringList> patients = Patients::wholeList(db, &failed);
        QVERIFY(!failed);
        QCOMPARE(patients.size(), size_t(1));
        // All eleven columns are compared by position: code first, age seventh, owner code ninth
        // and microchip last, with empty text for each one left unset.
        QCOMPARE(patients.front(),
                 (QStringList{"1", "Fido", "Cane", "", "", "", "3", "", "2", "", "380"}));
    }

    void patientsOfOwner_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<qint64>>("codes");
        QTest::newRow("name and owner") << "1"
                                        << "fido" << QList<qint64>{1, 3};
        QTest::newRow("other owner") << "2"
                                     << "FIDO" << QList<qint64>{2};
        QTest::newRow("accented") << "1"
                                  << "ÉLAN" << QList<qint64>{4};
        QTest::newRow("owner without it") << "3"
                                          << "Fido" << QList<qint64>{};
    }
    void patientsOfOwner()
    {
        QFETCH(QString, owner);
        QFETCH(QString, name);
        QFETCH(QList<qint64>, codes);
        WorkFolder folder;
        // The patients get codes 1 to 4 in this order. Owner 1 with "fido" yields 1 and 3, since
        // letter case is ignored, while 2 has the same name under the other owner.
        for (const auto &[patient, ownerCode] : QList<std::pair<QString, QString>>{
                 {"Fido", "1"}, {"Fido", "2"}, {"fido", "1"}, {"élan", "1"}})
            TestDb::exec("INSERT INTO Animali (Nome, Codice_cliente) VALUES (?, ?)",
                         {patient, ownerCode});
        const Connection db;
        QList<qint64> found;
        for (const Patient &patient : Patients::ofOwnerByName(db, owner, name))
            found << patient.code;
        QCOMPARE(found, codes);
        const std::optional<Patient> first = Patients::firstOfOwner(db, owner, name);
        // Codes start at 1, so 0 can stand for no patient on both sides of the comparison.
        QCOMPARE(first ? first->code : 0, codes.isEmpty() ? 0 : codes.first());
    }

    void patientWrites()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        Patient patient;
        patient.name = "Micio";
        patient.species = "Gatto";
        patient.age = "4";
        // The test enters no client 7, and the insert still succeeds: the store does not ask for
        // the owner to exist.
        patient.ownerCode = "7";
        const qint64 code = Patients::insert(db, patient);
        QCOMPARE(code, 1);
        QCOMPARE(Patients::byName(db, "MICIO").size(), 1);
        QCOMPARE(Patients::ofOwner(db, "7").first().age, QString("4"));

        patient.code = code;
        patient.weight = "5";
        patient.ownerCode = "8";
        QCOMPARE(Patients::update(db, patient), Outcome::Done);
        // Looking under owner 7 is part of the check, because first() needs a list that is not
        // empty; had the update moved the patient to owner 8, there would be nothing to take.
        const Patient stored = Patients::ofOwner(db, "7").first();
        QCOMPARE(stored.weight, QString("5"));
        // The owner is not changed by an update.
        QVERIFY(Patients::ofOwner(db, "8").isEmpty());

        QCOMPARE(Patients::remove(db, code), Outcome::Done);
        QCOMPARE(Patients::remove(db, code), Outcome::Missing);
        patient.code = code;
        // Updating a removed patient reports Missing and does not create the row again.
        QCOMPARE(Patients::update(db, patient), Outcome::Missing);
        QVERIFY(log.all().isEmpty());
    }

    void recordCards()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        RecordCard card;
        card.clientCode = "3";
        card.patientName = "Fido";
        card.patientCode = "9";
        card.doctor = "Dr. Verdi";
        // The temperature is text with a decimal comma and must be stored unchanged, as the direct
        // read further down confirms.
        card.temperature = "38,5";
        card.therapy = "riposo";
        QCOMPARE(RecordCards::insert(db, card), 1);
        // The same card is inserted again with another name but the same patient code, 9, so only
        // the name can tell the cards apart.
        card.patientName = "Birba";
        QCOMPARE(RecordCards::insert(db, card), 2);
        card.patientName = "FIDO";
        card.sensorium = "vigile";
        QCOMPARE(RecordCards::insert(db, card), 3);

        const QList<RecordCard> cards = RecordCards::ofPatientNamed(db, "fido");
        // Cards 1 (Fido) and 3 (FIDO) match in order of number, and card 2 (Birba) is left out
        // although it shares their patient code.
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0).number, 1);
        QCOMPARE(cards.at(1).number, 3);
        QCOMPARE(cards.at(0).therapy, QString("riposo"));
        QCOMPARE(TestDb::scalar("SELECT temperatura FROM SchedaPaziente WHERE Numeroscheda = 1"),
                 QVariant("38,5"));

        bool failed = true;
        QCOMPARE(RecordCards::byNumber(db, 3, &failed)->sensorium, QString("vigile"));
        QVERIFY(!failed);
        // Three cards were inserted, so number 4 does not exist: the result is empty, but the read
        // has not failed.
        QVERIFY(!RecordCards::byNumber(db, 4, &failed));
        QVERIFY(!failed);
        QVERIFY(log.all().isEmpty());
    }

    void drugSaleKeepsTheClientCodeAsNumber()
    {
        WorkFolder folder;
        const Connection db;
        QVERIFY(DrugSales::insert(db, {"Amoxicillina", "2", "01/02/26", "12,50", 5}) > 0);
        // SQLite can keep text in a column meant for numbers, so its typeof looks at the stored
        // value itself. The server has pg_typeof instead, cast to text so that both engines return
        // a comparable name under the same alias.
        const QList<QVariantMap> rows =
            TestDb::rows(QString("SELECT Nome_farmaco, \"quantità_venduta\", prezzo_di_vendita, "
                                 "%1 AS kind, Codice_cliente FROM Farmaci")
                             .arg(TestDb::onServer() ? "pg_typeof(Codice_cliente)::text"
                                                     : "typeof(Codice_cliente)"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Nome_farmaco"], QVariant("Amoxicillina"));
        QCOMPARE(rows[0]["quantità_venduta"], QVariant("2"));
        // Quantity and price stay as the text that was given, decimal comma included; only the
        // client code becomes a number.
        QCOMPARE(rows[0]["prezzo_di_vendita"], QVariant("12,50"));
        QCOMPARE(rows[0]["kind"], QVariant(TestDb::onServer() ? "bigint" : "integer"));
        QCOMPARE(rows[0]["Codice_cliente"].toLongLong(), 5);
    }

    void notesOfDay()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        // The leading 0 is not used as the note's number: three inserts with 0 are given 1, 2 and
        // 3.
        QCOMPARE(Notes::insert(db, {0, "Vaccino", "01/02/26", "Fido"}), 1);
        QCOMPARE(Notes::insert(db, {0, "Altro", "02/02/26", "Birba"}), 2);
        QCOMPARE(Notes::insert(db, {0, "Appuntamento", "01/02/26", "Micio"}), 3);

        QStringList texts;
        for (const Note &note : Notes::ofDay(db, "01/02/26"))
            texts << note.text;
        // Notes 1 and 3 share the day and come back in the order they were entered.
        QCOMPARE(texts, (QStringList{"Fido", "Micio"}));
        // The day is compared as the exact text that was stored.
        QVERIFY(Notes::ofDay(db, "1/2/26").isEmpty());
        QCOMPARE(Notes::all(db).size(), 3);
        QCOMPARE(Notes::all(db).at(1).type, QString("Altro"));

        dropTable("Agendanote");
        bool failed = false;
        // An empty list alone could also mean that there are no notes, so the flag is what marks
        // the failure.
        QVERIFY(Notes::all(db, &failed).isEmpty());
        QVERIFY(failed);
        QCOMPARE(log.takeSummary().size(), 1);
    }
};

ZAMPALOG_TEST(StoresTest)
#include "StoresTest.moc"
