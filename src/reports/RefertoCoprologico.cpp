/*
 * Describes a whole report to the base class as data: first the fields the user fills in, then the
 * rows of the printed page. The two lists are tied together by caption, since a box, list or
 * textBlock row repeats the label of the form field whose value it places. The constructor's body
 * is empty, so the report is fixed by these arguments.
 */
#include "reports/RefertoCoprologico.h"

using namespace Layout;
using Form::Kind;

// The captions act as keys: one changed in the field list must be changed in its value row as
// well, to the letter. The Specie combo is paired with list, the multi-line Esito with textBlock
// and the single-line fields with box. The rows step down the page one unit at a time, from 5.0 to
// 8.0 and, after the title at 11.0, from 12.0 to 17.0. Esito comes last because its text can grow:
// the signature at 24.0 leaves it seven units.
RefertoCoprologico::RefertoCoprologico()
    : DocumentScreen(QStringLiteral("RefertoCoprologico"),
                     QStringLiteral("Referto Esasme Coprologico"),
                     {
                         {"Dati Per Referto Esame Coprologico",
                          {{
                              {"Proprietario:", "Text2"},
                              {"Specie:", "Combo1", Kind::Combo, {}, {"Gatto", "Cane", "Altro"}},
                              {"Nome:", "Text4"},
                              {"Data:", "Text5", Kind::Line, Form::Today},
                              {"Colore:", "Text6"},
                              {"Consistenza:", "Text7"},
                              {"Esame Macroscopico:", "Text8"},
                              {"Esame Microscopico:", "Text9"},
                              {"Metodo:", "Text1"},
                              {"Esito:", "Text10", Kind::Multi},
                          }},
                          1,
                          true},
                     },
                     {
                         text(0.5, 5.0, 12, Italic, "Data:"),
                         box(4.0, 5.0, 12, Regular, "Data:"),
                         text(0.5, 6.0, 12, Italic, "Proprietario:"),
                         box(4.0, 6.0, 12, Regular, "Proprietario:"),
                         text(0.5, 7.0, 12, Italic, "Specie:"),
                         list(4.0, 7.0, 12, Regular, "Specie:"),
                         text(0.5, 8.0, 12, Italic, "Nome:"),
                         box(4.0, 8.0, 12, Regular, "Nome:"),
                         text(7.0, 11.0, 12, Bold | Underlined, "ESAME COPROLOGICO"),
                         text(0.5, 12.0, 12, Bold | Italic, "Colore:"),
                         box(6.0, 12.0, 12, Regular, "Colore:"),
                         text(0.5, 13.0, 12, Bold | Italic, "Consistenza:"),
                         box(6.0, 13.0, 12, Regular, "Consistenza:"),
                         text(0.5, 14.0, 12, Bold | Italic, "Esame Macroscopico:"),
                         box(6.0, 14.0, 12, Regular, "Esame Macroscopico:"),
                         text(0.5, 15.0, 12, Bold | Italic, "Esame Microscopico:"),
                         box(6.0, 15.0, 12, Regular, "Esame Microscopico:"),
                         text(0.5, 16.0, 12, Bold | Italic, "Metodo:"),
                         box(6.0, 16.0, 12, Regular, "Metodo:"),
                         text(0.5, 17.0, 12, Bold | Italic, "Esito:"),
                         textBlock(3.5, 17.0, 12, Regular, "Esito:"),
                         text(13.0, 24.0, 12, Bold, "DR.:..........................."),
                     })
{
}
