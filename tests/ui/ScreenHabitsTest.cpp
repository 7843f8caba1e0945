#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Language.h"
#include "ui/ResultList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

QWidget *openActive(const QString &name)
{
    QWidget *screen = Ui::open(name);
    if (!screen || !QTest::qWaitForWindowExposed(screen))
        return nullptr;
    screen->activateWindow();
    return QTest::qWaitForWindowActive(screen) ? screen : nullptr;
}

bool isReadOnlyBox(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->isReadOnly();
    if (const auto *multi = qobject_cast<const QPlainTextEdit *>(widget))
        return multi->isReadOnly();
    return false;
}

} // namespace

// How every screen behaves at the keyboard and on the desktop, whatever its fields.
class ScreenHabitsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Ui::closeAll(); }

    void qtSpeaksItalian()
    {
        QVERIFY2(Language::useItalian(), "qtbase_it.qm could not be loaded");
        QCOMPARE(QLocale().language(), QLocale::Italian);
        QLineEdit box(QStringLiteral("testo"));
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList captions;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            captions << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        }
        QCOMPARE(captions, (QStringList{"Annulla", "Rifai", "Taglia", "Copia", "Incolla", "Elimina",
                                        "Seleziona tutto"}));
    }

    void programTextShowsItsStart_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::newRow("fiscal code") << "LeggiAnagrafe"
                                     << "Text19";
        QTest::newRow("e-mail") << "LeggiAnagrafe"
                                << "Text13";
        QTest::newRow("invoice total") << "InserimentoS"
                                       << "Text11";
        QTest::newRow("owner's name") << "InserimentoP"
                                      << "Text8";
    }
    void programTextShowsItsStart()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        WorkFolder folder;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        auto *line = window->findChild<QLineEdit *>(box);
        QVERIFY(line);
        QVERIFY(!line->hasFocus());
        line->setText(QStringLiteral("NGMRA80A41F839X-ambulatorio.veterinario.zampa@example.it"));
        QCOMPARE(line->cursorPosition(), 0);
    }

    // The box that has the focus at opening, and a box entered with Tab, has its text selected:
    // typing replaces the preset "0".
    void typingReplacesThePresetText()
    {
        WorkFolder folder;
        QWidget *screen = openActive("InserimentoS");
        QVERIFY(screen);
        auto *visit = screen->findChild<QLineEdit *>("Text1");
        QCOMPARE(QApplication::focusWidget(), visit);
        QCOMPARE(visit->selectedText(), QString("0"));
        QTest::keyClicks(visit, "45");
        QCOMPARE(visit->text(), QString("45"));

        QTest::keyClick(visit, Qt::Key_Tab);
        auto *vaccines = screen->findChild<QLineEdit *>("Text2");
        QCOMPARE(QApplication::focusWidget(), vaccines);
        QCOMPARE(vaccines->selectedText(), QString("0"));
        QTest::keyClicks(vaccines, "12,50");
        QCOMPARE(vaccines->text(), QString("12,50"));
    }

    void tabSkipsReadOnlyBoxes_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("invoice") << "InserimentoS";
        QTest::newRow("company invoice") << "InserimentoSG";
        QTest::newRow("record card") << "InserimetoSP";
        QTest::newRow("card history") << "StoricoSP";
        QTest::newRow("drug sale") << "InserimentoF";
        QTest::newRow("client look-up") << "LeggiAnagrafe";
    }
    void tabSkipsReadOnlyBoxes()
    {
        QFETCH(QString, screen);
        WorkFolder folder;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        QWidget *start = QApplication::focusWidget();
        QVERIFY(start);
        QStringList visited;
        QWidget *current = start;
        int readOnlyBoxes = 0;
        for (QWidget *box : window->findChildren<QWidget *>()) {
            if (!isReadOnlyBox(box))
                continue;
            ++readOnlyBoxes;
            // They look read-only: the background of the window, not of a box to type in.
            QCOMPARE(box->palette().color(QPalette::Base), box->palette().color(QPalette::Window));
        }
        QVERIFY(readOnlyBoxes > 0);
        for (int presses = 0; presses < 200; ++presses) {
            QTest::keyClick(current, Qt::Key_Tab);
            current = QApplication::focusWidget();
            QVERIFY(current);
            if (current == start)
                break;
            QVERIFY2(!isReadOnlyBox(current), qPrintable(current->objectName()));
            visited << current->objectName();
        }
        QCOMPARE(current, start);
        // Every box one can type in is still a stop.
        for (QWidget *box : window->findChildren<QWidget *>()) {
            const bool typable = (qobject_cast<QLineEdit *>(box) &&
                                  !qobject_cast<QWidget *>(box->parent())->inherits("QComboBox")) ||
                                 qobject_cast<QPlainTextEdit *>(box);
            if (typable && !isReadOnlyBox(box) && box->isEnabled() && box->isVisible() &&
                box != start)
                QVERIFY2(visited.contains(box->objectName()), qPrintable(box->objectName()));
        }
    }

    void enterInASearchBoxSearches_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("client look-up") << "LeggiAnagrafe"
                                        << "Text2" << QStringList{"Error:ERRORE:Inserire Cognome"};
        QTest::newRow("patient's owner")
            << "InserimentoP"
            << "Text7" << QStringList{"Error:ERRORE:Inserire Cognome Cliente", "Beep"};
        QTest::newRow("record card")
            << "InserimetoSP"
            << "Text4" << QStringList{"Error:ERRORE:Inserire Nome Paziente", "Beep"};
        QTest::newRow("patient's name is no search box") << "InserimentoP"
                                                         << "Text1" << QStringList();
        QTest::newRow("screen without a search") << "InserimentoA"
                                                 << "Text1" << QStringList();
    }
    void enterInASearchBoxSearches()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(QStringList, messages);
        WorkFolder folder;
        MessageLog log;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        auto *line = window->findChild<QLineEdit *>(box);
        QVERIFY(line);
        line->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(log.takeSummary(), messages);
        QVERIFY(window->isVisible());
    }

    void escapeClosesTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("client entry") << "InserimentoA";
        QTest::newRow("record card") << "InserimetoSP";
        QTest::newRow("invoice") << "InserimentoS";
        QTest::newRow("note list") << "Legginota";
        QTest::newRow("consent") << "ProcedureDia";
    }
    void escapeClosesTheScreen()
    {
        QFETCH(QString, screen);
        WorkFolder folder;
        MessageLog log;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A list screen opens showing its columns at their given widths, unless the desktop is too
    // narrow: then it takes the desktop's width.
    void listsShowTheirColumns_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("client detail") << "LeggiAnagrafe";
        QTest::newRow("client modification") << "ModificaA";
        QTest::newRow("client deletion") << "CancellaA";
        QTest::newRow("note list") << "Legginota";
        QTest::newRow("patient search") << "RicercaP";
        QTest::newRow("card history") << "StoricoSP";
    }
    void listsShowTheirColumns()
    {
        QFETCH(QString, screen);
        WorkFolder folder;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        auto *list = window->findChild<ResultList *>("ListView1");
        QVERIFY(list);
        const int desktop = window->screen()->availableGeometry().width();
        const bool fits = list->viewport()->width() >= list->header()->length();
        QVERIFY2(fits || window->frameGeometry().width() >= desktop - 16,
                 qPrintable(QStringLiteral("list %1 of %2 pixels in a window %3 wide")
                                .arg(list->viewport()->width())
                                .arg(list->header()->length())
                                .arg(window->width())));
    }
};

ZAMPALOG_TEST(ScreenHabitsTest)
#include "ScreenHabitsTest.moc"
