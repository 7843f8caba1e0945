/*
 * Checks the activity log screen against a database that holds four known events. Before each test
 * init() makes a new working folder and writes the events with record(), which sets the time in
 * Clock and the author in People first. The tests then fill in the screen's fields, found by
 * object name, press its button and compare the rows or the messages. Clock and People outlive a
 * single test, so cleanup() resets them.
 */
#include "core/Clock.h"
#include "core/People.h"
#include "core/db/Database.h"
#include "core/stores/Trail.h"
#include "core/stores/Users.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/ResultList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

struct Done
{
    QDateTime when;
    QString who;
    // The screen shows it as a word: Insertion as "inserimento", Voiding as "annullo", Change as
    // "modifica".
    Trail::Kind kind;
    QString table;
    QString key;
};

// Writes one event as if its author had done it then. Trail::record() is given neither time nor
// person, so Clock and People must be set before it. Both stay set afterwards, and init() clears
// them after the last event. A QVERIFY that fails here leaves only this function, but QTest still
// counts the test as failed.
void record(const Done &done)
{
    Clock::setNow(done.when);
    People::setCurrent({done.who, done.who, Role::Veterinarian});
    const Connection db;
    Transaction transaction(db);
    QVERIFY(transaction.isActive());
    QVERIFY(Trail::record(db, {done.kind, done.table, done.key, {}, {}}));
    QVERIFY(transaction.commit());
}

// The hour is the machine's local time, turned into UTC for Clock.
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2027, 1, day), QTime(hour, 0)).toUTC();
}

} // namespace

// "Registro attività": the events of a period, filtered by person, kind and table, newest
// first; the administrator's alone.
class RegistroAttivitaTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkFolder> m_work;

private slots:
    void init()
    {
        m_work = std::make_unique<WorkFolder>();
        {
            // The people come in before the period looked at.
            Clock::setNow(QDateTime(QDate(2026, 11, 2), QTime(9, 0)));
            const Connection db;
            // The adding is dated 2 November 2026, so whatever it leaves in the trail stays out of
            // the January periods and of the December one in nothingFoundIsSaid().
            for (const char *name : {"Medico", "Banco"})
                QCOMPARE(Users::add(db, name, name, Role::Veterinarian, "provvisoria"),
                         Users::Change::Done);
        }
        record({at(2, 9), "Medico", Trail::Kind::Insertion, "Anagrafica", "1"});
        record({at(3, 10), "Banco", Trail::Kind::Insertion, "Fatture", "1/2027"});
        record({at(3, 11), "Medico", Trail::Kind::Voiding, "Fatture", "1/2027"});
        record({at(4, 12), "Banco", Trail::Kind::Change, "Anagrafica", "1"});
        // The tests start with no current person, and filtered() gets its rows in that state. The
        // fixed instant goes too, and only the day stays fixed, on that of the last event.
        People::clearCurrent();
        Clock::setNow(QDateTime());
        Clock::setToday(QDate(2027, 1, 4));
    }
    void cleanup()
    {
        People::clearCurrent();
        Clock::setToday(QDate());
        m_work.reset();
    }

    void filtered_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        // The order counts: filtered() compares the whole list.
        QTest::addColumn<QStringList>("keys"); // "chi azione chiave", newest first
        QTest::newRow("every event, newest first")
            << "01/01/27"
            << "04/01/27"
            << ""
            << ""
            << ""
            << QStringList{"Banco modifica 1", "Medico annullo 1/2027", "Banco inserimento 1/2027",
                           "Medico inserimento 1"};
        // The same day at both ends must find the events of 10:00 and 11:00 on the 3rd and drop
        // those of the 2nd and the 4th.
        QTest::newRow("one day, both ends included")
            << "03/01/27"
            << "03/01/27"
            << ""
            << ""
            << "" << QStringList{"Medico annullo 1/2027", "Banco inserimento 1/2027"};
        QTest::newRow("one person")
            << "01/01/27"
            << "04/01/27"
            << "Banco"
            << ""
            << "" << QStringList{"Banco modifica 1", "Banco inserimento 1/2027"};
        QTest::newRow("one kind") << "01/01/27"
                                  << "04/01/27"
                                  << ""
                                  << "inserimento"
                                  << ""
                                  << QStringList{"Banco inserimento 1/2027",
                                                 "Medico inserimento 1"};
        // Two events are on "Fatture" and two are Medico's, but only the voiding is both, so the
        // filters must narrow each other.
        QTest::newRow("one table and person") << "01/01/27"
                                              << "04/01/27"
                                              << "Medico"
                                              << ""
                                              << "Fatture" << QStringList{"Medico annullo 1/2027"};
    }
    void filtered()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, who);
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, keys);
        MessageLog log;
        QWidget *screen = Ui::open("RegistroAttivita");
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QString("Registro attività"));
        screen->findChild<QLineEdit *>("Text1")->setText(from);
        screen->findChild<QLineEdit *>("Text2")->setText(to);
        auto *person = screen->findChild<QComboBox *>("Combo1");
        QVERIFY(person);
        // With no name in the data row the combo keeps the choice the screen opened with.
        if (!who.isEmpty())
            person->setCurrentText(who);
        screen->findChild<QComboBox *>("Combo2")->setCurrentText(kind);
        screen->findChild<QComboBox *>("Combo3")->setCurrentText(table);
        screen->findChild<QPushButton *>("Command1")->click();
        auto *list = screen->findChild<ResultList *>("ListView1");
        QVERIFY(list);
        QStringList shown;
        // Columns 1, 3 and 5 give person, kind and key, so the newest event reads "Banco modifica
        // 1".
        for (int row = 0; row < list->count(); ++row)
            shown << list->text(row, 1) + " " + list->text(row, 3) + " " + list->text(row, 5);
        QCOMPARE(shown, keys);
        QCOMPARE(screen->findChild<QLabel *>("Label1")->text(),
                 QString("Eventi trovati: %1").arg(keys.size()));
        QVERIFY(log.all().isEmpty());
        screen->close();
    }

    void nothingFoundIsSaid()
    {
        MessageLog log;
        QWidget *screen = Ui::open("RegistroAttivita");
        // December 2026 lies between the adding of the two people and the first event, on 2
        // January.
        screen->findChild<QLineEdit *>("Text1")->setText("01/12/26");
        screen->findChild<QLineEdit *>("Text2")->setText("31/12/26");
        screen->findChild<QPushButton *>("Command1")->click();
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun evento trovato"});
        screen->close();
    }

    // Another role than the administrator's is refused, the menu aside.
    void onlyTheAdministratorReads()
    {
        // The screen still opens for this role; the refusal comes with the button, as a single
        // message and an empty list.
        People::setCurrent({"Banco", "Banco", Role::Secretary});
        MessageLog log;
        QWidget *screen = Ui::open("RegistroAttivita");
        screen->findChild<QPushButton *>("Command1")->click();
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.startsWith("Operazione non consentita"),
                 qPrintable(messages[0].text));
        QCOMPARE(screen->findChild<ResultList *>("ListView1")->count(), 0);
        screen->close();
    }
};

ZAMPALOG_TEST(RegistroAttivitaTest)

#include "RegistroAttivitaTest.moc"
