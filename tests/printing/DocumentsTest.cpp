/*
 * Opens the printable veterinary document screens, presses their print button and compares what
 * the recorder caught with page bodies written out by hand. The functions in the unnamed namespace
 * each return one body as a list of positioned, styled texts, and everyRow_data hands them to two
 * tests, one with the boxes filled and one with them emptied. The other tests look at the screens
 * themselves, at the ruled lines of the estimate and at how boxes of several lines reach the
 * paper. In the printing tests the letterhead folder and the recorder are created before the print
 * button is pressed.
 */
#include "PrintCheck.h"

#include "printing/DocumentScreen.h"
#include "printing/Printing.h"
#include "shell/Screens.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Every page below is printed with every box holding "v" and its control name and every list
// on its last entry (fillEveryField).

QList<ExpectedText> trattpers()
{
    return {
        {5.0, 4.0, 12, "BU", "CONSENSO AL TRATTAMENTO DEI DATI PERSANALI"},
        {6.0, 5.0, 12, "", "(Legge 675/96 e D.Lgs. 196/03)"},
        {0.5, 10.0, 12, "I", "Il/la sottoscritto/a"},
        {6.0, 10.0, 12, "", "vText2"},
        {0.5, 11.0, 12, "I", "nato a:"},
        {3.0, 11.0, 12, "", "vText14"},
        {7.0, 11.0, 12, "I", "il:"},
        {9.0, 11.0, 12, "", "vText3"},
        {0.5, 12.0, 12, "",
         "dichiara di essere stato/a informato/a che i dati comunicati verranno"},
        {0.5, 13.0, 12, "",
         "utilizzati a scopo amministrativo, che saranno archiviati e che potranno"},
        {0.5, 14.0, 12, "",
         "essere trasmessi, in base alle norme vigenti, per quanto di competenza"},
        {0.5, 15.0, 12, "",
         "all'autorità di pubblica sicurezza e dietro specifica richiesta, alla'autorità "
         "giudiziaria."},
        {0.5, 20.0, 12, "B", "Data"},
        {2.0, 20.0, 12, "B", "vText1"},
        {14.0, 24.0, 12, "B", "Firma"},
    };
}

QList<ExpectedText> procedureDia()
{
    return {
        {5.0, 4.0, 12, "BU", "CONSENSO INFORMATO A PROCEDURE DIAGNOSTICHE E/O"},
        {8.0, 5.0, 12, "BU", "TERAPEUTICHE INVASIVE"},
        {0.5, 10.0, 12, "I", "Il/la sottoscritto/a"},
        {6.0, 10.0, 12, "", "vText2"},
        {0.5, 11.0, 12, "I", "nato a:"},
        {3.0, 11.0, 12, "", "vText14"},
        {7.0, 11.0, 12, "I", "il:"},
        {9.0, 11.0, 12, "", "vText3"},
        {0.5, 12.0, 12, "", "consapevole dell'infermità di cui è affetto il proprio animale"},
        {17.0, 12.0, 12, "", "vText4"},
        {0.5, 13.0, 12, "",
         "perfettamente in grado di intendere e di volere autorizza l'atto medico"},
        {0.5, 14.0, 12, "", "proposto e dichiara di essere stato/a informato/a dal Dott"},
        {16.0, 14.0, 12, "", "vText5"},
        {0.5, 15.0, 12, "",
         "in maniera chiara ed asauriente circa la metodica da effettuarsi, i rischi"},
        {0.5, 16.0, 12, "",
         "generici che l'attuazione della stessa comporta e le possibili complicanze"},
        {0.5, 17.0, 12, "",
         "che possono derivare anche qualora la prestazione venga espletata secondo"},
        {0.5, 18.0, 12, "", "tutte le tecniche dell'arte, con perizia e diligenza "},
        {0.5, 20.0, 12, "B", "Data"},
        {2.0, 20.0, 12, "B", "vText1"},
        {12.0, 22.0, 12, "B", "Firma per accettazione"},
        {12.0, 26.0, 12, "B", "Firma del Medico"},
    };
}

// Built in steps instead of as one literal, since thirteen of its lines repeat the same
// four-column pattern. The species prints as "Cane" and not "Altro" because the list on this
// screen has just two entries, Gatto and Cane, and the fixture picks the last one.
QList<ExpectedText> refertoUrine()
{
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
    // Appends one line of the analysis table: caption at x 0.5, measured value at 6.0, lower limit
    // at 9.5 and upper limit at 13.0. The last two sit under the "min" and "max" headings, which
    // have the same x. The lambda holds rows by reference, so it can only be used while rows is
    // alive.
    const auto range = [&rows](double y, const char *label, const char *box, const char *min,
                               const char *max) {
        rows << ExpectedText{0.5, y, 12, "BI", label} << ExpectedText{6.0, y, 12, "", box}
             << ExpectedText{9.5, y, 12, "", min} << ExpectedText{13.0, y, 12, "", max};
    };
    // The first group runs from y 14.5 to 17.5 in steps of 0.5, seven lines, and the sediment
    // group below its heading from 20.0 to 22.5, six lines. The limits are fixed text and not
    // boxes, so they stay on the page when the boxes are empty.
    range(14.5, "Peso Specifico:", "vText7", "1001", "1065");
    range(15.0, "Glucosio (mg/dl):", "vText8", "neg", "neg");
    range(15.5, "Proteine (mg/dl):", "vText9", "neg", "50 mg/dl");
    range(16.0, "Chetoni (mg/dl):", "vText11", "neg", "neg");
    range(16.5, "Bilirubina (mg/dl):", "vText12", "neg", "4,0 mg/dl");
    range(17.0, "Ph:", "vText13", "5,5", "7,0");
    range(17.5, "Sangue Occulto:", "vText14", "neg", "neg");
    rows << ExpectedText{1.0, 19.0, 12, "B", "Sedimento Urinario"};
    range(20.0, "Wbc/hpf:", "vText15", "0", "3");
    range(20.5, "Rbc/hpf:", "vText16", "0", "3");
    range(21.0, "Cristalli:", "vText17", "assenti", "assenti");
    range(21.5, "Cilindri", "vText21", "assenti", "assenti");
    // Control numbers don't follow the printed order: Text21 comes between Text17 and Text18.
    // Match a line to its box by the control name and not by counting.
    range(22.0, "Batteri:", "vText18", "assenti", "rari");
    range(22.5, "Cellule uroteliali:", "vText19", "assenti", "assenti");
    rows << ExpectedText{0.5, 23.0, 12, "BI", "Altro:"}
         << ExpectedText{6.0, 23.0, 12, "", "vText20"};
    return rows;
}

// Four values come from lists and show their last entries: "Altro", "Neutro", "Grande" and "Spalla
// Sinistra". The right-hand values start at x 14.2 down to the species line and at 14.5 from the
// sex line on, so the two can't be folded into one constant. The two closing notes about
// registration are the only texts in 8 points.
QList<ExpectedText> attestatoMicrochip()
{
    return {
        {6.0, 4.0, 12, "BU", "ATTESTAZIONE IMPIANTO MICROCHIP"},
        {0.5, 5.0, 12, "U", "PROPRIETARIO DELL' ANIMALE"},
        {0.5, 6.0, 12, "I", "Cognome"},
        {6.0, 6.0, 12, "", "vText1"},
        {10.0, 6.0, 12, "I", "Nome"},
        {14.2, 6.0, 12, "", "vText2"},
        {0.5, 7.0, 12, "I", "Luogo Nascita:"},
        {6.0, 7.0, 12, "", "vText3"},
        {10.0, 7.0, 12, "I", "Data di Nascita:"},
        {14.2, 7.0, 12, "", "vText4"},
        {0.5, 8.0, 12, "I", "Residente in:"},
        {6.0, 8.0, 12, "", "vText5"},
        {10.0, 8.0, 12, "I", "Via/Piazza:"},
        {14.2, 8.0, 12, "", "vText6"},
        {0.5, 9.0, 12, "I", "Telefono:"},
        {6.0, 9.0, 12, "", "vText18"},
        {10.0, 9.0, 12, "I", "Codice Fiscale"},
        {14.2, 9.0, 12, "", "vText19"},
        {0.5, 10.0, 12, "I", "Cellulare:"},
        {6.0, 10.0, 12, "", "vText7"},
        {0.5, 10.5, 12, "U", "DATI DELL' ANIMALE"},
        {0.5, 11.5, 12, "I", "Nome:"},
        {6.0, 11.5, 12, "", "vText8"},
        {10.0, 11.5, 12, "I", "Specie:"},
        {14.2, 11.5, 12, "", "Altro"},
        {0.5, 12.5, 12, "I", "Razza:"},
        {6.0, 12.5, 12, "", "vText9"},
        {10.0, 12.5, 12, "I", "Sesso:"},
        {14.5, 12.5, 12, "", "Neutro"},
        {0.5, 13.5, 12, "I", "Data Nascita:"},
        {6.0, 13.5, 12, "", "vText10"},
        {10.0, 13.5, 12, "I", "Colore Mantello:"},
        {14.5, 13.5, 12, "", "vText12"},
        {0.5, 14.5, 12, "I", "Taglia:"},
        {6.0, 14.5, 12, "", "Grande"},
        {10.0, 14.5, 12, "I", "Numero Tatuaggio:"},
        {14.5, 14.5, 12, "", "vText11"},
        {0.5, 15.5, 12, "", "Il sottoscritto Dott."},
        {6.0, 15.5, 12, "", "vText13"},
        {12.0, 15.5, 12, "B", "DICHIARA"},
        {14.3, 15.5, 12, "", "di aver verificato"},
        {0.5, 16.5, 12, "",
         "l'assenza di preesistente microchip nell'animale sopradescritto e di avergli"},
        {0.5, 17.5, 12, "", "impiantato nel"},
        {5.0, 17.5, 12, "", "Spalla Sinistra"},
        {0.5, 18.5, 12, "B", "MICROCHIP"},
        {0.5, 19.5, 12, "", "detto microchip è conforme alla norma ISO n. 11784 e 11785"},
        {10.0, 20.5, 12, "I", "TIMBRO E FIRMA DEL VETERINARIO"},
        {0.5, 22.5, 12, "I", "Data:"},
        {4.0, 22.5, 12, "", "vText14"},
        {0.5, 23.5, 8, "B",
         "Il proprietario deve recarsi alla ASL di appartenenza con il proprio animale, entro e "
         "non "
         "oltre 10 giorni dalla"},
        {0.5, 24.0, 8, "B",
         "data di applicazione del microchip per la registrazione dell'animale all'anagrafe "
         "canina"},
        {10.0, 26.0, 12, "", "FIRMA DEL PROPRIETARIO"},
    };
}

// The first part of the page is a literal; the two service tables are appended below it. Sizes
// change inside the page: the client and animal data are in 12 points, while the running
// sentences, the tables and the closing lines are in 10, including the species at x 18.0 that ends
// a sentence.
QList<ExpectedText> preventivo()
{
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
    // Both tables have the same inner offsets, so one loop writes both heading rows. For x = 1.0
    // the headings land at 1.0, 5.5 and 8.0, for x = 11.0 at 11.0, 15.5 and 18.0. Each is half a
    // unit to the right of an upright rule checked in estimateTableIsRuled.
    for (const double x : {1.0, 11.0})
        rows << ExpectedText{x, 15.5, 10, "", "Prestazione"}
             << ExpectedText{x + 4.5, 15.5, 10, "", "Minimo"}
             << ExpectedText{x + 7.0, 15.5, 10, "", "Massimo"};
    // Appends one service with its minimum and maximum, using the same 4.5 and 7.0 offsets as the
    // headings so that the amounts fall into their columns. Like the range lambda of the urine
    // report, it changes rows in place.
    const auto service = [&rows](double x, double y, const char *name, const char *min,
                                 const char *max) {
        rows << ExpectedText{x, y, 10, "", name} << ExpectedText{x + 4.5, y, 10, "", min}
             << ExpectedText{x + 7.0, y, 10, "", max};
    };
    // The calls follow the order on paper: left and right table take turns at 16.5 and 17.5, then
    // the left one continues alone down to 24.5. That makes nine services on the left and two on
    // the right. With a step of 1.0 each line sits halfway between two horizontal rules, as 16.5
    // does between 16 and 17.
    service(1.0, 16.5, "Visita", "vText11", "vText12");
    service(11.0, 16.5, "Esame Istologico", "vText31", "vText33");
    service(1.0, 17.5, "RX", "vText30", "vText32");
    service(11.0, 17.5, "Medicine e Terapie", "vText34", "vText35");
    service(1.0, 18.5, "Fluido Terapia", "vText13", "vText19");
    service(1.0, 19.5, "Esami Laboratorio", "vText20", "vText17");
    service(1.0, 20.5, "Ricovero 24 Ore", "vText18", "vText23");
    service(1.0, 21.5, "Anestesia", "vText4", "vText24");
    service(1.0, 22.5, "Chirurgia/Ortopedia", "vText6", "vText25");
    service(1.0, 23.5, "Ecografia", "vText26", "vText27");
    service(1.0, 24.5, "Esame citologico", "vText28", "vText29");
    // These lines start at y 26.0, one unit below the tables, whose last rule lies at 25. The date
    // box belongs to this closing part, not to the client data at the top, although the screen
    // shows it among the client boxes.
    rows << ExpectedText{0.5, 26.0, 10, "",
                         "Dichiara altresì di aver preso visione ed accettato le seguenti "
                         "condizioni per il "
                         "ricovero"}
         << ExpectedText{0.5, 27.0, 10, "", "o le prestazioni da effettuarsi."}
         << ExpectedText{0.5, 28.0, 10, "B", "Data:"} << ExpectedText{2.0, 28.0, 10, "B", "vText10"}
         << ExpectedText{13.0, 28.0, 10, "B", "DR.:..........................."};
    return rows;
}

// The body ends with the result box Text10 at x 3.5, y 17.0, followed by the signature. The
// signature has to remain the last entry: textBlocks relies on the same order when it looks for
// the text that comes right after an empty box.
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

// The heading stands at y 4.0, above the date, while the coprological report prints its date and
// owner first and the heading at 11.0. The report text starts at x 1.5 on the line of its caption,
// the same start that textBlocks uses for this screen.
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

// Holds the body common to both visit reports, so a change to a shared line is made once. The
// title must be the first entry and the signature the last, because the callers supply just these
// two and everything between them keeps its place.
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

// Title and signature are the only things that set this page apart from the general visit report.
// The title starts at x 6.0, two units further left than the shorter one of the other report,
// while both signatures stand at x 14.0, y 24.0.
QList<ExpectedText> refertoVisitaOrtopedia()
{
    return visitReport({6.0, 4.0, 12, "BU", "REFERTO VISITA ORTOPEDICA"},
                       {14.0, 24.0, 12, "B", "DR.:VALDORINI"});
}

// Uses the shared body with the plain title and a dotted line to sign on.
// visitReportsDifferOnlyInTitleAndSignature compares the two pages as actually printed, so it
// doesn't depend on this helper being shared.
QList<ExpectedText> refertoVisita()
{
    return visitReport({8.0, 4.0, 12, "BU", "REFERTO VISITA"},
                       {14.0, 24.0, 12, "B", "DR.:........."});
}

// Style belongs to the value as much as to the caption here: the doctor (vText11) and the vaccine
// (vText5) are bold, whereas the values in the upper part are plain. The animal's name starts at x
// 5.0, one unit to the right of the values above and below it.
QList<ExpectedText> certRabbia()
{
    return {
        {7.0, 4.0, 12, "BU", "CERTIFICANTO ANTI RABBIA"},
        {0.5, 7.0, 12, "I", "Data"},
        {4.0, 7.0, 12, "", "vText10"},
        {0.5, 8.0, 12, "I", "Proprietario:"},
        {4.0, 8.0, 12, "", "vText2"},
        {0.5, 9.0, 12, "I", "Indirizzo:"},
        {4.0, 9.0, 12, "", "vText7"},
        {0.5, 10.0, 12, "I", "Specie:"},
        {4.0, 10.0, 12, "", "Altro"},
        {0.5, 11.0, 12, "I", "Razza:"},
        {4.0, 11.0, 12, "", "vText4"},
        {0.5, 12.0, 12, "I", "Età:"},
        {4.0, 12.0, 12, "", "vText6"},
        {0.5, 13.0, 12, "I", "Sesso:"},
        {4.0, 13.0, 12, "", "Neutro"},
        {0.5, 14.0, 12, "I", "Nome:"},
        {5.0, 14.0, 12, "", "vText8"},
        {0.5, 15.0, 12, "I", "Mantello:"},
        {4.0, 15.0, 12, "", "vText3"},
        {0.5, 16.0, 12, "I", "Tatuaggio:"},
        {4.0, 16.0, 12, "", "vText9"},
        {0.5, 17.0, 12, "I", "Microchip:"},
        {4.0, 17.0, 12, "", "vText1"},
        {0.5, 18.0, 12, "B", "Io sottoscritto/a Dott./Dott.ssa"},
        {9.0, 18.0, 12, "B", "vText11"},
        {0.5, 19.0, 12, "B",
         "dichiaro di aver visitato in data odierna l'animale sopra descritto e di averlo"},
        {0.5, 20.0, 12, "B", "riscontrato esente da sintomi riferibili a rabbia"},
        {0.5, 21.0, 12, "B",
         "Ho inoltre praticato le vaccinazioni precontagio per la suddetta patologia"},
        {0.5, 22.0, 12, "B",
         "Rilascio il presente certificato per gli usi consentiti dalla legge."},
        {0.5, 23.0, 12, "BI", "Vaccino Impiegato:"},
        {6.0, 23.0, 12, "B", "vText5"},
        {14.0, 25.0, 12, "B", "DR:......................."},
    };
}

// The screen also offers a list for the sex of the animal, yet no row here carries its entry, so
// "Neutro" is not expected on this page. The doctor's name is the one value in italics. Two boxes
// of several lines, vText13 and vText1, have two units below them before the next caption.
QList<ExpectedText> certificatoMorte()
{
    return {
        {7.0, 4.0, 12, "BU", "CERTIFICATO DI MORTE"},
        {0.5, 7.0, 12, "I", "Il Sottoscritto Dottor"},
        {6.3, 7.0, 12, "I", "vText2"},
        {0.5, 8.0, 12, "I", "Certifica di aver constatato in data odierna il decesso dell'animale"},
        {0.5, 9.0, 12, "I", "Specie:"},
        {4.0, 9.0, 12, "", "Altro"},
        {0.5, 10.0, 12, "I", "Razza:"},
        {4.0, 10.0, 12, "", "vText4"},
        {0.5, 11.0, 12, "I", "Mantello:"},
        {4.0, 11.0, 12, "", "vText3"},
        {0.5, 12.0, 12, "I", "Età:"},
        {4.0, 12.0, 12, "", "vText6"},
        {0.5, 13.0, 12, "I", "Nome:"},
        {4.0, 13.0, 12, "", "vText7"},
        {0.5, 14.0, 12, "I", "Numero Identificazione:"},
        {7.0, 14.0, 12, "", "vText8"},
        {0.5, 15.0, 12, "I", "Propietario:"},
        {7.0, 15.0, 12, "", "vText9"},
        {0.5, 16.0, 12, "I", "Residente in:"},
        {4.0, 16.0, 12, "", "vText5"},
        {0.5, 17.0, 12, "I", "Via:"},
        {4.0, 17.0, 12, "", "vText11"},
        {0.5, 18.0, 12, "I", "Documento:"},
        {4.0, 18.0, 12, "", "vText12"},
        {0.5, 19.0, 12, "I", "Causa del decesso:"},
        {5.5, 19.0, 12, "", "vText13"},
        {0.5, 21.0, 12, "I", "Osservazioni:"},
        {5.5, 21.0, 12, "", "vText1"},
        {0.5, 23.0, 12, "I", "Data"},
        {4.0, 23.0, 12, "", "vText10"},
        {15.0, 25.0, 12, "B", "IN FEDE"},
        {14.0, 26.0, 12, "B", "................"},
        {14.0, 26.5, 12, "B", "(timbro e firma)"},
    };
}

// The chosen species and the animal's name complete one sentence at y 10.0, at x 8.0 and 10.0. The
// screen's date box Text10 has no row here, so what it holds is not expected on paper.
QList<ExpectedText> dimissione()
{
    return {
        {7.0, 3.0, 12, "BU", "DIMISSIONE CONTRO PARERE MRDICO"},
        {0.5, 7.0, 12, "", "Io Sottoscritto/a"},
        {5.0, 7.0, 12, "", "vText2"},
        {0.5, 8.0, 12, "I", "nato/a:"},
        {4.0, 8.0, 12, "", "vText7"},
        {10.0, 8.0, 12, "I", "il:"},
        {13.0, 8.0, 12, "", "vText3"},
        {0.5, 9.0, 12, "I", "Residente in:"},
        {4.0, 9.0, 12, "", "vText8"},
        {10.0, 9.0, 12, "I", "in Via:"},
        {13.0, 9.0, 12, "", "vText1"},
        {0.5, 10.0, 12, "", "DICHIARO DI RITITARE IL MIO"},
        {8.0, 10.0, 12, "", "Altro"},
        {10.0, 10.0, 12, "", "vText6"},
        {0.5, 11.0, 12, "I", "Età:"},
        {4.0, 11.0, 12, "", "vText9"},
        {0.5, 12.0, 12, "I", "Razza:"},
        {4.0, 12.0, 12, "", "vText4"},
        {0.5, 13.0, 12, "",
         "Ricoverato presso la Clinica Veterinaria Pratoverde sotto la mia totale"},
        {0.5, 14.0, 12, "", "Responsabilità nonostante il parere contrario del medico curante"},
        {0.5, 15.0, 12, "I", "Dottore:"},
        {4.0, 15.0, 12, "", "vText11"},
        {14.0, 20.0, 12, "B", "DR:......................."},
    };
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills the table for
// the slot named before the suffix, which then runs once per row. Each test makes its own folders,
// recorder and window as locals or through Ui::open, so no state is kept in members of the class.
class DocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    // On the estimate every caption stands level with its boxes, and the minimum and maximum
    // of "Esami Laboratorio" line up with the first line of its box.
    void estimateCaptionsStandLevelWithTheirBoxes()
    {
        WorkFolder work;
        QWidget *screen = Ui::open("Preventivo");
        // Widget positions are only meaningful once the layout has been applied to a shown window,
        // so the measurements wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // Positions are taken relative to the screen and not to the direct parent, because a
        // caption and its box may sit in different containers and their own y values couldn't be
        // compared. mapTo requires the screen to be an ancestor of the widget, which holds for
        // anything found through findChildren.
        const auto middle = [screen](const QWidget *widget) {
            return widget->mapTo(screen, widget->rect().center()).y();
        };
        const auto top = [screen](const QWidget *widget) {
            return widget->mapTo(screen, QPoint(0, 0)).y();
        };
        // The caption has no control name to search for here, so it is found by its text. The
        // pointer stays null if no label matches, and the check after the loop stops the test
        // before it is used. The text is the one on the screen, with a capital C, while the
        // printed page has "Esame citologico".
        const QLabel *cytology = nullptr;
        for (const QLabel *label : screen->findChildren<QLabel *>())
            if (label->text() == "Esame Citologico:")
                cytology = label;
        QVERIFY(cytology);
        const auto *minimum = screen->findChild<QLineEdit *>("Text28");
        const auto *maximum = screen->findChild<QLineEdit *>("Text29");
        // A label and an edit box usually differ in height, so their middles are compared and not
        // their tops. Two pixels of play absorb the rounding of rect().center() and of the layout.
        // The minimum and maximum are both line edits, so their tops can be required to match
        // exactly.
        QVERIFY(std::abs(middle(cytology) - middle(minimum)) <= 2);
        QCOMPARE(top(maximum), top(minimum));
        // Text20 is a box of several lines, not a QLineEdit, so it is looked up as a plain
        // QWidget; a search for a line edit would return null. Being taller than its neighbour it
        // can't share a middle with it, which is why the tops are compared.
        const auto *laboratory = screen->findChild<QWidget *>("Text20");
        const auto *laboratoryMaximum = screen->findChild<QLineEdit *>("Text17");
        QCOMPARE(top(laboratoryMaximum), top(laboratory));
    }

    // One row per document, tagged with the screen name so that a failure names the page. The
    // column names and types must match the QFETCH calls in both tests that use this table. A new
    // document needs an entry here, one in opensWithItsDefaults_data and one in the menu check at
    // the end.
    void everyRow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QList<ExpectedText>>("rows");
        QTest::newRow("Trattpers") << "Trattpers" << trattpers();
        QTest::newRow("ProcedureDia") << "ProcedureDia" << procedureDia();
        QTest::newRow("RefertoUrine") << "RefertoUrine" << refertoUrine();
        QTest::newRow("AttestatoMicrochip") << "AttestatoMicrochip" << attestatoMicrochip();
        QTest::newRow("Preventivo") << "Preventivo" << preventivo();
        QTest::newRow("RefertoCoprologico") << "RefertoCoprologico" << refertoCoprologico();
        QTest::newRow("RefertoCitologico") << "RefertoCitologico" << refertoCitologico();
        QTest::newRow("RefertoVisitaOrtopedia")
            << "RefertoVisitaOrtopedia" << refertoVisitaOrtopedia();
        QTest::newRow("RefertoVisita") << "RefertoVisita" << refertoVisita();
        QTest::newRow("CertRabbia") << "CertRabbia" << certRabbia();
        QTest::newRow("CertificatoMorte") << "CertificatoMorte" << certificatoMorte();
        QTest::newRow("dimissione") << "dimissione" << dimissione();
    }
    // Prints each screen with all of its fields filled and compares the whole page, so a missing
    // text, a wrong position or a wrong style shows up with the row that caused it.
    void everyRow()
    {
        QFETCH(QString, screen);
        QFETCH(QList<ExpectedText>, rows);
        WorkFolder work;
        LetterheadFolder folder;
        MessageLog log;
        // The recorder has to exist before the button is pressed, since it is what the test reads
        // the printed page from.
        Printing::Recorder recorder;
        QWidget *window = Ui::open(screen);
        fillEveryField(window);
        Ui::click(window, "Command1");
        // Exactly one page per press. This check comes before last(), which would have nothing to
        // give if no page had been printed.
        QCOMPARE(recorder.count(), qsizetype(1));
        const auto &page = recorder.last();
        QCOMPARE(page.document, screen);
        // A page that was started but never finished would still have its texts recorded, so the
        // end of the page and the paper format are checked separately from the contents.
        QVERIFY(page.ended);
        QVERIFY(page.a4);
        // The letterhead goes first and the body after it. The helper returns an empty string when
        // the lists agree, and otherwise a description that becomes the failure message.
        const QString difference =
            firstDifference(page.texts, LetterheadFolder::defaultBlock() + rows);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Printing a complete form must not leave a message for the user.
        QVERIFY(log.all().isEmpty());

        // Printing changes nothing on the screen, and a second press prints the same page again.
        QCOMPARE(Ui::text(window, "Text2"), QString("vText2"));
        Ui::click(window, "Command1");
        // Pages are numbered from 0, so page(1) is the one from the second press. Comparing it in
        // full shows that the first print left no state behind that would alter the next one.
        QCOMPARE(recorder.count(), qsizetype(2));
        QCOMPARE(firstDifference(recorder.page(1).texts, LetterheadFolder::defaultBlock() + rows),
                 QString());
    }

    // Reuses the table of everyRow, so the expected rows of the two tests can't drift apart.
    void emptyBoxesPrintNothing_data() { everyRow_data(); }
    // Checks that captions and fixed sentences print even when nothing was typed, and that an
    // empty box adds no text of its own, not even an empty one.
    void emptyBoxesPrintNothing()
    {
        QFETCH(QString, screen);
        QFETCH(QList<ExpectedText>, rows);
        WorkFolder work;
        LetterheadFolder folder;
        Printing::Recorder recorder;
        QWidget *window = Ui::open(screen);
        fillEveryField(window); // lists on their last entry
        // Clears the boxes after filling, which leaves the lists on the entries the expected rows
        // name. Boxes of one line and of several lines are unrelated Qt classes for this purpose,
        // so each kind needs its own loop.
        for (auto *line : window->findChildren<QLineEdit *>())
            line->clear();
        for (auto *multi : window->findChildren<QPlainTextEdit *>())
            multi->clear();
        Ui::click(window, "Command1");
        // The expected page is derived by dropping the rows that stand for a typed value, which
        // are recognised by the "vText" prefix the fixture gives them. From the fifteen rows of
        // trattpers four go (vText2, vText14, vText3, vText1) and eleven remain. List entries such
        // as "Altro" lack the prefix and therefore stay, as they should.
        QList<ExpectedText> fixed;
        for (const ExpectedText &row : rows)
            if (!row.text.startsWith(QLatin1String("vText")))
                fixed.append(row);
        const QString difference =
            firstDifference(recorder.last().texts, LetterheadFolder::defaultBlock() + fixed);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Describes each screen as it should look just after opening: its title, the boxes that hold
    // today's date, the lists with their entries, and the labels with the boxes they belong to.
    void opensWithItsDefaults_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        // Boxes not named here are expected to be empty. The list must hold at least one name,
        // because the test overwrites the first of them to find out whether closing discards the
        // input.
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("lists"); // control=entry|entry|...
        // In screen order: "#heading", "label=control", "label=control*" for a box of several
        // lines, and the headings over columns of boxes.
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("Trattpers")
            << "Trattpers"
            << "Trattamento dati Personali" << QStringList{"Text3", "Text1"} << QStringList{}
            << QStringList{"#Dati Cliente", "Cliente:=Text2", "nato a:=Text14", "il:=Text3",
                           "Data:=Text1"};
        QTest::newRow("ProcedureDia")
            << "ProcedureDia"
            << "Consenso procedure diagnostiche e terapeutiche invasive"
            << QStringList{"Text3", "Text1"} << QStringList{}
            << QStringList{"#Dati Cliente",       "Cliente:=Text2", "nato a:=Text14", "il:=Text3",
                           "nome animale:=Text4", "Dottore:=Text5", "Data:=Text1"};
        // Neighbouring string literals without a comma are joined by the compiler, so the pieces
        // starting at "Combo3=" form a single item with four entries, the second being
        // "Compressione manuale della vescica". A comma between the pieces would turn them into
        // separate lists and upset the count of combo boxes.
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
        QTest::newRow("AttestatoMicrochip")
            << "AttestatoMicrochip"
            << "Attestazione d'impianto Microchip" << QStringList{"Text4", "Text10", "Text14"}
            << QStringList{"Combo1=Gatto|Cane|Altro", "Combo2=Maschio|Femmina|Neutro",
                           "Combo3=Media|Piccola|Grande",
                           "Combo4=Collo Destro|Collo Sinistro|Spalla Destra|Spalla Sinistra"}
            << QStringList{"#Dati Anagrafici",
                           "Cognome=Text1",
                           "Nome=Text2",
                           "Luogo Nascita:=Text3",
                           "Data di Nascita:=Text4",
                           "Residente in:=Text5",
                           "Via/Piazza:=Text6",
                           "Telefono:=Text18",
                           "Codice Fiscale=Text19",
                           "Cellulare:=Text7",
                           "#Dati Dell'Animale",
                           "Nome:=Text8",
                           "Specie:=Combo1",
                           "Razza:=Text9",
                           "Sesso:=Combo2",
                           "Data Nascita:=Text10",
                           "Taglia:=Combo3",
                           "Numero Tatuaggio:=Text11",
                           "Colore Mantello:=Text12",
                           "#Dati Medico Veterinario",
                           "Dottore:=Text13",
                           "Posizione Microchip=Combo4",
                           "Data:=Text14"};
        // In the estimate a service label names only the box of its minimum: "Visita:=Text11" says
        // nothing of Text12, which has no label of its own. "Minimo" and "Massimo" appear twice
        // because there are two pairs of amount columns, and they carry no "=" since they belong
        // to no single box. The order is that of the screen, with RX and Esame Istologico last,
        // unlike the printed page.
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
        // Only the part after the control name is shared, because the names differ: the species
        // list is Combo1 on the coprological report and Combo2 on the screens after it. "Combo1" +
        // species gives "Combo1=Gatto|Cane|Altro". The urine and estimate screens have a shorter
        // list each and so spell theirs out above.
        const QString species = QStringLiteral("=Gatto|Cane|Altro");
        const QString sex = QStringLiteral("=Maschio|Femmina|Neutro");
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
        // "Microchip:" ends in a star, so it is a box of several lines even though its caption
        // suggests a single number. That is why it also appears in lineBreakInAOnePieceBox_data.
        QTest::newRow("CertRabbia") << "CertRabbia"
                                    << "Certificato Anti Rabbia" << QStringList{"Text10"}
                                    << QStringList{"Combo2" + species, "Combo1" + sex}
                                    << QStringList{"#Dati Per Certificato Rabbia",
                                                   "Proprietario:=Text2",
                                                   "Data=Text10",
                                                   "Indirizzo:=Text7",
                                                   "Nome:=Text8",
                                                   "Specie:=Combo2",
                                                   "Razza:=Text4",
                                                   "Età:=Text6",
                                                   "Sesso:=Combo1",
                                                   "Mantello:=Text3",
                                                   "Tatuaggio:=Text9",
                                                   "Microchip:=Text1*",
                                                   "Vaccino Impiegato:=Text5",
                                                   "Dottore:=Text11"};
        // The window title here is the same word as the screen name, unlike the other titles in
        // this table, which are written out as phrases.
        QTest::newRow("CertificatoMorte") << "CertificatoMorte"
                                          << "CertificatoMorte" << QStringList{"Text10"}
                                          << QStringList{"Combo2" + species, "Combo1" + sex}
                                          << QStringList{"#Dati Per Certificato di Morte",
                                                         "Dottore:=Text2",
                                                         "Specie:=Combo2",
                                                         "Data=Text10",
                                                         "Razza:=Text4",
                                                         "Età:=Text6",
                                                         "Sesso:=Combo1",
                                                         "Nome:=Text7",
                                                         "Mantello:=Text3",
                                                         "Numero Identificazione:=Text8",
                                                         "Propietario:=Text9",
                                                         "Residente in:=Text5",
                                                         "Via:=Text11",
                                                         "Documento:=Text12",
                                                         "Causa del decesso:=Text13*",
                                                         "Osservazioni:=Text1*"};
        // Text10 comes first and is therefore the date that gets overwritten in the reopening
        // check. Otherwise the order of the dates has no effect, as the test only asks whether a
        // name is in the list.
        QTest::newRow("dimissione")
            << "dimissione"
            << "Dimissione Contro Parere Medico" << QStringList{"Text10", "Text3"}
            << QStringList{"Combo2" + species}
            << QStringList{"#Dati Per Dimissione Contro Parere Medico",
                           "Proprietario:=Text2",
                           "Data=Text10",
                           "nato/a:=Text7",
                           "il:=Text3",
                           "Residente in:=Text8",
                           "in Via:=Text1",
                           "Specie:=Combo2",
                           "Razza:=Text4",
                           "Nome:=Text6",
                           "Età:=Text9",
                           "Dottore:=Text11"};
    }
    // Opens each screen on a fixed day, compares it with its row, then changes a date, leaves and
    // opens it again.
    void opensWithItsDefaults()
    {
        QFETCH(QString, screen);
        QFETCH(QString, title);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, lists);
        QFETCH(QStringList, fields);
        WorkFolder work;
        // The day must be fixed before the screen opens, since the date boxes are already filled
        // when the test first reads them. The 9th of March shows as "09/03/26", and as day and
        // month differ, a swapped order would be noticed.
        FixedDay day(QDate(2026, 3, 9));
        QWidget *window = Ui::open(screen);
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->findChild<QPushButton *>("Command1")->text(), QString("Stampa"));
        QCOMPARE(window->findChild<QPushButton *>("Command2")->text(), QString("Esci"));
        // Walks through the boxes found on the screen and not through the names in the table, so a
        // box that is filled without being listed fails as well.
        for (auto *line : window->findChildren<QLineEdit *>())
            QCOMPARE(line->text(),
                     dates.contains(line->objectName()) ? QString("09/03/26") : QString());
        for (auto *multi : window->findChildren<QPlainTextEdit *>())
            QCOMPARE(multi->toPlainText(), QString());
        // Comparing the number first catches a list on the screen that the table doesn't know,
        // which the loop below would never look at.
        QCOMPARE(window->findChildren<QComboBox *>().size(), lists.size());
        for (const QString &list : lists) {
            // Splits at the first "=": "Combo1=Maschio|Femmina" gives the name "Combo1" and the
            // entries "Maschio" and "Femmina". The second call has no end index, so it takes
            // everything up to the end of the string.
            const QString name = list.section('=', 0, 0);
            const QStringList entries = list.section('=', 1).split('|');
            auto *combo = window->findChild<QComboBox *>(name);
            QVERIFY2(combo, qPrintable(name));
            // The lists only allow a choice from their entries. An editable one would also contain
            // a line edit of its own, which the loop over the line edits would then find.
            QVERIFY(!combo->isEditable());
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            QCOMPARE(shown, entries);
            // The first entry is preselected. The printing tests use the last one, so a print that
            // ignored the choice and kept the default would be found out.
            QCOMPARE(combo->currentIndex(), 0);
        }

        // Every label stands for its box (a row of boxes for its first one), under its heading.
        QStringList shownFields;
        // Asks for all objects in a single search so that group frames and labels come in their
        // common order. Two separate searches would give two lists and lose which label belongs
        // under which heading. Objects of other kinds are passed over.
        for (QObject *child : window->findChildren<QObject *>()) {
            if (auto *frame = qobject_cast<QGroupBox *>(child)) {
                shownFields << "#" + frame->title();
            } else if (auto *label = qobject_cast<QLabel *>(child)) {
                // The buddy of a label is the widget it was assigned to in Qt, and so tells which
                // box it describes. The label "Nome:" with the buddy Text8 becomes "Nome:=Text8",
                // and "Altro:" with a box of several lines becomes "Altro:=Text20*". Without a
                // buddy, a bold label counts as a heading and gets "#", while a plain one is a
                // column heading and stays as it is.
                if (label->buddy())
                    shownFields << label->text() + "=" + label->buddy()->objectName() +
                                       (qobject_cast<QPlainTextEdit *>(label->buddy()) ? "*" : "");
                else
                    shownFields << (label->font().bold() ? "#" : "") + label->text();
            }
        }
        QCOMPARE(shownFields, fields);
        // filter looks for the star as an ordinary character, not as a wildcard, so it counts the
        // entries marked as boxes of several lines. Equal numbers mean that no such box is left
        // without a label: two for the death certificate, none for Trattpers.
        QCOMPARE(window->findChildren<QPlainTextEdit *>().size(), fields.filter("*").size());

        // "Esci" discards everything: the next opening starts afresh.
        Ui::setText(window, dates.first(), "01/01/80");
        Ui::click(window, "Command2");
        // A deletion that was deferred when the window closed would normally wait for the event
        // loop. Sending those events by hand completes it now, so the next opening can't meet a
        // leftover of the old window. The old pointer must not be used after this line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = Ui::open(screen);
        QCOMPARE(Ui::text(window, dates.first()), QString("09/03/26"));
    }

    // Checks the lines of the two service tables without filling in anything, so the rules are
    // shown to be drawn even for an empty estimate.
    void estimateTableIsRuled()
    {
        WorkFolder work;
        LetterheadFolder folder;
        Printing::Recorder recorder;
        Ui::click(Ui::open("Preventivo"), "Command1");
        const auto &lines = recorder.last().lines;
        // Two tables with eleven horizontal rules each, for y from 15 to 25, and four upright
        // rules each make 22 + 8 = 30 lines.
        QCOMPARE(lines.size(), 2 * 11 + 8);
        int across = 0;
        for (const auto &line : lines) {
            QCOMPARE(line.widthPixels, 4);
            // Exact comparison of doubles works here because the coordinates are whole numbers or
            // halves, which binary floating point holds without rounding.
            if (line.y1 == line.y2) {
                ++across;
                // The comparison with floor requires whole numbers, so a rule at 15.5, which would
                // run through the headings, is refused.
                QVERIFY(line.y1 >= 15 && line.y1 <= 25 && line.y1 == std::floor(line.y1));
                const bool left = line.x1 == 0.5 && line.x2 == 10.0;
                const bool right = line.x1 == 10.5 && line.x2 == 20.0;
                QVERIFY(left || right);
            } else {
                // A line that isn't horizontal has to be upright and span the full height of the
                // table. Slanted lines fail on the first comparison.
                QCOMPARE(line.x1, line.x2);
                QCOMPARE(line.y1, 15.0);
                QCOMPARE(line.y2, 25.0);
                // The first four positions frame the three columns of the left table and the last
                // four those of the right one. The gap from 10.0 to 10.5 separates the tables.
                QVERIFY(
                    QList<double>({0.5, 5.0, 7.5, 10.0, 10.5, 15.0, 17.5, 20.0}).contains(line.x1));
            }
        }
        // With the total already known to be 30, this leaves exactly eight upright lines.
        QCOMPARE(across, 22);
    }

    // Lists boxes of several lines whose contents are printed as one text. Position and size
    // repeat the row of the same box in the page functions above: the laboratory minimum is at 1.0
    // + 4.5 = 5.5 and y 19.5 in 10 points. A row that moves there has to be moved here too.
    void lineBreakInAOnePieceBox_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("size");
        QTest::newRow("urine Altro:") << "RefertoUrine"
                                      << "Text20" << 6.0 << 23.0 << 12.0;
        QTest::newRow("estimate laboratory minimum") << "Preventivo"
                                                     << "Text20" << 5.5 << 19.5 << 10.0;
        QTest::newRow("rabies Microchip:") << "CertRabbia"
                                           << "Text1" << 4.0 << 17.0 << 12.0;
        QTest::newRow("death Causa del decesso:") << "CertificatoMorte"
                                                  << "Text13" << 5.5 << 19.0 << 12.0;
        QTest::newRow("death Osservazioni:") << "CertificatoMorte"
                                             << "Text1" << 5.5 << 21.0 << 12.0;
    }
    // Pins down where a line break leads when the whole text is printed in one go. The second line
    // starts at the left edge of the page and not below the first, and the step down is the height
    // of a line in the font. Compare textBlocks, where lines keep their x and are one unit apart.
    void lineBreakInAOnePieceBox()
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
        // Searching by text avoids a fixed index, which would depend on the length of the
        // letterhead and on the rows before it. The value -1 means not found and is checked before
        // it is used as an index.
        qsizetype first = -1;
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts[i].text == QLatin1String("prima riga"))
                first = i;
        QVERIFY(first >= 0);
        QCOMPARE(texts[first].x, x);
        QCOMPARE(texts[first].y, y);
        // The recorder reports the two parts of the text as separate entries right after each
        // other, so the continuation is expected at the very next index.
        QCOMPARE(texts[first + 1].text, QString("seconda riga"));
        QCOMPARE(texts[first + 1].x, 0.0);
        // The height of a line depends on the size of the font, so the style gets the size from
        // the table: 10 points for the estimate and 12 for the other four. The tiny tolerance only
        // allows for rounding in the addition.
        Page::Style style;
        style.points = size;
        QVERIFY(std::abs(texts[first + 1].y - (y + Page::lineHeight(style))) < 1e-9);
    }

    // Lists the boxes whose lines are printed one at a time. The label is the text searched for on
    // the page, x is where the lines of the block begin, and y is shared by the label and the
    // first line. The signature is the text expected to close the page.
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
    // Prints the same window three times, with a short text, a long one and none. The position of
    // the label found in the first print is used for the other two, which works because only the
    // text after the label changes between them.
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
        Printing::Recorder recorder;
        QWidget *window = Ui::open(screen);

        // Three lines: y, y + 1, y + 2 from the block's x, the first on the label's own line.
        Ui::setText(window, control, "prima\nseconda\nterza");
        Ui::click(window, "Command1");
        // Takes a copy and not a reference, because the list is still needed after the later
        // presses have added further pages to the recorder.
        const auto texts = recorder.last().texts;
        qsizetype at = -1;
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts[i].text == label)
                at = i;
        // Index 0 would be as wrong as not found, since title and data rows are printed before the
        // label.
        QVERIFY(at > 0);
        QCOMPARE(texts[at].y, y);
        const QList<ExpectedText> block = {
            {x, y, 12, "", "prima"},
            {x, y + 1, 12, "", "seconda"},
            {x, y + 2, 12, "", "terza"},
        };
        // Takes the three texts that follow the label and compares position, size and style as
        // well as the words. For "Esito:" they are expected at x 3.5 and y 17, 18 and 19.
        QCOMPARE(firstDifference(texts.mid(at + 1, 3), block), QString());
        QCOMPARE(texts.constLast().text, signature);
        QCOMPARE(texts.constLast().y, 24.0);

        // Ten lines or more: the block grows past the signature, which stays in place.
        Ui::setText(window, control, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14");
        // Fourteen lines are enough to pass the signature at y 24.0 on each of the four screens.
        // Even the visit reports, whose block starts highest at 12.0, reach 12 + 13 = 25, and the
        // coprological report reaches 30.
        Ui::click(window, "Command1");
        const auto longer = recorder.last().texts;
        // Line n of the block has index at + n and stands at y + n - 1, so checking the last line
        // shows that none before it was dropped or merged.
        QCOMPARE(longer[at + 14].text, QString("14"));
        QCOMPARE(longer[at + 14].y, y + 13);
        QCOMPARE(longer[at + 14].x, x);
        QCOMPARE(longer.constLast().text, signature);
        // Compared with the short print and not with a constant, because the signature starts at x
        // 13.0 on the coprological report and at 14.0 on the other three.
        QCOMPARE(longer.constLast().x, texts.constLast().x);
        QCOMPARE(longer.constLast().y, 24.0);

        // An empty box prints no line at all.
        Ui::setText(window, control, "");
        Ui::click(window, "Command1");
        const auto empty = recorder.last().texts;
        QCOMPARE(empty[at].text, label);
        // The signature follows the label directly. Together with the size check this rules out an
        // entry with empty text, which wouldn't be visible on paper but would show up in the
        // recorder.
        QCOMPARE(empty[at + 1].text, signature);
        QCOMPARE(empty.size(), at + 2);
    }

    // Compares the two printed pages with each other instead of with a table, so a change that
    // reaches only one of them is found even if the expected rows were changed along with it.
    void visitReportsDifferOnlyInTitleAndSignature()
    {
        WorkFolder work;
        LetterheadFolder folder;
        Printing::Recorder recorder;
        // The order matters: the orthopaedic report is printed first and so becomes page 0, the
        // general one page 1. One recorder serves both windows. The text with a line break makes
        // the comparison cover the block of several lines too.
        for (const char *screen : {"RefertoVisitaOrtopedia", "RefertoVisita"}) {
            QWidget *window = Ui::open(screen);
            fillEveryField(window);
            Ui::setText(window, "Text10", "zoppia\ndalla zampa destra");
            Ui::click(window, "Command1");
        }
        const auto orthopaedic = recorder.page(0).texts;
        const auto general = recorder.page(1).texts;
        // The loop below uses one index for both lists, so they must have equal length before it
        // starts.
        QCOMPARE(orthopaedic.size(), general.size());
        QStringList differences;
        // Each pair is compared as two lists of one element, with the general report's text
        // rebuilt as an expected row. A result that isn't empty means they differ in position,
        // size, style or words. The titles differ in x as well as in their words, but a pair is
        // noted just once.
        for (qsizetype i = 0; i < orthopaedic.size(); ++i)
            if (firstDifference({orthopaedic[i]}, {{general[i].x, general[i].y, general[i].points,
                                                    styleOf(general[i]), general[i].text}})
                    .size())
                differences << orthopaedic[i].text + " / " + general[i].text;
        // Listing the pairs instead of counting them makes a failure show which texts differ. Two
        // pairs are allowed, the title as the first difference and the signature as the last.
        QCOMPARE(differences, QStringList({"REFERTO VISITA ORTOPEDICA / REFERTO VISITA",
                                           "DR.:VALDORINI / DR.:........."}));
    }

    // Names the same twelve screens as everyRow_data, in a different order that has no effect on
    // the result. The screen name is also the failure message, so it is clear which one is not
    // available.
    void everyMenuCommandOfTheDocumentsIsEnabled()
    {
        for (const char *screen :
             {"Trattpers", "ProcedureDia", "AttestatoMicrochip", "CertRabbia", "CertificatoMorte",
              "dimissione", "RefertoUrine", "RefertoCoprologico", "RefertoCitologico",
              "RefertoVisitaOrtopedia", "RefertoVisita", "Preventivo"})
            QVERIFY2(Screens::isAvailable(screen), screen);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code generated by moc has to be
// included here, after the class definition it refers to.
ZAMPALOG_TEST(DocumentsTest)
#include "DocumentsTest.moc"
