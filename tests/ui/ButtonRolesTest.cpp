/*
 * Checks that Enter and Esc press the buttons given the search and exit roles, and that a button
 * made without a role takes one from its caption. A small screen counts the clicks on three
 * buttons, one of them captioned as an exit but given no role. The first test sends that screen
 * key events and reads its counters; the second compares a table of captions with what
 * Form::roleOf reports.
 */
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Form.h"
#include "ui/Screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// A screen whose buttons say one thing and do another: Enter and Esc follow the roles the
// form gave them, not their captions.
class RolesScreen : public Screen
{
public:
    RolesScreen() : Screen(QStringLiteral("RolesScreen"), QStringLiteral("Ruoli"))
    {
        Form::Builder form(this);
        form.fields({{"Nome", "Text1", Form::Kind::Line}});
        const auto count = [](int &clicks) { return [&clicks] { ++clicks; }; };
        connect(form.button("Command1", "Trova", Form::Role::Search), &QPushButton::clicked, this,
                count(found));
        // The caption "Esci" alone would give the exit role, as the caption table below shows.
        // Role::None is passed explicitly, so a click counted here after Esc would mean that the
        // caption had won over the role.
        connect(form.button("Command2", "Esci", Form::Role::None), &QPushButton::clicked, this,
                count(exitCaption));
        connect(form.button("Command3", "Chiudi", Form::Role::Exit), &QPushButton::clicked, this,
                [this] {
                    ++closed;
                    close();
                });
    }
    int found = 0;
    int exitCaption = 0;
    int closed = 0;
};

} // namespace

class ButtonRolesTest : public QObject
{
    Q_OBJECT

private slots:
    void keysFollowTheRoles()
    {
        MessageLog log;
        auto *screen = new RolesScreen;
        // Esc closes the screen, and closing may delete it. The raw pointer is therefore not used
        // after that key; the QPointer turns null by itself if the screen has gone.
        QPointer<RolesScreen> alive(screen);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
        auto *box = screen->findChild<QLineEdit *>("Text1");
        QVERIFY(box);
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(screen->found, 1);
        // Taken before Esc, so that the later comparison shows what that key alone did to the
        // button captioned "Esci".
        const int exitCaption = screen->exitCaption;
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(alive.isNull() || !alive->isVisible());
        if (alive) {
            QCOMPARE(alive->closed, 1);
            QCOMPARE(alive->exitCaption, exitCaption);
            delete alive;
        }
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The clinic's captions keep their old meaning on every button made without a role.
    void captionsGiveTheUsualRoles_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("role");
        QTest::newRow("search") << "Ricerca…" << int(Form::Role::Search);
        QTest::newRow("search, short") << "Cerca" << int(Form::Role::Search);
        QTest::newRow("client look-up") << "Dettaglio Soggetto" << int(Form::Role::Search);
        QTest::newRow("note list") << "Lista Note" << int(Form::Role::Search);
        QTest::newRow("detail") << "Dettaglio Fattura" << int(Form::Role::Detail);
        QTest::newRow("exit") << "Esci" << int(Form::Role::Exit);
        QTest::newRow("save") << "Salva" << int(Form::Role::Save);
    }
    void captionsGiveTheUsualRoles()
    {
        QFETCH(QString, caption);
        QFETCH(int, role);
        const std::unique_ptr<QPushButton> button(Form::makeButton("Command1", caption));
        QCOMPARE(int(Form::roleOf(button.get())), role);
        QVERIFY(!button->autoDefault());
        QCOMPARE(button->objectName(), QString("Command1"));
    }
};

ZAMPALOG_TEST(ButtonRolesTest)
#include "ButtonRolesTest.moc"
