/*
 * Supplies the data for six consent forms and certificates; the checks themselves are inherited
 * from DocumentTest, which this class feeds through three overrides. The functions at the top
 * describe the printed pages, addPrintedPages() pairs them with their screens, addDefaults()
 * describes the screens' titles, lists and captions, and addOnePieceBoxes() names three boxes
 * together with their place on the page. The same control names and positions recur in these
 * tables, so a change to a form usually has to be made in more than one of them.
 */
#include "shell/Screens.h"
#include "support/DocumentTest.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// Every page below is printed with every box holding "v" and its control name and every list
// on its last entry (fillEveryField).

QList<ExpectedText> trattpers()
{
    // An entry holds the distance from the left, the distance from the top, the font size, the
    // style letters and the text. A label and its value are separate entries at the same height:
    // "nato a:" at 0.5 and "vText14" at 3.0, both at 11.0. Running text has one entry per printed
    // line, and neighbouring string literals are joined by the compiler, so the two pieces at 15.0
    // are a single line.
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

// The opening lines repeat those of trattpers() with the same boxes, but the two pages are
// described separately, so a change to one does not reach the other.
QList<ExpectedText> procedureDia()
{
    // Two values sit inside the running text: the animal's name, Text4, ends the line at 12.0, and
    // the doctor, Text5, the line at 14.0. They are placed at 17.0 and 16.0, to the right of the
    // words they complete, so longer wording there may need the value moved as well. The blank at
    // the end of the line at 18.0 belongs to the expected text.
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

// The fullest of the pages, in two columns of labels and values. Control numbers have their own
// meaning on each form: Text14 is the date of the document here but the place of birth on the two
// consent forms, so entries cannot be copied across by number.
QList<ExpectedText> attestatoMicrochip()
{
    // The right-hand values start at 14.2 in the owner's part and for the species, and at 14.5
    // from the sex downwards. The heading of the animal's part comes half a step after the line at
    // 10.0, which is why the lines from there down to 23.5 fall on halves. "Altro", "Neutro",
    // "Grande" and "Spalla Sinistra" are the last entries of Combo1 to Combo4 as given in
    // addDefaults(); appending an entry to one of those lists changes the text expected here.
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

// Takes species and sex from lists too, but with the numbers the other way round from the
// microchip form: Combo2 is the species and Combo1 the sex. Swapping them would put "Neutro" at
// 10.0 and "Altro" at 13.0.
QList<ExpectedText> certRabbia()
{
    // Most values line up at 4.0. The animal's name stands at 5.0, while the doctor at 9.0 and the
    // vaccine at 6.0 make room for longer labels. The microchip value at 4.0 and 17.0 is listed
    // again in addOnePieceBoxes(), and the two places have to agree.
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

// The page follows its own order and not that of the screen: the coat, for example, is printed
// right after the breed, while addDefaults() lists it after the name.
QList<ExpectedText> certificatoMorte()
{
    // The doctor's name carries the same style letter as its label, whereas the other values have
    // none. The cause of death at 19.0 and the remarks at 21.0 are both followed by an empty line,
    // and both positions appear again in addOnePieceBoxes(). The signature block closes with a
    // half step, from 26.0 to 26.5.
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

// Starts one line higher than the other five pages, with its title at 3.0 instead of 4.0.
QList<ExpectedText> dimissione()
{
    // The line at 10.0 is a sentence made of three entries: the fixed words at 0.5, the species
    // from Combo2 at 8.0 and the animal's name, Text6, at 10.0. The lines at 8.0 and 9.0 hold two
    // pairs of label and value each, with the second pair starting at 10.0 and its value at 13.0.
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

// The consent forms and the certificates.
class CertificatesTest : public DocumentTest
{
    Q_OBJECT

protected:
    // The name in newTestRow is just the label shown in the test report; the value after it is the
    // screen's name and the last one the page expected from it. QTest checks streamed values
    // against the declared columns, so their order and types must stay as they are.
    void addPrintedPages() override
    {
        QTest::newRow("Trattpers") << "Trattpers" << trattpers();
        QTest::newRow("ProcedureDia") << "ProcedureDia" << procedureDia();
        QTest::newRow("AttestatoMicrochip") << "AttestatoMicrochip" << attestatoMicrochip();
        QTest::newRow("CertRabbia") << "CertRabbia" << certRabbia();
        QTest::newRow("CertificatoMorte") << "CertificatoMorte" << certificatoMorte();
        QTest::newRow("dimissione") << "dimissione" << dimissione();
    }

    // After the screen's name a row gives the window title, the boxes that hold dates, the lists
    // with their entries and the captions with their controls. A list is written
    // "Combo1=first|second|third". Among the captions "#" starts the title of a group, and the
    // others read "caption=control", so "nato a:=Text14" is the caption "nato a:" for Text14. A
    // trailing "*" stands on the same three boxes that addOnePieceBoxes() names.
    void addDefaults() override
    {
        // The leading "=" lets the text be added straight to a control's name: "Combo2" + species
        // gives "Combo2=Gatto|Cane|Altro". It has to be a QString, because two plain literals
        // cannot be joined with +. "Altro" must stay last, as the printed pages expect the last
        // entry.
        const QString species = QStringLiteral("=Gatto|Cane|Altro");
        const QString sex = QStringLiteral("=Maschio|Femmina|Neutro");
        // This form has no lists, but the empty QStringList has to be there; without it the
        // captions would land in the column meant for the lists.
        QTest::newRow("Trattpers")
            << "Trattpers"
            << "Trattamento dati Personali" << QStringList{"Text3", "Text1"} << QStringList{}
            << QStringList{"#Dati Cliente", "Cliente:=Text2", "nato a:=Text14", "il:=Text3",
                           "Data:=Text1"};
        // The title is the window's and differs from the heading printed on the page. Text4 and
        // Text5 have captions on the screen, whereas on paper they appear inside the sentences of
        // procedureDia().
        QTest::newRow("ProcedureDia")
            << "ProcedureDia"
            << "Consenso procedure diagnostiche e terapeutiche invasive"
            << QStringList{"Text3", "Text1"} << QStringList{}
            << QStringList{"#Dati Cliente",       "Cliente:=Text2", "nato a:=Text14", "il:=Text3",
                           "nome animale:=Text4", "Dottore:=Text5", "Data:=Text1"};
        // Species is Combo1 and sex Combo2 on this screen, the reverse of the certificates below.
        // The order inside the lists counts: "Grande" and "Spalla Sinistra" are last, and
        // attestatoMicrochip() expects exactly these on the page. Three boxes hold dates: the
        // owner's birth, the animal's birth and the day of the document.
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
        // Text10 is the one date box here; the age in Text6 is not among the dates. Text1, with
        // the "*", holds the microchip number, although on the microchip form the same name
        // belongs to the owner's surname.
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
        // The window title is the same word as the screen's name, so both values are given even
        // though they are equal. Text10 is again the document's date, and Text1 is the box for the
        // remarks.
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
        // Has the species list alone, so the sex constant is not used. Text10 is the document's
        // date and Text3 the owner's date of birth.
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

    // A row gives the screen, the box, its distance from the left and from the top, and the font
    // size. The numbers repeat the entry of the same box in the page lists: Text1 of CertRabbia is
    // at 4.0, 17.0 and size 12 in certRabbia() as well. They are written as 4.0 and 12.0 because
    // QTest wants the exact column type, and a bare 12 would be an int.
    void addOnePieceBoxes() override
    {
        QTest::newRow("rabies Microchip:") << "CertRabbia"
                                           << "Text1" << 4.0 << 17.0 << 12.0;
        // Matches the entries at 5.5 in certificatoMorte(), 19.0 for the cause and 21.0 for the
        // remarks; moving either line on the page means changing it in both places.
        QTest::newRow("death Causa del decesso:") << "CertificatoMorte"
                                                  << "Text13" << 5.5 << 19.0 << 12.0;
        QTest::newRow("death Osservazioni:") << "CertificatoMorte"
                                             << "Text1" << 5.5 << 21.0 << 12.0;
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class, for its meta-object to be compiled.
ZAMPALOG_TEST(CertificatesTest)
#include "CertificatesTest.moc"
