/*
 * Defines the owner's declaration for taking an animal home against medical advice, as a form and
 * a page layout passed to DocumentScreen. The page reads as sentences, with box and list entries
 * filling the gaps by the label of their field.
 */
#include "certificates/dimissione.h"

using namespace Layout;
using Form::Kind;

dimissione::dimissione()
    : DocumentScreen(
          QStringLiteral("dimissione"), QStringLiteral("Dimissione Contro Parere Medico"),
          {
              {"Dati Per Dimissione Contro Parere Medico",
               {{
                   {"Proprietario:", "Text2"},
                   // The declaration carries no date of its own: this one is not printed.
                   {"Data", "Text10", Kind::Line, Form::Today},
                   {"nato/a:", "Text7"},
                   {"il:", "Text3", Kind::Line, Form::Today},
                   {"Residente in:", "Text8"},
                   {"in Via:", "Text1"},
                   {"Specie:", "Combo2", Kind::Combo, {}, {"Gatto", "Cane", "Altro"}},
                   {"Razza:", "Text4"},
                   {"Nome:", "Text6"},
                   {"Età:", "Text9"},
                   {"Dottore:", "Text11"},
               }},
               2},
          },
          {
              text(7.0, 3.0, 12, Bold | Underlined, "DIMISSIONE CONTRO PARERE MRDICO"),
              text(0.5, 7.0, 12, Regular, "Io Sottoscritto/a"),
              box(5.0, 7.0, 12, Regular, "Proprietario:"),
              text(0.5, 8.0, 12, Italic, "nato/a:"),
              box(4.0, 8.0, 12, Regular, "nato/a:"),
              text(10.0, 8.0, 12, Italic, "il:"),
              box(13.0, 8.0, 12, Regular, "il:"),
              text(0.5, 9.0, 12, Italic, "Residente in:"),
              box(4.0, 9.0, 12, Regular, "Residente in:"),
              text(10.0, 9.0, 12, Italic, "in Via:"),
              box(13.0, 9.0, 12, Regular, "in Via:"),
              text(0.5, 10.0, 12, Regular, "DICHIARO DI RITITARE IL MIO"),
              list(8.0, 10.0, 12, Regular, "Specie:"),
              box(10.0, 10.0, 12, Regular, "Nome:"),
              text(0.5, 11.0, 12, Italic, "Età:"),
              box(4.0, 11.0, 12, Regular, "Età:"),
              text(0.5, 12.0, 12, Italic, "Razza:"),
              box(4.0, 12.0, 12, Regular, "Razza:"),
              text(0.5, 13.0, 12, Regular,
                   "Ricoverato presso la Clinica Veterinaria Pratoverde sotto la mia totale"),
              text(0.5, 14.0, 12, Regular,
                   "Responsabilità nonostante il parere contrario del medico curante"),
              text(0.5, 15.0, 12, Italic, "Dottore:"),
              box(4.0, 15.0, 12, Regular, "Dottore:"),
              text(14.0, 20.0, 12, Bold, "DR:......................."),
          })
{
}
