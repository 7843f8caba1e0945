/*
 * Drives the patient card screen, from the search for an owner and an animal to the stored card.
 * The search (Command4) needs the patient, the surname and the first name; it puts the owner's
 * code in Text3 and the patient's in Text5. The save (Command1) requires both codes and adds a row
 * to SchedaPaziente. The tests prepare clients and patients first, act on the widgets by object
 * name, then compare the boxes, the logged messages and the table.
 */
#include "Focus.h"

#include "support/TestMain.h"
#include "ui/Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The tests that check a date fix the clock to this day, which the screen and the stored card show
// as 07/04/26.
const QDate Day(2026, 4, 7);

// For single-line boxes only: the examination boxes are QPlainTextEdit, so asking for one of them
// here gives null.
QLineEdit *box(QWidget *screen, const QString &name)
{
    return screen->findChild<QLineEdit *>(name);
}

// The examination boxes written at length, and those of a finding or two.
const QStringList LongBoxes = {"Text6", "Text7", "Text20", "Text21"};
// The two lists do not overlap. Together they name 14 multi-line boxes, and the other 9 of the 23
// are single-line.
const QStringList FindingBoxes = {"Text9",  "Text10", "Text11", "Text13", "Text14",
                                  "Text15", "Text16", "Text17", "Text18", "Text19"};

// QLineEdit and QPlainTextEdit each have their own isReadOnly(), with no common base that declares
// it, so the kind is found by casting. The field must be one of the two.
bool isReadOnly(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->isReadOnly();
    return qobject_cast<const QPlainTextEdit *>(field)->isReadOnly();
}

// The arguments follow the order of the checks made by the search, not the numbering of the boxes:
// the patient goes in Text4, the surname in Text1 and the first name in Text2.
void fillSearch(QWidget *screen, const QString &patient, const QString &surname,
                const QString &firstName)
{
    Ui::setText(screen, "Text4", patient);
    Ui::setText(screen, "Text1", surname);
    Ui::setText(screen, "Text2", firstName);
}

} // namespace

// As a rule a test fills the search boxes, clicks and reads the log. The slots ending in _data
// feed the test of the same name, one run for each row.
class InserimetoSPTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsDefaults()
    {
        WorkFolder folder;
        FixedDay day(Day);
        QWidget *screen = Ui::open("InserimetoSP");
        QCOMPARE(screen->windowTitle(), QString("SchedaPaziente"));
        const Qt::WindowFlags flags = screen->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // The sizes are compared once the window is shown, when the layout has given it its real
        // size. A window of fixed size would have a maximum equal to its current size and fail
        // both checks.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // The window can grow, and the examination boxes with it.
        QVERIFY(screen->maximumWidth() > screen->width());
        QVERIFY(screen->maximumHeight() > screen->height());

        // Text13 is a multi-line box, so the "0" it opens with is not peculiar to the single-line
        // ones.
        const QStringList zeros = {"Text8", "Text12", "Text13"};
        for (int n = 1; n <= 23; ++n) {
            const QString name = QStringLiteral("Text%1").arg(n);
            const bool multi = LongBoxes.contains(name) || FindingBoxes.contains(name);
            // The search is by type as well as by name, so a box of the wrong kind comes back null
            // and fails the check below. The cast gives both branches the common type QWidget *.
            QWidget *field = multi
                                 ? static_cast<QWidget *>(screen->findChild<QPlainTextEdit *>(name))
                                 : box(screen, name);
            QVERIFY2(field, qPrintable(name));
            const QString expected = name == "Text23"       ? QString("07/04/26")
                                     : zeros.contains(name) ? QString("0")
                                                            : QString();
            QCOMPARE(Ui::text(screen, name), expected);
            // The required boxes are the three that the search refuses to find blank.
            const bool required = name == "Text4" || name == "Text1" || name == "Text2";
            QCOMPARE(Form::isRequired(field), required);
            // The two boxes that receive the codes are read-only, so a code gets there through the
            // search and not by typing. The comparison also fails if another box is read-only.
            QCOMPARE(isReadOnly(field), name == "Text5" || name == "Text3");
        }
        QCOMPARE(screen->findChild<QPushButton *>("Command4")->text(),
                 QString("Ricerca Paziente e Cliente"));
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(), QString("Salva"));
        QCOMPARE(screen->findChild<QPushButton *>("Command2")->text(), QString("Esci"));

        QStringList labels;
        QLabel *heading = nullptr;
        for (QLabel *label : screen->findChildren<QLabel *>()) {
            labels << label->text();
            if (label->text() == "Scheda Paziente")
                heading = label;
        }
        // Stops here when no label has the heading's text, since the next line dereferences it.
        QVERIFY(heading);
        QVERIFY(heading->font().bold());
        for (const char *label : {"Nome medico:",
                                  "Nome Paziente",
                                  "Data scheda",
                                  "Codice Paziente",
                                  "Cognome Cliente",
                                  "Nome Cliente",
                                  "Codice Cliente",
                                  "Anamnesi Recente:",
                                  "Anamnesi Remota:",
                                  "Temperatura:",
                                  "Mucose:",
                                  "Linfonodi:",
                                  "Respiro:",
                                  "Polso:",
                                  "Auscultazione:",
                                  "Cute:",
                                  "Stato di idratazione:",
                                  "App. Muscolo scheletrico",
                                  "Apparato urogenitale:",
                                  "Palpazione addome:",
                                  "Stato del sensorio:",
                                  "Piano diagnostico:",
                                  "Terapia:"})
            QVERIFY2(labels.contains(label), label);
    }

    // What is typed in an examination box reads over several lines, from its start, and goes
    // to the card exactly as typed.
    void examinationBoxesShowSeveralLines_data()
    {
        // Text6, for example, gives a row that must show 4 lines, and Text9 one that must show 2.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        for (const QString &name : LongBoxes)
            QTest::newRow(qPrintable(name)) << name << 4;
        for (const QString &name : FindingBoxes)
            QTest::newRow(qPrintable(name)) << name << 2;
    }
    void examinationBoxesShowSeveralLines()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        WorkFolder folder;
        QWidget *screen = Ui::open("InserimetoSP");
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        auto *field = screen->findChild<QPlainTextEdit *>(name);
        QVERIFY(field);
        // The viewport is the area left for text inside the frame. With a line spacing of 15
        // pixels, a box of 4 lines needs at least 60. The measured height is printed on failure.
        QVERIFY2(field->viewport()->height() >= lines * field->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(field->viewport()->height())));
        QVERIFY(field->viewport()->width() >= 25 * field->fontMetrics().averageCharWidth());
        const int narrow = field->width();
        screen->resize(screen->width() + 200, screen->height() + 100);
        // The layout may follow the resize only after some events have been processed, so the
        // check is repeated until it holds or times out.
        QTRY_VERIFY(field->width() > narrow);
    }

    void searchChecksInOrder_data()
    {
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // With all three boxes empty, only the patient is reported: the search stops at its first
        // failed check.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "Inserire Nome Paziente"
                                 << "Text4";
        QTest::newRow("blank patient") << "  "
                                       << "Rossi"
                                       << "Mario"
                                       << "Inserire Nome Paziente"
                                       << "Text4";
        // A lone space counts as empty, for the surname as for the patient in the row above.
        QTest::newRow("no surname") << "Fido"
                                    << " "
                                    << "Mario"
                                    << "Inserire Cognome Cliente"
                                    << "Text1";
        QTest::newRow("no first name") << "Fido"
                                       << "Rossi"
                                       << ""
                                       << "Inserire Nome Cliente"
                                       << "Text2";
    }
    void searchChecksInOrder()
    {
        QFETCH(QString, patient);
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        // This owner and this animal match the names used in the rows, so a blank box is the one
        // reason for the search to fail.
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Mario"));
        MessageLog log;
        QWidget *screen = Ui::open("InserimetoSP");
        QVERIFY(activate(screen));
        fillSearch(screen, patient, surname, firstName);
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
        QCOMPARE(focusName(), focus);
        // Both codes must still be empty: a refused search fills in nothing, not even the part
        // that could be found.
        QCOMPARE(Ui::text(screen, "Text3"), QString());
        QCOMPARE(Ui::text(screen, "Text5"), QString());
    }

    void searchFindsOwnerAndPatient()
    {
        WorkFolder folder;
        // The other records are near misses: a client with the same surname but another first
        // name, and a Fido whose owner is another Maria. The right result needs surname, first
        // name and owner to be matched together.
        Fixtures::client("D_Angelo", "Luca");
        const qint64 owner = Fixtures::client("D_Angelo", "Maria");
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Maria"));
        const qint64 fido = Fixtures::patient("Fido", owner);
        Fixtures::patient("Fido", owner); // a second one of the same name: the first is taken
        MessageLog log;
        QWidget *screen = Ui::open("InserimetoSP");
        // Case is ignored in all three boxes, and the apostrophe matches the stored underscore.
        // Afterwards Text2 shows the stored "Maria", while the patient and the surname stay as
        // typed.
        fillSearch(screen, "fido", "d'angelo", "MARIA");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text3"), QString::number(owner));
        QCOMPARE(Ui::text(screen, "Text2"), QString("Maria"));
        QCOMPARE(Ui::text(screen, "Text5"), QString::number(fido));
        QCOMPARE(Ui::text(screen, "Text4"), QString("fido"));
        QCOMPARE(Ui::text(screen, "Text1"), QString("d'angelo"));
    }

    void searchFindsClientButNotPatient()
    {
        WorkFolder folder;
        const qint64 owner = Fixtures::client("D_Angelo", "Maria");
        const qint64 fido = Fixtures::patient("Fido", owner);
        Fixtures::patient("Birba", Fixtures::client("Rossi", "Mario")); // another owner's animal
        QWidget *screen = Ui::open("InserimetoSP");
        fillSearch(screen, "Fido", "D'Angelo", "Maria");
        Ui::click(screen, "Command4");
        QCOMPARE(Ui::text(screen, "Text5"), QString::number(fido));

        // While the boxes are being searched the surname shows its stored form.
        QStringList seen;
        MessageLog log;
        // Each message is recorded with what Text1 shows at that moment, so the stored form,
        // visible only during the search, can be checked. The sink refers to local variables and
        // is removed right after the click.
        Messages::setSink([&](const Message &message) {
            seen << summary(message) + " | " + Ui::text(screen, "Text1");
        });
        Ui::setText(screen, "Text4", "Birba");
        Ui::click(screen, "Command4");
        Messages::setSink({});
        QCOMPARE(seen, (QStringList{"Notice:Zampalog:Nessun Paziente trovato per il cliente "
                                    "inserito | D_Angelo",
                                    "Beep | D_Angelo"}));
        // The owner was found again, so that code and first name stand. The patient's code is left
        // from the first search although the name typed is now Birba.
        QCOMPARE(Ui::text(screen, "Text3"), QString::number(owner));
        QCOMPARE(Ui::text(screen, "Text2"), QString("Maria"));
        QCOMPARE(Ui::text(screen, "Text5"), QString::number(fido)); // as it was
        QCOMPARE(Ui::text(screen, "Text4"), QString("Birba"));
        // The typed surname is put back even when the patient is not found.
        QCOMPARE(Ui::text(screen, "Text1"), QString("D'Angelo"));
    }

    void unknownClientFindsNoPatientEither()
    {
        WorkFolder folder;
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Mario"));
        MessageLog log;
        QWidget *screen = Ui::open("InserimetoSP");
        // The surname exists but with another first name, so no owner matches. The patient is
        // still looked for, and two notices are expected, the client's first, each with its beep.
        fillSearch(screen, "Fido", "Rossi", "Maria");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Notice:Zampalog:Nessun Cliente trovato", "Beep",
                              "Notice:Zampalog:Nessun Paziente trovato per il cliente inserito",
                              "Beep"}));
        QCOMPARE(Ui::text(screen, "Text3"), QString());
        QCOMPARE(Ui::text(screen, "Text5"), QString());
        QCOMPARE(Ui::text(screen, "Text2"), QString("Maria"));
    }

    void typedValuesAreSearchedLiterally()
    {
        WorkFolder folder;
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Mario"));
        MessageLog log;
        QWidget *screen = Ui::open("InserimetoSP");
        // The quotes would change a query built by joining text. Taken literally they match
        // nobody, the surname box keeps them, and Animali still has its single row at the end.
        fillSearch(screen, "Fido' OR '1'='1", "Rossi' OR '1'='1", "x\"; DROP TABLE Animali; --");
        Ui::click(screen, "Command4");
        // Only the first message matters here; the rest of the log is not compared.
        QCOMPARE(log.takeSummary().first(), QString("Notice:Zampalog:Nessun Cliente trovato"));
        QCOMPARE(Ui::text(screen, "Text1"), QString("Rossi' OR '1'='1"));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Animali").toInt(), 1);
    }

    void saveChecksInOrder_data()
    {
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<bool>("searchFirst");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no patient")
            << " "
            << "Rossi" << false << QStringList{"Error:ERRORE:Inserire Paziente", "Beep"} << "Text4";
        QTest::newRow("no surname")
            << "Fido"
            << "" << false << QStringList{"Error:ERRORE:Inserire Cliente", "Beep"} << "Text1";
        // The code boxes cannot take the focus: it stays where it was.
        QTest::newRow("before any search")
            << "Fido"
            << "Rossi" << false << QStringList{"Error:ERRORE:Ricercare il Cliente", "Beep"}
            << "Text22";
        // This refusal comes without a beep, unlike the other three, which is why the column holds
        // the whole list of messages.
        QTest::newRow("client found, patient not")
            << "Birba"
            << "Rossi" << true << QStringList{"Error:ERRORE:Ricercare il Paziente"} << "Text22";
    }
    void saveChecksInOrder()
    {
        QFETCH(QString, patient);
        QFETCH(QString, surname);
        QFETCH(bool, searchFirst);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        WorkFolder folder;
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Mario"));
        MessageLog log;
        QWidget *screen = Ui::open("InserimetoSP");
        QVERIFY(activate(screen));
        // The search needs a surname, so "Rossi" is written here and the row's own surname, which
        // may be empty, replaces it after the search.
        fillSearch(screen, patient, "Rossi", "Mario");
        if (searchFirst)
            Ui::click(screen, "Command4");
        Ui::setText(screen, "Text1", surname);
        // Drops the notice and beep left by the search for Birba, so that the messages compared
        // are those of the save.
        log.clear();
        // Rows that expect Text22 check that the refusal left the focus alone; the others check
        // that it moved to the empty box.
        box(screen, "Text22")->setFocus();
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), messages);
        QCOMPARE(focusName(), focus);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM SchedaPaziente").toInt(), 0);
    }

    // Saves one card, checks it column by column, then saves again without touching the screen and
    // expects a second card that differs in its number alone.
    void savesTheWholeCardTwice()
    {
        WorkFolder folder;
        FixedDay day(Day);
        const qint64 owner = Fixtures::client("D_Angelo", "Maria");
        const qint64 fido = Fixtures::patient("Fido", owner);
        MessageLog log;
        QWidget *screen = Ui::open("InserimetoSP");
        fillSearch(screen, "fido", "D'Angelo", "maria");
        Ui::click(screen, "Command4");
        Ui::setText(screen, "Text22", "Dott. Bianchi");
        // The outer spaces here and the line break in Text21 are typed on purpose: both must reach
        // the table unchanged.
        Ui::setText(screen, "Text6", " vomito da due giorni ");
        Ui::setText(screen, "Text9", "rosee");
        Ui::setText(screen, "Text21", "Dieta leggera;\ncontrollo tra 7 giorni");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(Ui::text(screen, "Text1"), QString("D'Angelo"));
        QCOMPARE(Ui::text(screen, "Text21"), QString("Dieta leggera;\ncontrollo tra 7 giorni"));

        const QList<QVariantMap> rows = TestDb::rows("SELECT * FROM SchedaPaziente");
        QCOMPARE(rows.size(), 1);
        const QVariantMap card = rows.first();
        QCOMPARE(card["Codice_cliente"].toString(), QString::number(owner));
        // The card takes the patient's name from the box, so it stores "fido" although the animal
        // is recorded as "Fido". The link to the animal is the code.
        QCOMPARE(card["NomePaziente"].toString(), QString("fido"));
        QCOMPARE(card["codice_paziente"].toString(), QString::number(fido));
        QCOMPARE(card["nome_medico"].toString(), QString("Dott. Bianchi"));
        QCOMPARE(card["data"].toString(), QString("07/04/26"));
        QCOMPARE(card["Anamnesi_recente"].toString(), QString(" vomito da due giorni "));
        QCOMPARE(card["mucose"].toString(), QString("rosee"));
        // Boxes left untouched are stored with their opening text, "0" for these three. The empty
        // column checked below would also pass if it were null, since toString() then gives an
        // empty string.
        QCOMPARE(card["temperatura"].toString(), QString("0"));
        QCOMPARE(card["polso"].toString(), QString("0"));
        QCOMPARE(card["Auscultazione"].toString(), QString("0"));
        QCOMPARE(card["Anamnesi_remota"].toString(), QString());
        QCOMPARE(card["Terapia"].toString(), QString("Dieta leggera;\ncontrollo tra 7 giorni"));

        // The codes found by the search are still in their boxes, so no new search is needed
        // before this save.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QList<QVariantMap> twice =
            TestDb::rows("SELECT * FROM SchedaPaziente ORDER BY Numeroscheda");
        QCOMPARE(twice.size(), 2);
        QVERIFY(twice[0]["Numeroscheda"] != twice[1]["Numeroscheda"]);
        // A server's row carries the name in lower case too.
        for (QVariantMap &card : twice) {
            // The card number is the one value allowed to differ, so it is taken out before the
            // two rows are compared whole. Removing a key that is not in the map does nothing, so
            // both spellings can be tried.
            card.remove("Numeroscheda");
            card.remove("numeroscheda");
        }
        QCOMPARE(twice[0], twice[1]);
    }

    void aRefusedCardIsNotStoredInPart()
    {
        WorkFolder folder;
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Mario"));
        // Set after the client and the patient are inserted, and for the cards' table alone, so
        // the search succeeds and the save is what fails.
        TestDb::refuseInserts("SchedaPaziente", "scheda rifiutata", TestDb::After);
        MessageLog log;
        QWidget *screen = Ui::open("InserimetoSP");
        fillSearch(screen, "Fido", "Rossi", "Mario");
        Ui::click(screen, "Command4");
        Ui::click(screen, "Command1");
        // The text given with the refusal must reach the user as the error, with no beep and no
        // confirmation. The count then shows that no row was left behind.
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:scheda rifiutata"});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM SchedaPaziente").toInt(), 0);
    }
};

ZAMPALOG_TEST(InserimetoSPTest)
#include "InserimetoSPTest.moc"
