#include "core/db/Database.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Validation.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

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

    void resultListShowsRowsInReverse()
    {
        ResultList list("ListView1");
        list.setColumns({{"Codice", 1440}, {"Nome", 2880}});
        for (const char *code : {"1", "2", "3"})
            list.addRow({code, QString("n%1").arg(code)});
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

    void resultListFillsFromAQueryInReverse()
    {
        WorkFolder folder;
        const Connection db;
        for (const char *name : {"Anna", "Bruno", "Carla"})
            QVERIFY(Sql::insert(db, "Anagrafica", {{"cognome", name}}) > 0);
        Query query(db, "SELECT * FROM Anagrafica ORDER BY cognome");
        QVERIFY(query.exec());
        ResultList list("ListView1");
        list.setColumns({{"Cognome", 1000}});
        QCOMPARE(list.fill(query, [](const Query &q) { return QStringList{q.text("cognome")}; }),
                 3);
        QCOMPARE(list.text(0, 0), QString("Carla"));
        QCOMPARE(list.text(2, 0), QString("Anna"));
    }
};

ZAMPALOG_TEST(InterfaceConventionsTest)
#include "InterfaceConventionsTest.moc"
