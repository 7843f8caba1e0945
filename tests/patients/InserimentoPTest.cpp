/*
 * Exercises InserimentoP, the screen that adds a patient to Animali. The work has two steps:
 * Command3 looks up an owner by the names in Text7 and Text8 and puts the owner's code in Text9,
 * then Command1 checks the boxes and stores the patient under the owner found. A failed check on
 * saving gives one error with a beep, moves the focus to the box concerned and stores nothing.
 * FixedDay sets the date the screen proposes, so it is created before the screen is opened.
 */
#include "clients/RegisterFixtures.h"
#include "support/TestMain.h"
#include "ui/Form.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

using namespace Register;

namespace {

// Used by the tests that check focus, which need the window shown and active.
QWidget *exposedEntry()
{
    QWidget *screen = Ui::open("InserimentoP");
    if (!QTest::qWaitForWindowExposed(screen))
        qFatal("not exposed");
    screen->activateWindow();
    return screen;
}

// Success shows as the owner's code in Text9; the helper itself reports nothing, so callers check
// that box or the message log.
void findOwner(QWidget *screen, const QString &surname, const QString &firstName)
{
    Ui::setText(screen, "Text7", surname);
    Ui::setText(screen, "Text8", firstName);
    Ui::click(screen, "Command3");
}

} // namespace

class InserimentoPTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsDefaults()
    {
        WorkFolder folder;
        // 3 November tells day from month: Text13 must read 03/11/26, day first, with two digits
        // for each part.
        FixedDay day(QDate(2026, 11, 3));
        QWidget *screen = Ui::open("InserimentoP");
        QCOMPARE(screen->windowTitle(), QString("Inserimento Paziente"));
        auto *species = screen->findChild<QComboBox *>("Combo2");
        auto *sex = screen->findChild<QComboBox *>("Combo1");
        QCOMPARE(species->currentText(), QString("Cane"));
        QCOMPARE(sex->currentText(), QString("Maschio"));
        QStringList entries;
        // Species are gathered before sex, so the first three entries belong to Combo2 and the
        // last three to Combo1.
        for (QComboBox *combo : {species, sex})
            for (int i = 0; i < combo->count(); ++i)
                entries << combo->itemText(i);
        QCOMPARE(entries, (QStringList{"Cane", "Gatto", "Altro", "Maschio", "Femmina", "Neutro"}));
        // Age and weight start at 0, not empty, and 0 passes the checks made on saving.
        QCOMPARE(Ui::text(screen, "Text5"), QString("0"));
        QCOMPARE(Ui::text(screen, "Text6"), QString("0"));
        QCOMPARE(Ui::text(screen, "Text13"), QString("03/11/26"));
        for (const char *name :
             {"Text1", "Text3", "Text11", "Text12", "Text10", "Text7", "Text8", "Text9"})
            QVERIFY2(Ui::text(screen, name).isEmpty(), name);
        // Text10 and Text9 hold codes, which the user cannot type: Text9 is filled by the owner
        // search, and Text10 is still empty after a save.
        QVERIFY(!box(screen, "Text10")->isEnabled());
        QVERIFY(!box(screen, "Text9")->isEnabled());
        QVERIFY(box(screen, "Text13")->isEnabled());
        // The owner's names carry the required mark and Text1 does not, although saving without a
        // patient name is refused too.
        QVERIFY(Form::isRequired(box(screen, "Text7")));
        QVERIFY(Form::isRequired(box(screen, "Text8")));
        QVERIFY(!Form::isRequired(box(screen, "Text1")));
        QVERIFY(!screen->findChild<QLabel *>("Picture1")->pixmap().isNull());
    }

    void ownerSearchChecks_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no surname")
            << ""
            << "Anna" << QStringList{"Error:ERRORE:Inserire Cognome Cliente", "Beep"} << "Text7";
        QTest::newRow("blank first name")
            << "Rossi"
            << "  " << QStringList{"Error:ERRORE:Inserire Nome Cliente", "Beep"} << "Text8";
        // Rossi exists, but with Anna: both names must match.
        QTest::newRow("unknown") << "Rossi"
                                 << "Bruno"
                                 << QStringList{"Notice:Zampalog:Nessun Cliente trovato", "Beep"}
                                 << "";
    }
    // A failed search leaves the owner found before in place.
    void ownerSearchChecks()
    {
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        WorkFolder folder;
        const qint64 code = Fixtures::client("Rossi", "Anna");
        MessageLog log;
        QWidget *screen = exposedEntry();
        // A good search comes first so that there is an owner to keep. It must log nothing, since
        // the summary taken below covers both searches.
        findOwner(screen, "Rossi", "Anna");
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(code));
        findOwner(screen, surname, firstName);
        QCOMPARE(log.takeSummary(), messages);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), box(screen, focus));
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(code));
    }

    // The two clients differ only in the case of the first name, and the search ignores case, so
    // the one created first is taken. Text8 then shows the stored Maria, while Text7 keeps the
    // typed d'angelo.
    void ownerFoundAsStored()
    {
        WorkFolder folder;
        const qint64 first = Fixtures::client("D_Angelo", "Maria");
        Fixtures::client("D_Angelo", "MARIA");
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoP");
        findOwner(screen, "d'angelo", "maria");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(first));
        QCOMPARE(Ui::text(screen, "Text8"), QString("Maria"));
        QCOMPARE(Ui::text(screen, "Text7"), QString("d'angelo"));
    }

    // The rows also show which check comes first when several would fail. With everything missing,
    // just the name is reported; with a name but no age, weight or owner, just the age. The last
    // row has 0 for age and weight, which is accepted, so the owner is what is missing.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << false << "Inserire il Nome"
                                 << "Text1";
        QTest::newRow("blank age") << "Fido"
                                   << "  "
                                   << "" << false << "Inserire l'Età"
                                   << "Text5";
        QTest::newRow("blank weight") << "Fido"
                                      << "0"
                                      << " " << true << "Inserire il Peso"
                                      << "Text6";
        QTest::newRow("no owner") << "Fido"
                                  << "0"
                                  << "0" << false << "Ricercare il Cliente"
                                  << "Text7";
    }
    void saveChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, weight);
        QFETCH(bool, owner);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        Fixtures::client("Rossi", "Anna");
        MessageLog log;
        QWidget *screen = exposedEntry();
        if (owner)
            findOwner(screen, "Rossi", "Anna");
        Ui::setText(screen, "Text1", name);
        Ui::setText(screen, "Text5", age);
        Ui::setText(screen, "Text6", weight);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
        QCOMPARE(QApplication::focusWidget(), box(screen, focus));
        QCOMPARE(count("Animali"), 0);
    }

    void savesThePatientOfTheOwnerFound()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 1, 9));
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        // A second real client, so that a new lookup by the names typed later would succeed and
        // store the patient under the wrong owner.
        const qint64 other = Fixtures::client("Bianchi", "Luca");
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoP");
        findOwner(screen, "Rossi", "Anna");
        // The names typed afterwards do not change the owner found.
        Ui::setText(screen, "Text7", "Bianchi");
        Ui::setText(screen, "Text8", "Luca");
        Ui::setText(screen, "Text1", "Fido");
        // Neither choice is the default, so the stored row proves that the selection is read.
        Ui::choose(screen, "Combo2", "Gatto");
        Ui::choose(screen, "Combo1", "Neutro");
        Ui::setText(screen, "Text3", "Europeo");
        Ui::setText(screen, "Text11", "T1");
        Ui::setText(screen, "Text12", "380");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        // first() needs a list that is not empty; the confirmation compared above ends the test
        // early if the save was refused.
        const QVariantMap row = TestDb::rows("SELECT * FROM Animali").first();
        QCOMPARE(row["Nome"].toString(), QString("Fido"));
        QCOMPARE(row["Specie"].toString(), QString("Gatto"));
        QCOMPARE(row["Sesso"].toString(), QString("Neutro"));
        QCOMPARE(row["Razza"].toString(), QString("Europeo"));
        // Age and weight were not touched, so their opening 0 is stored as it is.
        QCOMPARE(row["Età"].toString(), QString("0"));
        QCOMPARE(row["Peso"].toString(), QString("0"));
        QCOMPARE(row["Codice_cliente"].toString(), QString::number(owner));
        QCOMPARE(row["Numero_tatuaggio"].toString(), QString("T1"));
        QCOMPARE(row["Numero_microchip"].toString(), QString("380"));
        QCOMPARE(row["Data_inserimento"].toString(), QString("09/01/26"));
        // Nothing is cleared; the new code is not shown.
        QCOMPARE(Ui::text(screen, "Text1"), QString("Fido"));
        QCOMPARE(Ui::text(screen, "Text10"), QString());

        // Changing one box and pressing again adds a second patient without a new owner search,
        // because the owner found stays in force.
        Ui::setText(screen, "Text1", "Micia");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Animali WHERE Codice_cliente = ?",
                                {QString::number(owner)})
                     .toInt(),
                 2);
        Q_UNUSED(other);
    }
};

ZAMPALOG_TEST(InserimentoPTest)
#include "InserimentoPTest.moc"
