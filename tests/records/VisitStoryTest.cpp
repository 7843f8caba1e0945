/*
 * Drives the visit entry screen and the recall store against a database, then reads the tables
 * back to see which rows a visit leaves. The screen tests seed an owner and a patient, fill a card
 * through cardFor, save it, and compare the logged message with the rows in SchedaPaziente, Pesi
 * and Vaccinazioni. The recall test skips the screen and calls Recalls on its own connection. Each
 * test sets up its folder and fixed day before it touches any data, because the expected dates are
 * literals worked out from that day.
 */
#include "core/db/Database.h"
#include "core/stores/Recalls.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// The dates typed and expected below depend on this day: 01/01/26 must fall before it and doses
// must be stored as 2026-04-07. Move it and those literals have to move too.
const QDate Day(2026, 4, 7);

// A record card ready to save: the patient found, the examination left at its defaults.
QWidget *cardFor(const QString &patient)
{
    QWidget *screen = Ui::open("InserimetoSP");
    Ui::setText(screen, "Text22", "Verdi");
    Ui::setText(screen, "Text4", patient);
    Ui::setText(screen, "Text1", "Rossi");
    Ui::setText(screen, "Text2", "Anna");
    // Needs the patient and owner boxes filled first, since this click finds the patient the card
    // is saved for.
    Ui::click(screen, "Command4");
    return screen;
}

int count(const QString &table)
{
    // The table name is pasted into the SQL because a name cannot be bound as a parameter, so pass
    // only fixed names.
    return TestDb::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// How many cards, weighings and doses are stored, in that order.
QList<int> stored()
{
    return {count("SchedaPaziente"), count("Pesi"), count("Vaccinazioni")};
}

} // namespace

// What a visit adds to the animal's story: the weight and the dose written with its card, and
// the dose of a vaccine's recall done.
class VisitStoryTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test and each data row, even when a failed check has returned
    // early, so no screen is left open for the next one.
    void cleanup() { Ui::closeAll(); }

    void theCardKeepsTheWeightAndTheDose()
    {
        WorkFolder folder;
        FixedDay day(Day);
        MessageLog log;
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        const qint64 patient = Fixtures::patient("Fido", owner);
        QWidget *screen = cardFor("Fido");
        Ui::setText(screen, "Text24", "23,4");
        Ui::setText(screen, "Text25", "Rabisin");
        Ui::setText(screen, "Text26", "L77");
        Ui::setText(screen, "Text28", "07/04/27");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        // No WHERE is needed: the one card saved here is the only one in the table.
        const qint64 card = TestDb::scalar("SELECT Numeroscheda FROM SchedaPaziente").toLongLong();
        const QVariantMap weight = TestDb::rows("SELECT * FROM Pesi").constFirst();
        QCOMPARE(weight["codice_paziente"].toLongLong(), patient);
        QCOMPARE(weight["data"].toString(), QString("2026-04-07"));
        QCOMPARE(weight["peso"].toDouble(), 23.4);
        // The weight is kept in two forms: the number 23.4 in Pesi and the text with its comma in
        // the patient's row.
        QCOMPARE(TestDb::scalar("SELECT Peso FROM Animali").toString(), QString("23,4"));
        const QVariantMap dose = TestDb::rows("SELECT * FROM Vaccinazioni").constFirst();
        QCOMPARE(dose["prodotto"].toString(), QString("Rabisin"));
        QCOMPARE(dose["lotto"].toString(), QString("L77"));
        QCOMPARE(dose["medico"].toString(), QString("Verdi"));
        QCOMPARE(dose["prossima_dose"].toString(), QString("2027-04-07"));
        QCOMPARE(dose["numeroscheda"].toLongLong(), card);
    }

    // A card without them is stored as it always was; with a wrong one, nothing is stored.
    void wrongExtrasStoreNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("weight") << "Text24"
                                << "ventitré"
                                << "Peso non valido: scrivere i chili con la virgola, per esempio "
                                   "12,5 (al massimo 2000 kg)";
        // The lot is typed with the vaccine box left empty, which is the error wanted here.
        QTest::newRow("lot without vaccine") << "Text26"
                                             << "L77"
                                             << "Inserire il Vaccino";
        QTest::newRow("next dose before") << "Text28"
                                          << "01/01/26"
                                          << "La prossima dose deve venire dopo la vaccinazione";
        QTest::newRow("expiry no day") << "Text27"
                                       << "31/02/27"
                                       << "Scadenza lotto non valida: scriverla come "
                                          "giorno/mese/anno, per esempio 07/04/2026";
    }
    void wrongExtrasStoreNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        WorkFolder folder;
        FixedDay day(Day);
        MessageLog log;
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        Fixtures::patient("Fido", owner);
        QWidget *screen = cardFor("Fido");
        // The two date rows need a vaccine, so that the date is the only thing wrong. The lot row
        // must go without one, and the weight row tests the weight alone.
        if (box != "Text26" && box != "Text24")
            Ui::setText(screen, "Text25", "Rabisin");
        Ui::setText(screen, box, text);
        Ui::click(screen, "Command1");
        const QStringList messages = log.takeSummary();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first(), "Error:ERRORE:" + message);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(stored(), (QList<int>{0, 0, 0}));
    }

    void aCardAloneStaysAlone()
    {
        WorkFolder folder;
        FixedDay day(Day);
        MessageLog log;
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        Fixtures::patient("Fido", owner);
        QWidget *screen = cardFor("Fido");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(stored(), (QList<int>{1, 0, 0}));
        // With no weight typed, saving must leave the patient's weight readable as 12,5 and add
        // nothing to Pesi.
        QCOMPARE(TestDb::scalar("SELECT Peso FROM Animali").toString(), QString("12,5"));
    }

    // A vaccine's recall marked done is a dose given today, still followed by the next recall.
    void aVaccineRecallDoneIsADose_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("doses");
        QTest::newRow("vaccine, next") << "Vaccino" << true << 1;
        QTest::newRow("vaccine alone") << "Vaccino" << false << 1;
        QTest::newRow("check-up") << "Controllo" << true << 0;
    }
    void aVaccineRecallDoneIsADose()
    {
        QFETCH(QString, kind);
        QFETCH(bool, next);
        QFETCH(int, doses);
        WorkFolder folder;
        FixedDay day(Day);
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        const qint64 patient = Fixtures::patient("Fido", owner);
        const Connection db;
        Recall recall;
        recall.patientCode = patient;
        recall.ownerCode = owner;
        recall.kind = kind;
        recall.description = "Trivalente felina";
        // Three days after the fixed day, so that the checks can tell the day the dose is given
        // from the day the recall was due.
        recall.due = "10/04/26";
        recall.state = "da avvisare";
        const qint64 code = Recalls::insert(db, recall);
        QVERIFY(code > 0);
        // Only a negative result counts as failure here; 0 passes.
        QVERIFY(Recalls::markDone(db, code, next) >= 0);
        // The recall that is done stays in the table, so a following one makes two.
        QCOMPARE(count("Richiami"), next ? 2 : 1);
        QCOMPARE(count("Vaccinazioni"), doses);
        // Leaves before constFirst, which needs at least one row.
        if (doses == 0)
            return;
        const QVariantMap dose = TestDb::rows("SELECT * FROM Vaccinazioni").constFirst();
        QCOMPARE(dose["codice_paziente"].toLongLong(), patient);
        QCOMPARE(dose["data"].toString(), QString("2026-04-07"));
        QCOMPARE(dose["prodotto"].toString(), QString("Trivalente felina"));
        // The next dose is counted from the due date, not from the day it was given: 10/04/26
        // gives 2027-04-10, not 2027-04-07. Without a next recall the field reads as empty text.
        QCOMPARE(dose["prossima_dose"].toString(), next ? QString("2027-04-10") : QString());
    }
};

ZAMPALOG_TEST(VisitStoryTest)
#include "VisitStoryTest.moc"
