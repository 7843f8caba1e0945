/*
 * Checks that hold for every printed document: what its page contains, how its screen opens, and
 * that its command is available. The rows come from addPrintedPages, addDefaults and
 * addOnePieceBoxes, so the checks themselves name no document. A printing check opens the screen,
 * fills it, presses Command1 and compares what the Printing::Recorder caught with the letterhead
 * followed by the expected texts. The recorder and the folders are built before the screen and
 * must outlive the printing.
 */
#include "support/DocumentTest.h"

#include "printing/Page.h"
#include "printing/Printing.h"
#include "shell/Screens.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

void DocumentTest::everyRow_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QList<ExpectedText>>("rows");
    // Called after the columns are declared, since Qt Test needs them before the first row is
    // added.
    addPrintedPages();
}

void DocumentTest::everyRow()
{
    QFETCH(QString, screen);
    QFETCH(QList<ExpectedText>, rows);
    WorkFolder work;
    LetterheadFolder folder;
    MessageLog log;
    Printing::Recorder recorder;
    QWidget *window = Ui::open(screen);
    // Each text box gets "v" and its own name, as in "vText2", so a text on the page tells which
    // box it came from.
    fillEveryField(window);
    Ui::click(window, "Command1");
    QCOMPARE(recorder.count(), qsizetype(1));
    const auto &page = recorder.last();
    QCOMPARE(page.document, screen);
    QVERIFY(page.ended);
    QVERIFY(page.a4);
    // The letterhead comes first on the page. An empty result means no difference; otherwise the
    // text describes the first one.
    const QString difference = firstDifference(page.texts, LetterheadFolder::defaultBlock() + rows);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(log.all().isEmpty());

    // Printing changes nothing on the screen, and a second press prints the same page again.
    QCOMPARE(Ui::text(window, "Text2"), QString("vText2"));
    Ui::click(window, "Command1");
    QCOMPARE(recorder.count(), qsizetype(2));
    // Pages are counted from 0, so this is the second one.
    QCOMPARE(firstDifference(recorder.page(1).texts, LetterheadFolder::defaultBlock() + rows),
             QString());
}

void DocumentTest::emptyBoxesPrintNothing_data()
{
    everyRow_data();
}

// Uses the rows of everyRow without the texts that begin with "vText". Fixed captions and list
// entries must still be printed, in the same order, when the boxes are empty.
void DocumentTest::emptyBoxesPrintNothing()
{
    QFETCH(QString, screen);
    QFETCH(QList<ExpectedText>, rows);
    WorkFolder work;
    LetterheadFolder folder;
    Printing::Recorder recorder;
    QWidget *window = Ui::open(screen);
    fillEveryField(window); // lists on their last entry
    // This would also clear the line edit inside an editable list, but opensWithItsDefaults makes
    // sure that no list is editable.
    for (auto *line : window->findChildren<QLineEdit *>())
        line->clear();
    for (auto *multi : window->findChildren<QPlainTextEdit *>())
        multi->clear();
    Ui::click(window, "Command1");
    QList<ExpectedText> fixed;
    for (const ExpectedText &row : rows)
        if (!row.text.startsWith(QLatin1String("vText")))
            fixed.append(row);
    const QString difference =
        firstDifference(recorder.last().texts, LetterheadFolder::defaultBlock() + fixed);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void DocumentTest::opensWithItsDefaults_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("lists"); // control=entry|entry|...
    // In screen order: "#heading", "label=control", "label=control*" for a box of several
    // lines, and the headings over columns of boxes.
    QTest::addColumn<QStringList>("fields");
    addDefaults();
}

void DocumentTest::opensWithItsDefaults()
{
    QFETCH(QString, screen);
    QFETCH(QString, title);
    // Needs at least one name, as dates.first() is used at the end of the test.
    QFETCH(QStringList, dates);
    QFETCH(QStringList, lists);
    QFETCH(QStringList, fields);
    WorkFolder work;
    // Set before the screen opens, because the dates are filled in then; 9 March 2026 is shown as
    // 09/03/26.
    FixedDay day(QDate(2026, 3, 9));
    QWidget *window = Ui::open(screen);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->findChild<QPushButton *>("Command1")->text(), QString("Stampa"));
    QCOMPARE(window->findChild<QPushButton *>("Command2")->text(), QString("Esci"));
    for (auto *line : window->findChildren<QLineEdit *>())
        QCOMPARE(line->text(),
                 dates.contains(line->objectName()) ? QString("09/03/26") : QString());
    for (auto *multi : window->findChildren<QPlainTextEdit *>())
        QCOMPARE(multi->toPlainText(), QString());
    // The count catches a list on the screen that the row does not mention.
    QCOMPARE(window->findChildren<QComboBox *>().size(), lists.size());
    for (const QString &list : lists) {
        const QString name = list.section('=', 0, 0);
        // "A=x|y" gives the name A and the entries x and y. Everything after the first "=" is
        // kept, so an entry may contain one itself.
        const QStringList entries = list.section('=', 1).split('|');
        auto *combo = window->findChild<QComboBox *>(name);
        QVERIFY2(combo, qPrintable(name));
        QVERIFY(!combo->isEditable());
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        QCOMPARE(shown, entries);
        QCOMPARE(combo->currentIndex(), 0);
    }

    // Every label stands for its box (a row of boxes for its first one), under its heading.
    QStringList shownFields;
    // Children come in the order they were added, each followed by its own, so a group's title
    // precedes the labels inside it.
    for (QObject *child : window->findChildren<QObject *>()) {
        if (auto *frame = qobject_cast<QGroupBox *>(child)) {
            shownFields << "#" + frame->title();
        } else if (auto *label = qobject_cast<QLabel *>(child)) {
            // The buddy is the box a label belongs to. A label without one is a heading, marked
            // with "#" only when it is bold.
            if (label->buddy())
                shownFields << label->text() + "=" + label->buddy()->objectName() +
                                   (qobject_cast<QPlainTextEdit *>(label->buddy()) ? "*" : "");
            else
                shownFields << (label->font().bold() ? "#" : "") + label->text();
        }
    }
    QCOMPARE(shownFields, fields);
    // A box of several lines without a label would be absent from shownFields; the count finds it.
    QCOMPARE(window->findChildren<QPlainTextEdit *>().size(), fields.filter("*").size());

    // "Esci" discards everything: the next opening starts afresh.
    Ui::setText(window, dates.first(), "01/01/80");
    Ui::click(window, "Command2");
    // The closed screen must really be deleted here, or the next opening could return it with the
    // changed date.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = Ui::open(screen);
    QCOMPARE(Ui::text(window, dates.first()), QString("09/03/26"));
}

void DocumentTest::lineBreakInAOnePieceBox_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("size");
    addOnePieceBoxes();
}

// The first line stands at the place of the box. The text after the break is the next one printed,
// at x = 0 and one line height lower.
void DocumentTest::lineBreakInAOnePieceBox()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, size);
    WorkFolder work;
    LetterheadFolder folder;
    Printing::Recorder recorder;
    QWidget *window = Ui::open(screen);
    Ui::setText(window, control, "prima riga\nseconda riga");
    Ui::click(window, "Command1");
    const auto &texts = recorder.last().texts;
    qsizetype first = -1;
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].text == QLatin1String("prima riga"))
            first = i;
    // first stays -1 when the text was not printed, and the lines below would then read outside
    // the list.
    QVERIFY(first >= 0);
    QCOMPARE(texts[first].x, x);
    QCOMPARE(texts[first].y, y);
    QCOMPARE(texts[first + 1].text, QString("seconda riga"));
    QCOMPARE(texts[first + 1].x, 0.0);
    Page::Style style;
    style.points = size;
    // The expected place is a sum of doubles, so a tiny rounding difference is allowed.
    QVERIFY(std::abs(texts[first + 1].y - (y + Page::lineHeight(style))) < 1e-9);
}

void DocumentTest::everyMenuCommandIsEnabled_data()
{
    everyRow_data();
}

// Only the screen's name is used from each row. Nothing is opened, so no WorkFolder is needed.
void DocumentTest::everyMenuCommandIsEnabled()
{
    QFETCH(QString, screen);
    QVERIFY2(Screens::isAvailable(screen), qPrintable(screen));
}
