/*
 * Holds the one definition of the visit form and its page, used by the constructor here and by
 * RefertoVisita. visitFields gives the fields and visitPage the rows that print them, and the two
 * agree by caption, so a field renamed in one must be renamed in the other.
 */
#include "reports/RefertoVisitaOrtopedia.h"

using namespace Layout;
using Form::Kind;

QList<DocumentSection> RefertoVisitaOrtopedia::visitFields(const QString &heading)
{
    return {
        {heading,
         {{
             {"Data:", "Text5", Kind::Line, Form::Today},
             {"Proprietario:", "Text2"},
             {"Nome:", "Text4"},
             {"Specie:", "Combo2", Kind::Combo, {}, {"Gatto", "Cane", "Altro"}},
             {"Sesso", "Combo1", Kind::Combo, {}, {"Maschio", "Femmina", "Neutro"}},
             {"Età:", "Text7"},
             {"Motivo Visita:", "Text10", Kind::Multi},
         }},
         1,
         true},
    };
}

// The title and signature arrive with their own positions and are not moved, so a caller must keep
// them clear of the shared rows, which start at 6.0. Both callers use 4.0 and 24.0, which leaves
// the visit's reason, starting at 12.0, the space down to the signature.
QList<Row> RefertoVisitaOrtopedia::visitPage(const Row &title, const Row &signature)
{
    return {
        title,
        text(0.5, 6.0, 12, Italic, "Data:"),
        box(4.0, 6.0, 12, Regular, "Data:"),
        text(0.5, 7.0, 12, Italic, "Proprietario:"),
        box(4.0, 7.0, 12, Regular, "Proprietario:"),
        text(0.5, 8.0, 12, Italic, "Nome:"),
        box(4.0, 8.0, 12, Regular, "Nome:"),
        text(0.5, 9.0, 12, Italic, "Specie:"),
        list(4.0, 9.0, 12, Regular, "Specie:"),
        text(0.5, 10.0, 12, Italic, "Sesso"),
        list(4.0, 10.0, 12, Regular, "Sesso"),
        text(0.5, 11.0, 12, Italic, "Età:"),
        box(4.0, 11.0, 12, Regular, "Età:"),
        text(0.5, 12.0, 12, Italic, "Motivo Visita:"),
        textBlock(1.5, 12.0, 12, Regular, "Motivo Visita:"),
        signature,
    };
}

// Both helpers are static because they run while the base class's arguments are being built,
// before this object exists.
RefertoVisitaOrtopedia::RefertoVisitaOrtopedia()
    : DocumentScreen(QStringLiteral("RefertoVisitaOrtopedia"),
                     QStringLiteral("Referto Visita Ortopedica"),
                     visitFields(QStringLiteral("Dati Per Referto Visita Ortopedica")),
                     visitPage(text(6.0, 4.0, 12, Bold | Underlined, "REFERTO VISITA ORTOPEDICA"),
                               text(14.0, 24.0, 12, Bold, "DR.:VALDORINI")))
{
}
