#include "core/db/Database.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Validation.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

// The interface's conventions that every screen relies on: the required-field check, the
// kinds of message, the list shown in reverse.
class InterfaceConventionsTest : public QObject
{
    Q_OBJECT

private slots:
    void validationReportsOnlyTheFirstMissingField_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both filled") << "a"
                                     << "b" << true << QStringList();
        QTest::newRow("first empty") << ""
                                     << "" << false << QStringList{"Error:ERRORE:Primo", "Beep"};
        QTest::newRow("first blanks only")
            << "   "
            << "b" << false << QStringList{"Error:ERRORE:Primo", "Beep"};
        QTest::newRow("second empty")
            << " a "
            << "\t" << false << QStringList{"Error:ERRORE:Secondo", "Beep"};
    }
    void validationReportsOnlyTheFirstMissingField()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, passes);
        QFETCH(QStringList, messages);
        MessageLog log;
        QWidget window;
        auto *one = new QLineEdit(first, &window);
        auto *two = new QPlainTextEdit(second, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(Validation::require({{one, "Primo"}, {two, "Secondo"}}, Validation::Beep::Yes),
                 passes);
        QCOMPARE(log.takeSummary(), messages);
        if (!passes)
            QCOMPARE(QApplication::focusWidget(), messages.first().endsWith("Primo")
                                                      ? static_cast<QWidget *>(one)
                                                      : static_cast<QWidget *>(two));
        QCOMPARE(one->text(), first); // nothing is trimmed
    }

    void messageKinds()
    {
        MessageLog log;
        Messages::error("e");
        Messages::confirmation("c");
        Messages::notice("n");
        Messages::beep();
        const QList<Message> all = log.take();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[0].icon, QMessageBox::Critical);
        QCOMPARE(all[0].title, QString("ERRORE"));
        QCOMPARE(all[1].icon, QMessageBox::NoIcon);
        QCOMPARE(all[1].title, QString("CONFERMA"));
        QCOMPARE(all[2].icon, QMessageBox::NoIcon);
        QCOMPARE(all[2].title, QString("Zampalog"));
        QCOMPARE(all[3].kind, Message::Beep);
    }

    // A box with a short text is still wide enough for its whole title beside the title bar's
    // icon and buttons ("CONFERMA", not "CON… RMA").
    void messageBoxesShowTheirTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("error") << "ERRORE"
                               << "x";
        QTest::newRow("confirmation") << "CONFERMA"
                                      << "Salvato";
        QTest::newRow("long title") << "Sistema Tessera Sanitaria"
                                    << "Inviato";
    }
    void messageBoxesShowTheirTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
        Messages::fitTitle(box);
        QFont bold = box.font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // Three buttons and an icon, each at least as wide as the title's letters are high.
        const int needed = metrics.horizontalAdvance(title) + 4 * metrics.height();
        QVERIFY2(
            box.layout()->minimumSize().width() >= needed,
            qPrintable(
                QStringLiteral("%1 < %2").arg(box.layout()->minimumSize().width()).arg(needed)));
    }

    void resultListShowsRowsInReverse()
    {
        ResultList list("ListView1");
        list.setColumns({{"Codice", 1440}, {"Nome", 2880}});
        std::vector<QStringList> rows;
        for (const char *code : {"1", "2", "3"})
            rows.push_back({code, QString("n%1").arg(code)});
        QCOMPARE(list.showRows(std::move(rows)), 3);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.text(0, 0), QString("3"));
        QCOMPARE(list.text(2, 0), QString("1"));
        QCOMPARE(list.text(0, 1), QString("n3"));
        QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QString("Nome"));
        QCOMPARE(list.columnWidth(1), ResultList::twipsToPixels(2880, &list));
        QCOMPARE(list.selectedRow(), -1);
        list.selectionModel()->select(list.model()->index(1, 0),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
        QCOMPARE(list.selectedText(0), QString("2"));
        list.clear();
        QCOMPARE(list.count(), 0);
    }

    // The keys move from line to line as in a plain list, whatever cell was clicked: Home and
    // End go to the first and last line, the arrows left and right leave the line chosen.
    void resultListKeysMoveByLines_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("down") << 3 << 0 << int(Qt::Key_Down) << 4;
        QTest::newRow("up") << 3 << 1 << int(Qt::Key_Up) << 2;
        QTest::newRow("home from a second column") << 30 << 1 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 3 << 1 << int(Qt::Key_End) << 49;
        QTest::newRow("right keeps the line") << 7 << 0 << int(Qt::Key_Right) << 7;
        QTest::newRow("left keeps the line") << 7 << 1 << int(Qt::Key_Left) << 7;
        QTest::newRow("end of the list stays") << 49 << 0 << int(Qt::Key_Down) << 49;
    }

    void resultListKeysMoveByLines()
    {
        QFETCH(int, from);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, to);
        ResultList list("ListView1");
        list.setColumns({{"Codice", 1440}, {"Nome", 2880}});
        TextRows rows;
        for (int i = 0; i < 50; ++i)
            rows.append(QStringList{QString::number(i), QString("n%1").arg(i)});
        list.showRows(std::move(rows));
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setCurrentIndex(list.model()->index(from, column));
        QCOMPARE(list.selectedRow(), from);
        QTest::keyClick(&list, Qt::Key(key));
        QCOMPARE(list.selectedRow(), to);
        QCOMPARE(list.selectedText(0), QString::number(49 - to));
    }

    // In a long list the chosen line is always on screen: End and Page Up/Down move by the lines
    // shown and scroll to the chosen one, a click chooses the line under the pointer, and the
    // mouse leaves the line where it was when it scrolls the list.
    void longListKeepsTheChosenLineInView()
    {
        ResultList list("ListView1");
        list.setColumns({{"Codice", 1440}, {"Nome", 2880}});
        const int count = 100000;
        TextRows rows;
        for (int i = 0; i < count; ++i)
            rows.append(QStringList{QString::number(i), QString("n%1").arg(i)});
        list.showRows(std::move(rows));
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const auto onScreen = [&list](int row) {
            return list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0)));
        };
        const int page = list.viewport()->height() / list.rowHeight(0);
        QVERIFY(page > 2);

        list.setFocus();
        list.setCurrentIndex(list.model()->index(0, 0));
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.selectedRow(), count - 1);
        QVERIFY(onScreen(count - 1));
        QCOMPARE(list.selectedText(1), QString("n0"));
        QTest::keyClick(&list, Qt::Key_PageUp);
        QCOMPARE(list.selectedRow(), count - 1 - page);
        QVERIFY(onScreen(count - 1 - page));
        QTest::keyClick(&list, Qt::Key_PageDown);
        QCOMPARE(list.selectedRow(), count - 1);

        const int top = list.rowAt(0);
        const QRect third = list.visualRect(list.model()->index(top + 2, 1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(list.selectedRow(), top + 2);
        QCOMPARE(list.selectedText(0), QString::number(count - 1 - (top + 2)));
        QCOMPARE(list.indexAt(third.center()).row(), top + 2);

        // Sideways, the headings move with the lines.
        const int across = list.horizontalScrollBar()->maximum();
        QVERIFY(across > 0);
        list.horizontalScrollBar()->setValue(across);
        QCOMPARE(list.header()->offset(), across);
        QCOMPARE(list.visualRect(list.model()->index(top, 0)).left(), -across);
        list.horizontalScrollBar()->setValue(0);

        list.verticalScrollBar()->setValue(500);
        QCOMPARE(list.rowAt(0), 500);
        QCOMPARE(list.selectedRow(), top + 2);
        QVERIFY(!onScreen(top + 2));
        QCOMPARE(list.indexAt(QPoint(1, 1)).row(), 500);

        // A line chosen as soon as the rows are shown, before the list has laid them out.
        list.clear();
        QCoreApplication::processEvents();
        TextRows again;
        for (int i = 0; i < count; ++i)
            again.append(QStringList{QString::number(i), QString("n%1").arg(i)});
        list.showRows(std::move(again));
        list.selectRow(count - 1);
        QVERIFY(onScreen(count - 1));
    }

    // A list looks as a plain list of lines: every line as high as a tree view's line in the same
    // font, no grid, headings to the left; the tab key leaves it for the next control.
    void resultListLooksAndTabsAsAPlainList()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *list = new ResultList("ListView1");
        list->setColumns({{"Codice", 1440}});
        list->showRows(std::vector<QStringList>{{"1"}, {"2"}});
        auto *next = new QLineEdit;
        layout->addWidget(list);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeView tree;
        tree.setModel(list->model());
        tree.setUniformRowHeights(true);
        tree.setRootIsDecorated(false);
        QCOMPARE(list->rowHeight(0), tree.sizeHintForRow(0));
        QCOMPARE(list->rowHeight(1), list->rowHeight(0));
        // No row headings: the first column starts at the left edge.
        QCOMPARE(list->visualRect(list->model()->index(0, 0)).left(), 0);
        QCOMPARE(list->header()->defaultAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
};

ZAMPALOG_TEST(InterfaceConventionsTest)
#include "InterfaceConventionsTest.moc"
