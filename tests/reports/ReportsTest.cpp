/*
 * Checks the printed pages and the entry forms of five reports against tables of expected values.
 * The functions at the top build the expected texts of a page, and the overrides hand them, with
 * the form defaults, to DocumentTest as data rows. Two further tests print by themselves: they
 * fill a screen, click Command1 and read the page back from a Printing::Recorder, which has to
 * exist before the click. Positions recur in several tables, so a layout change has to be made in
 * each of them.
 */
#include "printing/Printing.h"
#include "shell/Screens.h"
#include "support/DocumentTest.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// Every page below is printed with every box holding "v" and its control name and every list
// on its last entry (fillEveryField).

QList<ExpectedText> refertoUrine()
{
    // An entry holds x, y, point size, style letters and text. "Cane" and "Caistocentesi" are the
    // last entries of Combo2 and Combo3 as listed in addDefaults, so a change to those lists
    // changes this page too.
    QList<ExpectedText> rows = {
        {0.5, 5.0, 12, "I", "Data"},
        {4.0, 5.0, 12, "", "vText10"},
        {0.5, 6.0, 12, "I", "Proprietario:"},
        {4.0, 6.0, 12, "", "vText2"},
        {0.5, 7.0, 12, "I", "Specie:"},
        {4.0, 7.0, 12, "", "Cane"},
        {0.5, 8.0, 12, "I", "Nome:"},
        {4.0, 8.0, 12, "", "vText22"},
        {7.0, 9.0, 12, "BU", "ESAME DELLE URINE"},
        {0.5, 10.0, 12, "BI", "M. Prelievo"},
        {4.0, 10.0, 12, "", "Caistocentesi"},
        {0.5, 11.0, 12, "BI", "Colore:"},
        {4.0, 11.0, 12, "", "vText1"},
        {0.5, 12.0, 12, "BI", "Odore:"},
        {4.0, 12.0, 12, "", "vText3"},
        {0.5, 13.0, 12, "BI", "Aspetto:"},
        {4.0, 13.0, 12, "", "vText5"},
        {9.5, 13.0, 12, "B", "Intervallo di riferimeto"},
        {9.5, 13.7, 12, "B", "min"},
        {13.0, 13.7, 12, "B", "max"},
    };
    // Adds one line of the results table: label at x 0.5, measured value at 6.0, lower limit at
    // 9.5 and upper limit at 13.0, all at the same y. The limits stand under the "min" and "max"
    // headings at the same x. The lambda appends to rows by reference, so the calls below must
    // stay in page order.
    const auto range = [&rows](double y, const char *label, const char *box, const char *min,
                               const char *max) {
        rows << ExpectedText{0.5, y, 12, "BI", label} << ExpectedText{6.0, y, 12, "", box}
             << ExpectedText{9.5, y, 12, "", min} << ExpectedText{13.0, y, 12, "", max};
    };
    // Lines in this group are 0.5 apart, half the spacing of the header lines. This call gives
    // four entries at y 14.5, from "Peso Specifico:" to "1065".
    range(14.5, "Peso Specifico:", "vText7", "1001", "1065");
    range(15.0, "Glucosio (mg/dl):", "vText8", "neg", "neg");
    range(15.5, "Proteine (mg/dl):", "vText9", "neg", "50 mg/dl");
    range(16.0, "Chetoni (mg/dl):", "vText11", "neg", "neg");
    range(16.5, "Bilirubina (mg/dl):", "vText12", "neg", "4,0 mg/dl");
    range(17.0, "Ph:", "vText13", "5,5", "7,0");
    range(17.5, "Sangue Occulto:", "vText14", "neg", "neg");
    // The sediment heading separates the two groups of ranges, and the half-unit steps start again
    // at 20.0.
    rows << ExpectedText{1.0, 19.0, 12, "B", "Sedimento Urinario"};
    range(20.0, "Wbc/hpf:", "vText15", "0", "3");
    range(20.5, "Rbc/hpf:", "vText16", "0", "3");
    range(21.0, "Cristalli:", "vText17", "assenti", "assenti");
    range(21.5, "Cilindri", "vText21", "assenti", "assenti");
    range(22.0, "Batteri:", "vText18", "assenti", "rari");
    range(22.5, "Cellule uroteliali:", "vText19", "assenti", "assenti");
    // This line has no limits, so it is added by hand with two entries instead of four. With it
    // the page has 75 texts: 20 at the start, 13 ranges of four, the heading and these two. The
    // box position 6.0, 23.0 is repeated in addOnePieceBoxes.
    rows << ExpectedText{0.5, 23.0, 12, "BI", "Altro:"}
         << ExpectedText{6.0, 23.0, 12, "", "vText20"};
    return rows;
}

// The species is "Altro" here, not "Cane" as on the urine page, because this form's list has a
// third entry. The result text starts at x 3.5, left of the column at 6.0 used by the other
// findings; textBlocks expects the same 3.5 and 17.0.
QList<ExpectedText> refertoCoprologico()
{
    return {
        {0.5, 5.0, 12, "I", "Data:"},
        {4.0, 5.0, 12, "", "vText5"},
        {0.5, 6.0, 12, "I", "Proprietario:"},
        {4.0, 6.0, 12, "", "vText2"},
        {0.5, 7.0, 12, "I", "Specie:"},
        {4.0, 7.0, 12, "", "Altro"},
        {0.5, 8.0, 12, "I", "Nome:"},
        {4.0, 8.0, 12, "", "vText4"},
        {7.0, 11.0, 12, "BU", "ESAME COPROLOGICO"},
        {0.5, 12.0, 12, "BI", "Colore:"},
        {6.0, 12.0, 12, "", "vText6"},
        {0.5, 13.0, 12, "BI", "Consistenza:"},
        {6.0, 13.0, 12, "", "vText7"},
        {0.5, 14.0, 12, "BI", "Esame Macroscopico:"},
        {6.0, 14.0, 12, "", "vText8"},
        {0.5, 15.0, 12, "BI", "Esame Microscopico:"},
        {6.0, 15.0, 12, "", "vText9"},
        {0.5, 16.0, 12, "BI", "Metodo:"},
        {6.0, 16.0, 12, "", "vText1"},
        {0.5, 17.0, 12, "BI", "Esito:"},
        {3.5, 17.0, 12, "", "vText10"},
        {13.0, 24.0, 12, "B", "DR.:..........................."},
    };
}

// The title comes first, above the patient data, unlike on the urine and coprological pages. The
// lesion type starts at x 5.0 instead of 4.0, and the report text at 1.5 on the same y as its
// label, which is where textBlocks expects the first of its lines.
QList<ExpectedText> refertoCitologico()
{
    return {
        {7.0, 4.0, 12, "BU", "ESAME CITOLOGICO"},
        {0.5, 7.0, 12, "I", "Data"},
        {4.0, 7.0, 12, "", "vText10"},
        {0.5, 8.0, 12, "I", "Proprietario:"},
        {4.0, 8.0, 12, "", "vText2"},
        {0.5, 9.0, 12, "I", "Specie:"},
        {4.0, 9.0, 12, "", "Altro"},
        {0.5, 10.0, 12, "I", "Razza:"},
        {4.0, 10.0, 12, "", "vText4"},
        {0.5, 11.0, 12, "I", "Sesso:"},
        {4.0, 11.0, 12, "", "Neutro"},
        {0.5, 12.0, 12, "I", "Età:"},
        {4.0, 12.0, 12, "", "vText6"},
        {0.5, 13.0, 12, "I", "Tipo di Lesione:"},
        {5.0, 13.0, 12, "", "vText7"},
        {0.5, 14.0, 12, "I", "Metodo:"},
        {4.0, 14.0, 12, "", "vText8"},
        {0.5, 15.0, 12, "I", "Preparati:"},
        {4.0, 15.0, 12, "", "vText9"},
        {0.5, 16.0, 12, "I", "Referto:"},
        {1.5, 16.0, 12, "", "vText1"},
        {14.0, 24.0, 12, "B", "DR Elio Vardesi"},
    };
}

// Holds the 14 texts that both visit reports share, between a title that must come first and a
// signature that must come last. A change here applies to both reports, which is what
// visitReportsDifferOnlyInTitleAndSignature demands.
QList<ExpectedText> visitReport(const ExpectedText &title, const ExpectedText &signature)
{
    return {
        title,
        {0.5, 6.0, 12, "I", "Data:"},
        {4.0, 6.0, 12, "", "vText5"},
        {0.5, 7.0, 12, "I", "Proprietario:"},
        {4.0, 7.0, 12, "", "vText2"},
        {0.5, 8.0, 12, "I", "Nome:"},
        {4.0, 8.0, 12, "", "vText4"},
        {0.5, 9.0, 12, "I", "Specie:"},
        {4.0, 9.0, 12, "", "Altro"},
        {0.5, 10.0, 12, "I", "Sesso"},
        {4.0, 10.0, 12, "", "Neutro"},
        {0.5, 11.0, 12, "I", "Età:"},
        {4.0, 11.0, 12, "", "vText7"},
        {0.5, 12.0, 12, "I", "Motivo Visita:"},
        {1.5, 12.0, 12, "", "vText10"},
        signature,
    };
}

QList<ExpectedText> refertoVisitaOrtopedia()
{
    // The longer title starts further left, at x 6.0 against 8.0 for the general visit, so the two
    // titles differ in position as well as in text.
    return visitReport({6.0, 4.0, 12, "BU", "REFERTO VISITA ORTOPEDICA"},
                       {14.0, 24.0, 12, "B", "DR.:VALDORINI"});
}

QList<ExpectedText> refertoVisita()
{
    // Same signature position as the orthopaedic report; just its text differs.
    return visitReport({8.0, 4.0, 12, "BU", "REFERTO VISITA"},
                       {14.0, 24.0, 12, "B", "DR.:........."});
}

} // namespace

// The examination and visit reports.
class ReportsTest : public DocumentTest
{
    Q_OBJECT

protected:
    // A row gives its own name, the screen to open and the expected page. The values are streamed
    // by type, so they must keep the order and types of the columns that the base class works
    // with.
    void addPrintedPages() override
    {
        QTest::newRow("RefertoUrine") << "RefertoUrine" << refertoUrine();
        QTest::newRow("RefertoCoprologico") << "RefertoCoprologico" << refertoCoprologico();
        QTest::newRow("RefertoCitologico") << "RefertoCitologico" << refertoCitologico();
        QTest::newRow("RefertoVisitaOrtopedia")
            << "RefertoVisitaOrtopedia" << refertoVisitaOrtopedia();
        QTest::newRow("RefertoVisita") << "RefertoVisita" << refertoVisita();
    }

    // A row gives the screen, its window title, the box beside the date label, the combo lists and
    // the labels with their controls. An entry such as "Data:=Text5" pairs the label "Data:" with
    // the box Text5, so the colon belongs to the label and the equals sign separates the two.
    void addDefaults() override
    {
        // The constant starts with the equals sign so that it can be joined to a control name:
        // "Combo1" + species gives "Combo1=Gatto|Cane|Altro". The last entries, "Altro" and
        // "Neutro", are the ones that the printed pages expect.
        const QString species = QStringLiteral("=Gatto|Cane|Altro");
        const QString sex = QStringLiteral("=Maschio|Femmina|Neutro");
        // The urine form lists two species without "Altro", so it spells out its own list instead
        // of using the shared constant. Some labels differ from the printed ones: the form has
        // "Metodo Prelievo:" where the page has "M. Prelievo".
        QTest::newRow("RefertoUrine")
            << "RefertoUrine"
            << "Esame delle Urine" << QStringList{"Text10"}
            << QStringList{"Combo2=Gatto|Cane", "Combo3=Minzione Spontanea|Compressione manuale "
                                                "della vescica|Cateterismo X|"
                                                "Caistocentesi"}
            << QStringList{"#Dati Per Referto Esame Urine",
                           "Proprietario:=Text2",
                           "Specie:=Combo2",
                           "Data=Text10",
                           "Nome:=Text22",
                           "Aspetto:=Text5",
                           "Colore:=Text1",
                           "Odore:=Text3",
                           "Metodo Prelievo:=Combo3",
                           "Peso Specifico:=Text7",
                           "Glucosio (mg/dl):=Text8",
                           "Proteine (mg/dl):=Text9",
                           "Chetoni (mg/dl):=Text11",
                           "Bilirubina (mg/dl):=Text12",
                           "Ph:=Text13",
                           "Sangue Occulto:=Text14",
                           "Wbc/hpf:=Text15",
                           "Rbc/hpf:=Text16",
                           "Cristalli:=Text17",
                           "Cilindri=Text21",
                           "Batteri:=Text18",
                           "Cellule uroteliali:=Text19",
                           "Altro:=Text20*"};
        // The starred entry at the end of each label list names the free text box of that form.
        // Those boxes are the ones that textBlocks and addOnePieceBoxes fill, so a renamed control
        // has to be changed there as well.
        QTest::newRow("RefertoCoprologico") << "RefertoCoprologico"
                                            << "Referto Esasme Coprologico" << QStringList{"Text5"}
                                            << QStringList{"Combo1" + species}
                                            << QStringList{"#Dati Per Referto Esame Coprologico",
                                                           "Proprietario:=Text2",
                                                           "Specie:=Combo1",
                                                           "Nome:=Text4",
                                                           "Data:=Text5",
                                                           "Colore:=Text6",
                                                           "Consistenza:=Text7",
                                                           "Esame Macroscopico:=Text8",
                                                           "Esame Microscopico:=Text9",
                                                           "Metodo:=Text1",
                                                           "Esito:=Text10*"};
        // This form uses both shared lists, but Combo2 holds the species and Combo1 the sex, while
        // the coprological form keeps the species in Combo1. Swapping the numbers would pair the
        // wrong list with the label.
        QTest::newRow("RefertoCitologico") << "RefertoCitologico"
                                           << "Referto Esame Citologico" << QStringList{"Text10"}
                                           << QStringList{"Combo2" + species, "Combo1" + sex}
                                           << QStringList{"#Dati Per Referto Esame Citologico",
                                                          "Proprietario:=Text2",
                                                          "Specie:=Combo2",
                                                          "Data=Text10",
                                                          "Razza:=Text4",
                                                          "Sesso:=Combo1",
                                                          "Età:=Text6",
                                                          "Tipo di Lesione:=Text7",
                                                          "Metodo:=Text8",
                                                          "Preparati:=Text9",
                                                          "Referto:=Text1*"};
        // "Sesso" has no colon on this form or on its printed page, whereas the cytological form
        // and page have one. The labels are compared as they stand.
        QTest::newRow("RefertoVisitaOrtopedia")
            << "RefertoVisitaOrtopedia"
            << "Referto Visita Ortopedica" << QStringList{"Text5"}
            << QStringList{"Combo2" + species, "Combo1" + sex}
            << QStringList{"#Dati Per Referto Visita Ortopedica",
                           "Data:=Text5",
                           "Proprietario:=Text2",
                           "Nome:=Text4",
                           "Specie:=Combo2",
                           "Sesso=Combo1",
                           "Età:=Text7",
                           "Motivo Visita:=Text10*"};
        // Apart from the name, the title and the heading, these values equal those of the
        // orthopaedic visit, so a change to one form usually means the same change here.
        QTest::newRow("RefertoVisita") << "RefertoVisita"
                                       << "Referto Visita" << QStringList{"Text5"}
                                       << QStringList{"Combo2" + species, "Combo1" + sex}
                                       << QStringList{"#Dati Per Referto Visita",
                                                      "Data:=Text5",
                                                      "Proprietario:=Text2",
                                                      "Nome:=Text4",
                                                      "Specie:=Combo2",
                                                      "Sesso=Combo1",
                                                      "Età:=Text7",
                                                      "Motivo Visita:=Text10*"};
    }

    // The free text of the urine report is the one that textBlocks leaves out. The position and
    // size match the last entry of refertoUrine; they are written as 6.0, 23.0 and 12.0 because
    // the test data is checked by type and an int would not fit a double column.
    void addOnePieceBoxes() override
    {
        QTest::newRow("urine Altro:") << "RefertoUrine"
                                      << "Text20" << 6.0 << 23.0 << 12.0;
    }

private slots:
    // Lists the four free texts that print one entry per line. The values must follow the column
    // order: "Esito:" starts at 3.5, 17.0 and its page ends with the dotted signature. The
    // positions and signatures repeat those in the page tables above.
    void textBlocks_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("signature");
        QTest::newRow("Esito:") << "RefertoCoprologico"
                                << "Text10"
                                << "Esito:" << 3.5 << 17.0 << "DR.:...........................";
        QTest::newRow("Referto:") << "RefertoCitologico"
                                  << "Text1"
                                  << "Referto:" << 1.5 << 16.0 << "DR Elio Vardesi";
        QTest::newRow("Motivo Visita: orthopaedic")
            << "RefertoVisitaOrtopedia"
            << "Text10"
            << "Motivo Visita:" << 1.5 << 12.0 << "DR.:VALDORINI";
        QTest::newRow("Motivo Visita:") << "RefertoVisita"
                                        << "Text10"
                                        << "Motivo Visita:" << 1.5 << 12.0 << "DR.:.........";
    }

    // Prints the same window three times, with three lines, fourteen lines and none. Between
    // prints just the one box changes, so the label keeps its index and the first print serves as
    // the reference for the later two.
    void textBlocks()
    {
        QFETCH(QString, screen);
        QFETCH(QString, control);
        QFETCH(QString, label);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, signature);
        WorkFolder work;
        LetterheadFolder folder;
        // The recorder has to be in place before Command1 is clicked, as the printed pages are
        // read back from it.
        Printing::Recorder recorder;
        QWidget *window = Ui::open(screen);

        // Three lines: y, y + 1, y + 2 from the block's x, the first on the label's own line.
        Ui::setText(window, control, "prima\nseconda\nterza");
        Ui::click(window, "Command1");
        // last() gives the newest page, so it has to be read again after each print.
        const auto texts = recorder.last().texts;
        // The index stays -1 when the label is missing. The loop runs to the end, so a repeated
        // label would give its last position.
        qsizetype at = -1;
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts[i].text == label)
                at = i;
        // Rejects a missing label and also one that opens the page, since these reports print the
        // title or the patient data before it.
        QVERIFY(at > 0);
        QCOMPARE(texts[at].y, y);
        // For "Esito:" this means y 17, 18 and 19 at x 3.5, with the first line beside the label.
        const QList<ExpectedText> block = {
            {x, y, 12, "", "prima"},
            {x, y + 1, 12, "", "seconda"},
            {x, y + 2, 12, "", "terza"},
        };
        // An empty string from firstDifference means that the texts agree. The three lines must
        // follow the label directly, with nothing in between.
        QCOMPARE(firstDifference(texts.mid(at + 1, 3), block), QString());
        QCOMPARE(texts.constLast().text, signature);
        QCOMPARE(texts.constLast().y, 24.0);

        // Ten lines or more: the block grows past the signature, which stays in place.
        Ui::setText(window, control, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14");
        Ui::click(window, "Command1");
        const auto longer = recorder.last().texts;
        // Line n of the block sits at index at + n and at y + n - 1, so the fourteenth is at at +
        // 14 and y + 13. For "Motivo Visita:" that is 12 + 13 = 25 and for "Esito:" 17 + 13 = 30,
        // both below the signature at 24. The block neither moves the signature nor gets cut off
        // by it.
        QCOMPARE(longer[at + 14].text, QString("14"));
        QCOMPARE(longer[at + 14].y, y + 13);
        QCOMPARE(longer[at + 14].x, x);
        QCOMPARE(longer.constLast().text, signature);
        // The signature's x is not among the test's columns, so it is compared with the first
        // print.
        QCOMPARE(longer.constLast().x, texts.constLast().x);
        QCOMPARE(longer.constLast().y, 24.0);

        // An empty box prints no line at all.
        Ui::setText(window, control, "");
        Ui::click(window, "Command1");
        const auto empty = recorder.last().texts;
        QCOMPARE(empty[at].text, label);
        QCOMPARE(empty[at + 1].text, signature);
        // With no lines the signature moves up to index at + 1 and is the last text; indexes start
        // at 0, so the page has at + 2 texts. A blank entry for the empty box would make it one
        // more.
        QCOMPARE(empty.size(), at + 2);
    }

    // Gives both screens the same input and lists every pair of texts that differs. The expected
    // result is the title and the signature, so a change made to just one of the two reports shows
    // up here.
    void visitReportsDifferOnlyInTitleAndSignature()
    {
        WorkFolder work;
        LetterheadFolder folder;
        Printing::Recorder recorder;
        for (const char *screen : {"RefertoVisitaOrtopedia", "RefertoVisita"}) {
            QWidget *window = Ui::open(screen);
            fillEveryField(window);
            // This has to follow fillEveryField, which would otherwise overwrite the two-line
            // text. Two lines make sure that the comparison covers the line spacing of the block
            // too.
            Ui::setText(window, "Text10", "zoppia\ndalla zampa destra");
            Ui::click(window, "Command1");
        }
        // Pages are numbered from 0 in the order printed, so the order of the names in the loop
        // decides which page is which.
        const auto orthopaedic = recorder.page(0).texts;
        const auto general = recorder.page(1).texts;
        // The loop below uses one index for both pages, so unequal lengths must stop the test
        // first.
        QCOMPARE(orthopaedic.size(), general.size());
        QStringList differences;
        // Each text is compared alone, as a list of one entry, with the general page's text turned
        // into the expected form. Position, size and style therefore count as well as the wording:
        // a label that moved on one page would be reported even with the same text.
        for (qsizetype i = 0; i < orthopaedic.size(); ++i)
            if (firstDifference({orthopaedic[i]}, {{general[i].x, general[i].y, general[i].points,
                                                    styleOf(general[i]), general[i].text}})
                    .size())
                differences << orthopaedic[i].text + " / " + general[i].text;
        // The pairs come in page order, so the title is first and the signature last. Text10 must
        // not appear, as both pages got the same two lines.
        QCOMPARE(differences, QStringList({"REFERTO VISITA ORTOPEDICA / REFERTO VISITA",
                                           "DR.:VALDORINI / DR.:........."}));
    }
};

// The moc include below belongs to the Q_OBJECT class above and has to stay in this source file
// for the test to link.
ZAMPALOG_TEST(ReportsTest)
#include "ReportsTest.moc"
