/*
 * Supplies DocumentScreen with the consent to invasive procedures: a short client form and a page
 * of running text with the form's values set into it. Box entries pick their value by the field's
 * label, so the sentence and the value that completes it are separate entries on the same row.
 */
#include "certificates/ProcedureDia.h"

using namespace Layout;
using Form::Field;
using Form::Kind;

// The form has two dates with separate labels: "il:" goes next to the place of birth and "Data:"
// above the signatures. A fixed caption need not equal the label: "Il/la sottoscritto/a"
// introduces the value of "Cliente:", and the caption "Data" stands before the box keyed "Data:".
// On rows 12.0 and 14.0 the value follows a sentence, at 17.0 and 16.0, so rewording either
// sentence means checking that it still ends before its box.
ProcedureDia::ProcedureDia()
    : DocumentScreen(
          QStringLiteral("ProcedureDia"),
          QStringLiteral("Consenso procedure diagnostiche e terapeutiche invasive"),
          {
              {"Dati Cliente",
               {{
                   {"Cliente:", "Text2"},
                   {"nato a:", "Text14"},
                   {"il:", "Text3", Kind::Line, Form::Today},
                   {"nome animale:", "Text4"},
                   {"Dottore:", "Text5"},
                   {"Data:", "Text1", Kind::Line, Form::Today},
               }}},
          },
          {
              text(5.0, 4.0, 12, Bold | Underlined,
                   "CONSENSO INFORMATO A PROCEDURE DIAGNOSTICHE E/O"),
              text(8.0, 5.0, 12, Bold | Underlined, "TERAPEUTICHE INVASIVE"),
              text(0.5, 10.0, 12, Italic, "Il/la sottoscritto/a"),
              box(6.0, 10.0, 12, Regular, "Cliente:"),
              text(0.5, 11.0, 12, Italic, "nato a:"),
              box(3.0, 11.0, 12, Regular, "nato a:"),
              text(7.0, 11.0, 12, Italic, "il:"),
              box(9.0, 11.0, 12, Regular, "il:"),
              text(0.5, 12.0, 12, Regular,
                   "consapevole dell'infermità di cui è affetto il proprio animale"),
              box(17.0, 12.0, 12, Regular, "nome animale:"),
              text(0.5, 13.0, 12, Regular,
                   "perfettamente in grado di intendere e di volere autorizza l'atto medico"),
              text(0.5, 14.0, 12, Regular,
                   "proposto e dichiara di essere stato/a informato/a dal Dott"),
              box(16.0, 14.0, 12, Regular, "Dottore:"),
              text(0.5, 15.0, 12, Regular,
                   "in maniera chiara ed asauriente circa la metodica da effettuarsi, i rischi"),
              text(0.5, 16.0, 12, Regular,
                   "generici che l'attuazione della stessa comporta e le possibili complicanze"),
              text(0.5, 17.0, 12, Regular,
                   "che possono derivare anche qualora la prestazione venga espletata secondo"),
              text(0.5, 18.0, 12, Regular, "tutte le tecniche dell'arte, con perizia e diligenza "),
              text(0.5, 20.0, 12, Bold, "Data"),
              box(2.0, 20.0, 12, Bold, "Data:"),
              text(12.0, 22.0, 12, Bold, "Firma per accettazione"),
              text(12.0, 26.0, 12, Bold, "Firma del Medico"),
          })
{
}
