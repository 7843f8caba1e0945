/*
 * Runs the stores' writes against a fresh database and reads back the event each leaves in
 * RegistroEventi. Rows of data pair a write, held as a function, with the kind, table, key and
 * columns its event must show; one test body runs them all. Two further tests cover writes that
 * must leave nothing and the events of logging in. Everything rests on init, which makes the work
 * folder, fixes the clock and names the person working, and on codes that start from 1.
 */
#include "core/Clock.h"
#include "core/Passwords.h"
#include "core/People.h"
#include "core/db/Database.h"
#include "core/stores/Appointments.h"
#include "core/stores/Attachments.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "core/stores/Patients.h"
#include "core/stores/PetRegistry.h"
#include "core/stores/Trail.h"
#include "core/stores/Users.h"
#include "core/stores/Weights.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace {

// One event as text. lastEvent fills it by position, so the fields must keep the order of its
// braces: two swapped fields would still compile, being all strings.
struct Written
{
    QString kind;
    QString table;
    QString key;
    QString before;
    QString after;
    QString who;
};

// The newest event.
Written lastEvent()
{
    // The highest codice is the newest event. A write that leaves two, such as storing an invoice
    // and then voiding it, is therefore judged by its last one.
    const QList<QVariantMap> rows =
        TestDb::rows("SELECT azione, tabella, chiave, prima, dopo, chi FROM RegistroEventi ORDER "
                     "BY codice DESC LIMIT 1");
    // With no events every field stays empty, so the comparison of the kind fails with a readable
    // message; first() on an empty list would be invalid.
    if (rows.isEmpty())
        return {};
    const QVariantMap &row = rows.first();
    return {row["azione"].toString(), row["tabella"].toString(), row["chiave"].toString(),
            row["prima"].toString(),  row["dopo"].toString(),    row["chi"].toString()};
}

int eventCount()
{
    return TestDb::scalar("SELECT count(*) FROM RegistroEventi").toInt();
}

// As the first invoice stored it gets number 1, which with the year makes the key 1/2027. Client
// code 1 is the client the test body adds before the write.
Invoice sampleInvoice()
{
    Invoice invoice;
    invoice.year = 2027;
    invoice.visit = 100;
    invoice.vaccines = 0;
    invoice.date = "04/01/27";
    invoice.total = 122;
    invoice.clientCode = "1";
    invoice.paymentType = "Contanti";
    return invoice;
}

using Write = std::function<bool(const Connection &)>;

// The rows look for this reason and this state in the event, so a change here means changing them
// too.
Appointment sampleAppointment()
{
    Appointment appointment;
    appointment.day = QDate(2027, 1, 5);
    appointment.start = QTime(10, 0);
    appointment.minutes = 30;
    appointment.vet = "Bianchi";
    appointment.clientName = "Rossi Mario";
    appointment.reason = "Vaccino";
    appointment.state = "prenotato";
    return appointment;
}

} // namespace

// Every store's write leaves its event in the same transaction, by the person working, with the
// columns before and after a change; a write that fails or finds nothing leaves none.
class TrailWritesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkFolder> m_work;

private slots:
    // QTest calls this before each test function and, for a test with data, before each row, which
    // is why the rows can expect fixed codes.
    void init()
    {
        m_work = std::make_unique<WorkFolder>();
        Clock::setNow(QDateTime(QDate(2027, 1, 4), QTime(9, 30), QTimeZone::utc()));
        // The first value, Medico, is what an event's chi must hold.
        People::setCurrent({"Medico", "Dott. Bianchi", Role::Administrator});
    }
    void cleanup()
    {
        People::clearCurrent();
        Clock::setNow(QDateTime());
        m_work.reset();
    }

    void eachWriteLeavesItsEvent_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after"); // a part of the columns after, or the whole

        // The body has already added ROSSI as client 1, so the new client must get code 2, which
        // is also the event's key.
        QTest::newRow("client inserted") << Write([](const Connection &db) {
            Client client;
            client.surname = "VERDI";
            client.firstName = "Anna";
            return Clients::insert(db, client) == 2;
        }) << "inserimento"
                                         << "Anagrafica"
                                         << "2"
                                         << ""
                                         << R"("cognome":"VERDI")";
        QTest::newRow("client changed") << Write([](const Connection &db) {
            // The stored client is read first and only the city altered. The event lists just the
            // columns that differ, so after is exactly {"citta":"Pisa"}, with no surname in it.
            std::optional<Client> client = Clients::byCode(db, qint64{1});
            client->city = "Pisa";
            return Clients::update(db, *client) == Outcome::Done;
        }) << "modifica"
                                        << "Anagrafica"
                                        << "1"
                                        << R"("citta")"
                                        << R"({"citta":"Pisa"})";
        QTest::newRow("client removed")
            << Write([](const Connection &db) { return Clients::remove(db, 1) == Outcome::Done; })
            << "cancellazione"
            << "Anagrafica"
            << "1"
            << R"("cognome":"ROSSI")"
            << "";
        QTest::newRow("patient inserted") << Write([](const Connection &db) {
            Patient patient;
            patient.name = "Birba";
            patient.ownerCode = "1";
            return Patients::insert(db, patient) == 2;
        }) << "inserimento"
                                          << "Animali"
                                          << "2"
                                          << ""
                                          << R"("Nome":"Birba")";
        QTest::newRow("patient changed") << Write([](const Connection &db) {
            std::optional<Patient> patient = Patients::byCode(db, 1);
            patient->breed = "Meticcio";
            return Patients::update(db, *patient) == Outcome::Done;
        }) << "modifica"
                                         << "Animali"
                                         << "1"
                                         << R"("Razza")"
                                         << R"({"Razza":"Meticcio"})";
        QTest::newRow("patient removed")
            << Write([](const Connection &db) { return Patients::remove(db, 1) == Outcome::Done; })
            << "cancellazione"
            << "Animali"
            << "1"
            << R"("Nome":"Fido")"
            << "";
        QTest::newRow("invoice stored")
            << Write([](const Connection &db) { return Invoices::store(db, sampleInvoice()) == 1; })
            << "inserimento"
            << "Fatture"
            << "1/2027"
            << ""
            << R"("Importo_visita":100)";
        QTest::newRow("invoice voided") << Write([](const Connection &db) {
            // Two events are written, and && keeps their order: the invoice must exist as 1/2027
            // before it can be voided. The newest, the annullo, has only the state in its after
            // and none of the amounts.
            return Invoices::store(db, sampleInvoice()) == 1 && Invoices::cancel(db, 1, 2027);
        }) << "annullo"
                                        << "Fatture"
                                        << "1/2027"
                                        << ""
                                        << R"({"stato_fattura":"Annullata"})";
        QTest::newRow("appointment booked") << Write([](const Connection &db) {
            return Appointments::save(db, sampleAppointment()).code == 1;
        }) << "inserimento"
                                            << "Appuntamenti"
                                            << "1"
                                            << ""
                                            << R"("motivo":"Vaccino")";
        QTest::newRow("appointment's state") << Write([](const Connection &db) {
            return Appointments::save(db, sampleAppointment()).code == 1 &&
                   Appointments::setState(db, 1, "arrivato").outcome == Outcome::Done;
        }) << "modifica"
                                             << "Appuntamenti"
                                             << "1"
                                             << R"("stato":"prenotato")"
                                             << R"({"stato":"arrivato"})";
        QTest::newRow("weighing") << Write([](const Connection &db) {
            return Weights::add(db, {0, 1, QDate(2027, 1, 4), 12.5, "Medico"}) == Outcome::Done;
        }) << "inserimento"
                                  << "Pesi"
                                  << "1"
                                  << ""
                                  << R"("peso":12.5)";
        QTest::newRow("attachment, its bytes kept out") << Write([](const Connection &db) {
            Attachment file;
            file.patientCode = 1;
            file.fileName = "lastra.pdf";
            file.kind = "application/pdf";
            file.day = QDate(2027, 1, 4);
            // The bytes carry the word segreto so that the body can look for it: the event may
            // name the file but must not hold what is in it.
            return Attachments::add(db, file, QByteArray("%PDF-segreto")) == 1;
        }) << "inserimento"
                                                        << "Allegati"
                                                        << "1"
                                                        << ""
                                                        << R"("nome_file":"lastra.pdf")";
        QTest::newRow("registry data changed") << Write([](const Connection &db) {
            // The data belongs to the patient's own row, so the event is a modifica of Animali 1
            // and not an insertion.
            return PetRegistry::write(db, 1, {{}, {}, {}, "IT123"}) == Outcome::Done;
        }) << "modifica"
                                               << "Animali"
                                               << "1"
                                               << ""
                                               << R"("numero_passaporto":"IT123")";
        QTest::newRow("user added") << Write([](const Connection &db) {
            return Users::add(db, "Banco", "Sig.ra Neri", Role::Secretary, "provvisoria") ==
                   Users::Change::Done;
        }) << "inserimento"
                                    << "Utenti"
                                    << "1"
                                    << ""
                                    << R"("ruolo":"Segreteria")";
        QTest::newRow("role changed") << Write([](const Connection &db) {
            return Users::add(db, "Banco", "Sig.ra Neri", Role::Secretary, "x") ==
                       Users::Change::Done &&
                   Users::setRole(db, 1, Role::Veterinarian) == Users::Change::Done;
        }) << "cambio ruolo"
                                      << "Utenti"
                                      << "1"
                                      << R"({"ruolo":"Segreteria"})"
                                      << R"({"ruolo":"Veterinario"})";
        QTest::newRow("temporary password, its hash kept out") << Write([](const Connection &db) {
            // The user must be added first to be number 1. The event shows cambio_password at 1,
            // and the body checks that the hash is in neither before nor after.
            return Users::add(db, "Banco", "Sig.ra Neri", Role::Secretary, "x") ==
                       Users::Change::Done &&
                   Users::setTemporaryPassword(db, 1, "nuova") == Users::Change::Done;
        }) << "cambio password"
                                                               << "Utenti"
                                                               << "1"
                                                               << ""
                                                               << R"("cambio_password":1)";
    }
    void eachWriteLeavesItsEvent()
    {
        QFETCH(Write, write);
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Fixtures::client("ROSSI", "Mario");
        Fixtures::patient("Fido", 1);
        const Connection db;
        QVERIFY(db.isOpen());
        QVERIFY(write(db));
        const Written event = lastEvent();
        QCOMPARE(event.kind, kind);
        QCOMPARE(event.table, table);
        QCOMPARE(event.key, key);
        QCOMPARE(event.who, "Medico");
        // An expectation that opens with a brace is the whole column and must match exactly; any
        // other is a fragment to be found. {"stato":"arrivato"} allows no second column, while
        // "cognome":"VERDI" lets the client's other columns stand beside it. An empty one is found
        // in every text, so it sets no condition.
        if (before.startsWith('{'))
            QCOMPARE(event.before, before);
        else
            QVERIFY2(event.before.contains(before), qPrintable(event.before));
        if (after.startsWith('{'))
            QCOMPARE(event.after, after);
        else
            QVERIFY2(event.after.contains(after), qPrintable(event.after));
        // Encoded Argon2 hashes carry this word at their start, so finding it would mean that a
        // password's hash had reached the event.
        QVERIFY(!event.before.contains("argon2") && !event.after.contains("argon2"));
        QVERIFY(!event.after.contains("segreto"));
        const Trail::Check check = Trail::verify(db);
        QVERIFY(check.whole);
    }

    // A write that finds nothing to change, or that is refused, leaves no event.
    void nothingWrittenNoEvent()
    {
        // The count below must be 0 although this client was added: the fixture puts its row in
        // without leaving an event.
        Fixtures::client("ROSSI", "Mario");
        const Connection db;
        Client missing;
        // 99 is free, since the only client has code 1. An absent row must give Missing, not Done.
        missing.code = 99;
        QCOMPARE(Clients::update(db, missing), Outcome::Missing);
        QCOMPARE(Clients::remove(db, 99), Outcome::Missing);
        QCOMPARE(Patients::remove(db, 99), Outcome::Missing);
        QVERIFY(!Invoices::cancel(db, 5, 2027));
        QCOMPARE(eventCount(), 0);
    }

    // The person logging in is the one the login's events name, accepted or refused.
    void loginsLeaveTheirEvents()
    {
        // init named Medico as the person working. Clearing it shows that the events' who comes
        // from the name given to the login, not from the current person.
        People::clearCurrent();
        const Connection db;
        QCOMPARE(Users::keepFirst(db, "Medico", Passwords::hash("Coda lunga")), Users::Kept::Kept);
        QCOMPARE(Users::logIn(db, "Medico", "sbagliata").outcome, Users::Attempt::Refused);
        QCOMPARE(lastEvent().kind, "accesso negato");
        QCOMPARE(lastEvent().who, "Medico");
        QCOMPARE(Users::logIn(db, "Medico", "Coda lunga").outcome, Users::Attempt::Accepted);
        QCOMPARE(lastEvent().kind, "accesso");
        QCOMPARE(lastEvent().who, "Medico");
        QCOMPARE(Users::changePassword(db, "Medico", "Coda lunga", "Nuova coda"),
                 Users::Change::Done);
        QCOMPARE(lastEvent().kind, "cambio password");
        // Refusal, login and password change account for three, keepFirst for the other. A step
        // that began to write twice would be seen here, as lastEvent looks at one event only.
        QCOMPARE(eventCount(), 4);
        QVERIFY(Trail::verify(db).whole);
    }
};

ZAMPALOG_TEST(TrailWritesTest)

#include "TrailWritesTest.moc"
