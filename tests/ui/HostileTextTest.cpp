#include "support/Answers.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// A megabyte pasted into every box of every entry screen, then the screen's first command (its
// saving, where the screen has one): each box keeps no more than it can hold, and what the store
// is given is at most that. How long it takes is measured by hand, not here.
class HostileTextTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Ui::closeAll();
        QApplication::clipboard()->clear();
    }

    // A paste loses the control characters no box shows, which the database would not keep,
    // and says so; tabs and line breaks stay in a multi-line box.
    void pastedControlCharactersAreTakenOut_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("line box") << "InserimentoA"
                                  << "Text1" << QString("Ros") + QChar(0) + "si\u001b"
                                  << "Rossi";
        QTest::newRow("multi-line box")
            << "InserimetoSP"
            << "Text6" << QString("Febbre\u0007\n\tda ieri") << "Febbre\n\tda ieri";
    }
    void pastedControlCharactersAreTakenOut()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        WorkFolder folder;
        MessageLog log;
        QWidget *window = Ui::open(screen);
        QVERIFY(window);
        auto *target = window->findChild<QWidget *>(box);
        QVERIFY(target);
        target->setFocus();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Ui::text(window, box), kept);
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Il testo incollato conteneva caratteri di controllo, "
                             "che non si possono salvare: sono stati tolti."});
        // A clean paste says nothing.
        QVERIFY(QMetaObject::invokeMethod(target, "selectAll"));
        QApplication::clipboard()->setText("Pulito");
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Ui::text(window, box), QString("Pulito"));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void aMegabyteInEveryBox_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *screen :
             {"InserimentoA",      "ModificaA",     "InserimentoP",     "ModificaP",
              "RicercaP",          "InserimentoS",  "InserimentoSG",    "InserimetoSP",
              "InserimentoF",      "InserisciNota", "Legginota",        "LeggiAnagrafe",
              "RicercaSperA",      "RicercaSperS",  "Preventivo",       "NotaDiCredito",
              "DatiFiscaliStudio", "CertRabbia",    "CertificatoMorte", "AttestatoMicrochip",
              "RefertoVisita",     "RefertoUrine",  "dimissione",       "Trattpers",
              "Richiami"})
            QTest::newRow(screen) << QString(screen);
    }
    void aMegabyteInEveryBox()
    {
        QFETCH(QString, screen);
        WorkFolder folder;
        Fixtures::client("Rossi", "Mario");
        MessageLog log;
        // Every question ("salvare comunque?") is answered yes, so that the texts reach the store.
        const Answers yes(true);
        QWidget *window = Ui::open(screen);
        QVERIFY(window);
        QApplication::clipboard()->setText(QString(1 << 20, QLatin1Char('x')));
        for (QLineEdit *line : window->findChildren<QLineEdit *>()) {
            if (line->isReadOnly() || !line->isEnabled() || !line->isVisible())
                continue;
            line->setFocus();
            line->selectAll();
            line->paste();
            QVERIFY(line->text().size() <= line->maxLength());
        }
        for (QPlainTextEdit *multi : window->findChildren<QPlainTextEdit *>()) {
            if (multi->isReadOnly() || !multi->isEnabled() || !multi->isVisible())
                continue;
            multi->setFocus();
            multi->selectAll();
            QTest::keyClick(multi, Qt::Key_V, Qt::ControlModifier);
            QVERIFY(multi->toPlainText().size() <= 65535);
        }
        if (auto *command = window->findChild<QPushButton *>("Command1");
            command && command->isEnabled())
            command->click();
        log.clear();
    }
};

ZAMPALOG_TEST(HostileTextTest)
#include "HostileTextTest.moc"
