/*
 * Gives DocumentScreen the form and page of the privacy consent. Four values are asked for, and
 * box entries place them by label among the fixed text.
 */
#include "certificates/Trattpers.h"

using namespace Layout;
using Form::Field;
using Form::Kind;

Trattpers::Trattpers()
    : DocumentScreen(
          QStringLiteral("Trattpers"), QStringLiteral("Trattamento dati Personali"),
          {
              {"Dati Cliente",
               {{
                   {"Cliente:", "Text2"},
                   {"nato a:", "Text14"},
                   {"il:", "Text3", Kind::Line, Form::Today},
                   {"Data:", "Text1", Kind::Line, Form::Today},
               }}},
          },
          {
              text(5.0, 4.0, 12, Bold | Underlined, "CONSENSO AL TRATTAMENTO DEI DATI PERSANALI"),
              text(6.0, 5.0, 12, Regular, "(Legge 675/96 e D.Lgs. 196/03)"),
              text(0.5, 10.0, 12, Italic, "Il/la sottoscritto/a"),
              box(6.0, 10.0, 12, Regular, "Cliente:"),
              text(0.5, 11.0, 12, Italic, "nato a:"),
              box(3.0, 11.0, 12, Regular, "nato a:"),
              text(7.0, 11.0, 12, Italic, "il:"),
              box(9.0, 11.0, 12, Regular, "il:"),
              text(0.5, 12.0, 12, Regular,
                   "dichiara di essere stato/a informato/a che i dati comunicati verranno"),
              text(0.5, 13.0, 12, Regular,
                   "utilizzati a scopo amministrativo, che saranno archiviati e che potranno"),
              text(0.5, 14.0, 12, Regular,
                   "essere trasmessi, in base alle norme vigenti, per quanto di competenza"),
              text(0.5, 15.0, 12, Regular,
                   "all'autorità di pubblica sicurezza e dietro specifica richiesta, alla'autorità "
                   "giudiziaria."),
              text(0.5, 20.0, 12, Bold, "Data"),
              box(2.0, 20.0, 12, Bold, "Data:"),
              text(14.0, 24.0, 12, Bold, "Firma"),
          })
{
}
