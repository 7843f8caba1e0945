/*
 * Describes the death certificate to DocumentScreen as two tables, the fields of the form and the
 * entries of the page. Values reach the page by label: box and list entries name the field they
 * print, and text entries carry the fixed wording. Nothing is computed here, so a change to the
 * certificate is a change to these tables.
 */
#include "certificates/CertificatoMorte.h"

using namespace Layout;
using Form::Kind;

// Fourteen of the fifteen fields are printed. Removing or renaming one of those in the form means
// doing the same to its box or list entry, which would otherwise name a field that is not there.
// The two Kind::Multi fields are placed at rows 19.0 and 21.0, each followed by a gap of two rows
// instead of one, which leaves room for a second line of text. The names Text1, Text2 and so on
// belong to this form alone: Text7 is the animal's name here but the owner's address in
// CertRabbia.
CertificatoMorte::CertificatoMorte()
    : DocumentScreen(
          QStringLiteral("CertificatoMorte"), QStringLiteral("CertificatoMorte"),
          {
              {"Dati Per Certificato di Morte",
               {{
                   {"Dottore:", "Text2"},
                   {"Specie:", "Combo2", Kind::Combo, {}, {"Gatto", "Cane", "Altro"}},
                   {"Data", "Text10", Kind::Line, Form::Today},
                   {"Razza:", "Text4"},
                   {"Età:", "Text6"},
                   // On the screen, not on the certificate.
                   {"Sesso:", "Combo1", Kind::Combo, {}, {"Maschio", "Femmina", "Neutro"}},
                   {"Nome:", "Text7"},
                   {"Mantello:", "Text3"},
                   {"Numero Identificazione:", "Text8"},
                   {"Propietario:", "Text9"},
                   {"Residente in:", "Text5"},
                   {"Via:", "Text11"},
                   {"Documento:", "Text12"},
                   {"Causa del decesso:", "Text13", Kind::Multi},
                   {"Osservazioni:", "Text1", Kind::Multi},
               }},
               2},
          },
          {
              text(7.0, 4.0, 12, Bold | Underlined, "CERTIFICATO DI MORTE"),
              text(0.5, 7.0, 12, Italic, "Il Sottoscritto Dottor"),
              box(6.3, 7.0, 12, Italic, "Dottore:"),
              text(0.5, 8.0, 12, Italic,
                   "Certifica di aver constatato in data odierna il decesso dell'animale"),
              text(0.5, 9.0, 12, Italic, "Specie:"),
              list(4.0, 9.0, 12, Regular, "Specie:"),
              text(0.5, 10.0, 12, Italic, "Razza:"),
              box(4.0, 10.0, 12, Regular, "Razza:"),
              text(0.5, 11.0, 12, Italic, "Mantello:"),
              box(4.0, 11.0, 12, Regular, "Mantello:"),
              text(0.5, 12.0, 12, Italic, "Età:"),
              box(4.0, 12.0, 12, Regular, "Età:"),
              text(0.5, 13.0, 12, Italic, "Nome:"),
              box(4.0, 13.0, 12, Regular, "Nome:"),
              text(0.5, 14.0, 12, Italic, "Numero Identificazione:"),
              box(7.0, 14.0, 12, Regular, "Numero Identificazione:"),
              text(0.5, 15.0, 12, Italic, "Propietario:"),
              box(7.0, 15.0, 12, Regular, "Propietario:"),
              text(0.5, 16.0, 12, Italic, "Residente in:"),
              box(4.0, 16.0, 12, Regular, "Residente in:"),
              text(0.5, 17.0, 12, Italic, "Via:"),
              box(4.0, 17.0, 12, Regular, "Via:"),
              text(0.5, 18.0, 12, Italic, "Documento:"),
              box(4.0, 18.0, 12, Regular, "Documento:"),
              text(0.5, 19.0, 12, Italic, "Causa del decesso:"),
              box(5.5, 19.0, 12, Regular, "Causa del decesso:"),
              text(0.5, 21.0, 12, Italic, "Osservazioni:"),
              box(5.5, 21.0, 12, Regular, "Osservazioni:"),
              text(0.5, 23.0, 12, Italic, "Data"),
              box(4.0, 23.0, 12, Regular, "Data"),
              text(15.0, 25.0, 12, Bold, "IN FEDE"),
              text(14.0, 26.0, 12, Bold, "................"),
              text(14.0, 26.5, 12, Bold, "(timbro e firma)"),
          })
{
}
