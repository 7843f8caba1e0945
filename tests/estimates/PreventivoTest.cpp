/*
 * Checks the estimate screen on paper and on the display. The three overrides add the estimate's
 * rows to data tables of DocumentTest: expected printed texts, the screen as it opens, and one box
 * with its place on the page. Two slots of its own cover what those tables do not hold: the
 * alignment of captions and boxes in a shown window, and the lines ruled around the printed price
 * table. The text positions in preventivo() and the line positions in estimateTableIsRuled()
 * describe the same table, so a change of layout touches both.
 */
#include "printing/Printing.h"
#include "shell/Screens.h"
#include "support/DocumentTest.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>

namespace {

// Every page below is printed with every box holding "v" and its control name and every list
// on its last entry (fillEveryField).

QList<ExpectedText> preventivo()
{
    // A row gives x, y, font size, style letters and text. "Altro" and "Femmina" stand where a "v"
    // text might be expected because they come from lists: they are the last entries of Combo3 and
    // Combo1 in addDefaults().
    QList<ExpectedText> rows = {
        {5.0, 4.0, 12, "BU", "MODULO RICOVERO E PREVENTIVO PRESTAZIONI"},
        {0.5, 5.0, 12, "I", "Il sottoscritto"},
        {5.0, 5.0, 12, "", "vText2"},
        {0.5, 6.0, 12, "I", "nato a:"},
        {4.0, 6.0, 12, "", "vText14"},
        {9.0, 6.0, 12, "I", "il:"},
        {10.0, 6.0, 12, "", "vText3"},
        {13.0, 6.0, 12, "I", "Residente in:"},
        {17.0, 6.0, 12, "", "vText22"},
        {0.5, 7.0, 12, "I", "Via:"},
        {4.0, 7.0, 12, "", "vText5"},
        {0.5, 8.0, 12, "I", "Documento:"},
        {4.0, 8.0, 12, "", "vText1"},
        {0.5, 9.0, 12, "I", "Codice Fiscale:"},
        {5.0, 9.0, 12, "", "vText15"},
        {10.0, 9.0, 12, "I", "Tel:"},
        {11.0, 9.0, 12, "", "vText16"},
        {15.0, 9.0, 12, "I", "Cell:"},
        {17.0, 9.0, 12, "", "vText7"},
        {0.5, 10.0, 10, "",
         "In Riferimento alla sua richiesta di prestazione a favore dell'animale di specie"},
        {18.0, 10.0, 10, "", "Altro"},
        {0.5, 11.0, 12, "I", "Razza:"},
        {4.0, 11.0, 12, "", "vText9"},
        {8.0, 11.0, 12, "I", "Età:"},
        {9.0, 11.0, 12, "", "vText21"},
        {13.0, 11.0, 12, "I", "Sesso:"},
        {15.0, 11.0, 12, "", "Femmina"},
        {0.5, 12.0, 12, "I", "Nome:"},
        {4.0, 12.0, 12, "", "vText8"},
        {0.5, 13.0, 10, "",
         "dichiara di aver concordato con la clinica veterinaria Pratoverde le seguenti "
         "prestazioni"},
        {0.5, 14.0, 10, "",
         "di cui al seguente preventivo, fatte salve le ulteriori che si rendessero necessarie."},
    };
    // Headings of the two halves of the table. The offsets 4.5 and 7.0 put the left half's texts
    // at 1.0, 5.5 and 8.0, each 0.5 to the right of the vertical lines at 0.5, 5.0 and 7.5; the
    // right half repeats this 10.0 further on.
    for (const double x : {1.0, 11.0})
        rows << ExpectedText{x, 15.5, 10, "", "Prestazione"}
             << ExpectedText{x + 4.5, 15.5, 10, "", "Minimo"}
             << ExpectedText{x + 7.0, 15.5, 10, "", "Massimo"};
    // Appends one service to `rows`, captured by reference: its name, then minimum and maximum
    // under their headings. The y of 16.5 lies midway between the ruled lines at 16 and 17.
    const auto service = [&rows](double x, double y, const char *name, const char *min,
                                 const char *max) {
        rows << ExpectedText{x, y, 10, "", name} << ExpectedText{x + 4.5, y, 10, "", min}
             << ExpectedText{x + 7.0, y, 10, "", max};
    };
    // The left half takes nine services, from 16.5 to 24.5, the right half two. The box numbers
    // follow no order, so a pair has to be taken from the screen and cannot be worked out from its
    // neighbour.
    service(1.0, 16.5, "Visita", "vText11", "vText12");
    service(11.0, 16.5, "Esame Istologico", "vText31", "vText33");
    service(1.0, 17.5, "RX", "vText30", "vText32");
    service(11.0, 17.5, "Medicine e Terapie", "vText34", "vText35");
    service(1.0, 18.5, "Fluido Terapia", "vText13", "vText19");
    // Text20 lands at x 1.0 + 4.5 = 5.5 and y 19.5, the place that addOnePieceBoxes() names again;
    // move both together.
    service(1.0, 19.5, "Esami Laboratorio", "vText20", "vText17");
    service(1.0, 20.5, "Ricovero 24 Ore", "vText18", "vText23");
    service(1.0, 21.5, "Anestesia", "vText4", "vText24");
    service(1.0, 22.5, "Chirurgia/Ortopedia", "vText6", "vText25");
    service(1.0, 23.5, "Ecografia", "vText26", "vText27");
    service(1.0, 24.5, "Esame citologico", "vText28", "vText29");
    rows << ExpectedText{0.5, 26.0, 10, "",
                         "Dichiara altresì di aver preso visione ed accettato le seguenti "
                         "condizioni per il "
                         "ricovero"}
         << ExpectedText{0.5, 27.0, 10, "", "o le prestazioni da effettuarsi."}
         << ExpectedText{0.5, 28.0, 10, "B", "Data:"} << ExpectedText{2.0, 28.0, 10, "B", "vText10"}
         << ExpectedText{13.0, 28.0, 10, "B", "DR.:..........................."};
    return rows;
}

} // namespace

// The estimate.
class PreventivoTest : public DocumentTest
{
    Q_OBJECT

protected:
    void addPrintedPages() override { QTest::newRow("Preventivo") << "Preventivo" << preventivo(); }

    // The values must follow the order and types of the columns declared for this table, as QTest
    // matches them by position. Captions are those of the screen and may differ from the paper:
    // "Ricovero 24 ore:" here, "Ricovero 24 Ore" in preventivo().
    void addDefaults() override
    {
        QTest::newRow("Preventivo")
            << "Preventivo"
            << "Preventivo Prestazioni" << QStringList{"Text3", "Text10"}
            << QStringList{"Combo1=Maschio|Femmina", "Combo3=Gatto|Cane|Altro"}
            << QStringList{"#Dati Cliente",
                           "Cliente:=Text2",
                           "nato a:=Text14",
                           "il:=Text3",
                           "Residente in:=Text22",
                           "Via:=Text5",
                           "Documento:=Text1",
                           "Codice Fiscale:=Text15",
                           "Tel:=Text16",
                           "Cell:=Text7",
                           "Data=Text10",
                           "#Dati Paziente",
                           "Nome:=Text8",
                           "Età:=Text21",
                           "Sesso:=Combo1",
                           "Specie:=Combo3",
                           "Razza:=Text9",
                           "#Dati di Preventivo",
                           "Minimo",
                           "Massimo",
                           "Visita:=Text11",
                           "Fluido Terapia:=Text13",
                           "Esami Laboratorio:=Text20*",
                           "Ricovero 24 ore:=Text18",
                           "Anastesia:=Text4",
                           "Medicine e Terapie:=Text34",
                           "Minimo",
                           "Massimo",
                           "Chirurgia/Ortopedia:=Text6",
                           "Ecografia:=Text26",
                           "Esame Citologico:=Text28",
                           "RX:=Text30",
                           "Esame Istologico:=Text31"};
    }

    void addOnePieceBoxes() override
    {
        QTest::newRow("estimate laboratory minimum") << "Preventivo"
                                                     << "Text20" << 5.5 << 19.5 << 10.0;
    }

private slots:
    // On the estimate every caption stands level with its boxes, and the minimum and maximum
    // of "Esami Laboratorio" line up with the first line of its box.
    void estimateCaptionsStandLevelWithTheirBoxes()
    {
        WorkFolder work;
        QWidget *screen = Ui::open("Preventivo");
        // Positions are measured below, and a layout gives its widgets their final places only
        // once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // mapTo() turns the widget's own centre into coordinates of the whole screen, so widgets
        // with different parents can be compared.
        const auto middle = [screen](const QWidget *widget) {
            return widget->mapTo(screen, widget->rect().center()).y();
        };
        const auto top = [screen](const QWidget *widget) {
            return widget->mapTo(screen, QPoint(0, 0)).y();
        };
        // The label is found by its caption, which must match to the letter, capital C included.
        // The check after the loop stops the test before a null label is measured.
        const QLabel *cytology = nullptr;
        for (const QLabel *label : screen->findChildren<QLabel *>())
            if (label->text() == "Esame Citologico:")
                cytology = label;
        QVERIFY(cytology);
        const auto *minimum = screen->findChild<QLineEdit *>("Text28");
        const auto *maximum = screen->findChild<QLineEdit *>("Text29");
        // Centres are whole pixels and a label and a box may differ in height, so up to 2 pixels
        // apart still counts as level.
        QVERIFY(std::abs(middle(cytology) - middle(minimum)) <= 2);
        QCOMPARE(top(maximum), top(minimum));
        // Tops are compared here instead of centres: a box of several lines has its centre below
        // its first line, where the maximum has to stand.
        const auto *laboratory = screen->findChild<QWidget *>("Text20");
        const auto *laboratoryMaximum = screen->findChild<QLineEdit *>("Text17");
        QCOMPARE(top(laboratoryMaximum), top(laboratory));
    }

    void estimateTableIsRuled()
    {
        WorkFolder work;
        LetterheadFolder folder;
        // The recorder has to exist before the click on Command1, as it collects what that click
        // prints.
        Printing::Recorder recorder;
        Ui::click(Ui::open("Preventivo"), "Command1");
        const auto &lines = recorder.last().lines;
        // Eleven horizontal lines in each half, at y 15 to 25, and four vertical ones in each
        // half: 22 + 8 = 30.
        QCOMPARE(lines.size(), 2 * 11 + 8);
        int across = 0;
        for (const auto &line : lines) {
            QCOMPARE(line.widthPixels, 4);
            if (line.y1 == line.y2) {
                ++across;
                // A horizontal line must lie on a whole number from 15 to 25, one below the
                // headings and below each of the nine rows, plus the top edge. It spans exactly
                // one half, leaving the gap from 10.0 to 10.5 open.
                QVERIFY(line.y1 >= 15 && line.y1 <= 25 && line.y1 == std::floor(line.y1));
                const bool left = line.x1 == 0.5 && line.x2 == 10.0;
                const bool right = line.x1 == 10.5 && line.x2 == 20.0;
                QVERIFY(left || right);
            } else {
                QCOMPARE(line.x1, line.x2);
                // Vertical lines run the full height of the table, down both edges of a half and
                // before its minimum and maximum. Exact comparison works because halves and whole
                // numbers have exact binary values.
                QCOMPARE(line.y1, 15.0);
                QCOMPARE(line.y2, 25.0);
                QVERIFY(
                    QList<double>({0.5, 5.0, 7.5, 10.0, 10.5, 15.0, 17.5, 20.0}).contains(line.x1));
            }
        }
        // With 30 lines in total, 22 horizontal ones leave 8 vertical.
        QCOMPARE(across, 22);
    }
};

ZAMPALOG_TEST(PreventivoTest)
#include "PreventivoTest.moc"
