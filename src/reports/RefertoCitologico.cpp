/*
 * Describes the cytology report as data: a form to fill in and a page to print from it. The
 * constructor passes both to DocumentScreen, and this class adds no behaviour of its own here. A
 * new field therefore needs an entry in the form and, to be printed, one in the page list.
 */
#include "reports/RefertoCitologico.h"

using namespace Layout;
using Form::Kind;

// The page items refer to form fields by label, so the two must agree to the letter, colon
// included: "Data" has none, "Proprietario:" has one. text() prints fixed words, box() goes with
// the one-line fields, list() with the combos and textBlock() with the multi-line report.
// Positions are x, then y: the captions start at 0.5, one unit apart from 7.0 down to 16.0, and
// the values at 4.0, or 5.0 beside "Tipo di Lesione:".
RefertoCitologico::RefertoCitologico()
    : DocumentScreen(
          QStringLiteral("RefertoCitologico"), QStringLiteral("Referto Esame Citologico"),
          {
              {"Dati Per Referto Esame Citologico",
               {{
                   {"Proprietario:", "Text2"},
                   {"Specie:", "Combo2", Kind::Combo, {}, {"Gatto", "Cane", "Altro"}},
                   {"Data", "Text10", Kind::Line, Form::Today},
                   {"Razza:", "Text4"},
                   {"Sesso:", "Combo1", Kind::Combo, {}, {"Maschio", "Femmina", "Neutro"}},
                   {"Età:", "Text6"},
                   {"Tipo di Lesione:", "Text7"},
                   {"Metodo:", "Text8"},
                   {"Preparati:", "Text9"},
                   {"Referto:", "Text1", Kind::Multi},
               }},
               1,
               true},
          },
          {
              text(7.0, 4.0, 12, Bold | Underlined, "ESAME CITOLOGICO"),
              text(0.5, 7.0, 12, Italic, "Data"),
              box(4.0, 7.0, 12, Regular, "Data"),
              text(0.5, 8.0, 12, Italic, "Proprietario:"),
              box(4.0, 8.0, 12, Regular, "Proprietario:"),
              text(0.5, 9.0, 12, Italic, "Specie:"),
              list(4.0, 9.0, 12, Regular, "Specie:"),
              text(0.5, 10.0, 12, Italic, "Razza:"),
              box(4.0, 10.0, 12, Regular, "Razza:"),
              text(0.5, 11.0, 12, Italic, "Sesso:"),
              list(4.0, 11.0, 12, Regular, "Sesso:"),
              text(0.5, 12.0, 12, Italic, "Età:"),
              box(4.0, 12.0, 12, Regular, "Età:"),
              text(0.5, 13.0, 12, Italic, "Tipo di Lesione:"),
              box(5.0, 13.0, 12, Regular, "Tipo di Lesione:"),
              text(0.5, 14.0, 12, Italic, "Metodo:"),
              box(4.0, 14.0, 12, Regular, "Metodo:"),
              text(0.5, 15.0, 12, Italic, "Preparati:"),
              box(4.0, 15.0, 12, Regular, "Preparati:"),
              text(0.5, 16.0, 12, Italic, "Referto:"),
              textBlock(1.5, 16.0, 12, Regular, "Referto:"),
              text(14.0, 24.0, 12, Bold, "DR Elio Vardesi"),
          })
{
}
