/*
 * Builds the urine report from two form sections and a list of page rows. The constructor passes
 * the fields and the result of urineRows to the base class, and urineRows calls withRange for the
 * findings that have a reference range. Captions link form and page, so a finding is added or
 * renamed on both sides. The ranges are printed text: no value is compared with them here.
 */
#include "reports/RefertoUrine.h"

using namespace Layout;
using Form::Field;
using Form::Kind;

namespace {

// A finding printed beside its fixed reference range: label, value, minimum, maximum.
QList<Row> withRange(double y, const QString &label, const QString &minimum, const QString &maximum)
{
    // The four rows share one y and so print as one line of a table, with columns at 0.5, 6.0, 9.5
    // and 13.0. The label serves twice, as printed text and as the key of the form field, so it
    // must equal the field's caption exactly. The limits are strings, which lets "neg" or "4,0
    // mg/dl" stand where others have a number.
    return {
        text(0.5, y, 12, Bold | Italic, label),
        box(6.0, y, 12, Regular, label),
        text(9.5, y, 12, Regular, minimum),
        text(13.0, y, 12, Regular, maximum),
    };
}

QList<Row> urineRows()
{
    // The min and max headings repeat the 9.5 and 13.0 columns of withRange, so they have to move
    // together. A printed label may differ from the caption, as "M. Prelievo" does; the value row
    // beside it may not, and uses "Metodo Prelievo:" as the form does.
    QList<Row> rows = {
        text(0.5, 5.0, 12, Italic, "Data"),
        box(4.0, 5.0, 12, Regular, "Data"),
        text(0.5, 6.0, 12, Italic, "Proprietario:"),
        box(4.0, 6.0, 12, Regular, "Proprietario:"),
        text(0.5, 7.0, 12, Italic, "Specie:"),
        list(4.0, 7.0, 12, Regular, "Specie:"),
        text(0.5, 8.0, 12, Italic, "Nome:"),
        box(4.0, 8.0, 12, Regular, "Nome:"),
        text(7.0, 9.0, 12, Bold | Underlined, "ESAME DELLE URINE"),
        text(0.5, 10.0, 12, Bold | Italic, "M. Prelievo"),
        list(4.0, 10.0, 12, Regular, "Metodo Prelievo:"),
        text(0.5, 11.0, 12, Bold | Italic, "Colore:"),
        box(4.0, 11.0, 12, Regular, "Colore:"),
        text(0.5, 12.0, 12, Bold | Italic, "Odore:"),
        box(4.0, 12.0, 12, Regular, "Odore:"),
        text(0.5, 13.0, 12, Bold | Italic, "Aspetto:"),
        box(4.0, 13.0, 12, Regular, "Aspetto:"),
        text(9.5, 13.0, 12, Bold, "Intervallo di riferimeto"),
        text(9.5, 13.7, 12, Bold, "min"),
        text(13.0, 13.7, 12, Bold, "max"),
    };
    // Each call appends four rows. The findings stand half a unit apart, 14.5 to 17.5, closer than
    // the whole units used above, so that both tables fit on the page.
    rows << withRange(14.5, "Peso Specifico:", "1001", "1065")
         << withRange(15.0, "Glucosio (mg/dl):", "neg", "neg")
         << withRange(15.5, "Proteine (mg/dl):", "neg", "50 mg/dl")
         << withRange(16.0, "Chetoni (mg/dl):", "neg", "neg")
         << withRange(16.5, "Bilirubina (mg/dl):", "neg", "4,0 mg/dl")
         << withRange(17.0, "Ph:", "5,5", "7,0")
         << withRange(17.5, "Sangue Occulto:", "neg", "neg");
    rows << text(1.0, 19.0, 12, Bold, "Sedimento Urinario");
    // "Cilindri" has no colon here or in the form; adding one on a single side would part the
    // value from its field.
    rows << withRange(20.0, "Wbc/hpf:", "0", "3") << withRange(20.5, "Rbc/hpf:", "0", "3")
         << withRange(21.0, "Cristalli:", "assenti", "assenti")
         << withRange(21.5, "Cilindri", "assenti", "assenti")
         << withRange(22.0, "Batteri:", "assenti", "rari")
         << withRange(22.5, "Cellule uroteliali:", "assenti", "assenti");
    // This finding has no reference range, so its two rows are written out, at the same 0.5 and
    // 6.0 columns that withRange uses.
    rows << text(0.5, 23.0, 12, Bold | Italic, "Altro:") << box(6.0, 23.0, 12, Regular, "Altro:");
    return rows;
}

} // namespace

// The order of the fields is that of the form alone: Data comes third here but first on the page,
// because rows refer to fields by caption and not by position. The second section has an empty
// heading and two groups of seven fields, which follow the two blocks of findings on the page.
RefertoUrine::RefertoUrine()
    : DocumentScreen(QStringLiteral("RefertoUrine"), QStringLiteral("Esame delle Urine"),
                     {
                         {"Dati Per Referto Esame Urine",
                          {{
                              {"Proprietario:", "Text2"},
                              {"Specie:", "Combo2", Kind::Combo, {}, {"Gatto", "Cane"}},
                              {"Data", "Text10", Kind::Line, Form::Today},
                              {"Nome:", "Text22"},
                              {"Aspetto:", "Text5"},
                              {"Colore:", "Text1"},
                              {"Odore:", "Text3"},
                              {"Metodo Prelievo:",
                               "Combo3",
                               Kind::Combo,
                               {},
                               {"Minzione Spontanea", "Compressione manuale della vescica",
                                "Cateterismo X", "Caistocentesi"}},
                          }},
                          2,
                          true},
                         {"",
                          {
                              {
                                  {"Peso Specifico:", "Text7"},
                                  {"Glucosio (mg/dl):", "Text8"},
                                  {"Proteine (mg/dl):", "Text9"},
                                  {"Chetoni (mg/dl):", "Text11"},
                                  {"Bilirubina (mg/dl):", "Text12"},
                                  {"Ph:", "Text13"},
                                  {"Sangue Occulto:", "Text14"},
                              },
                              {
                                  {"Wbc/hpf:", "Text15"},
                                  {"Rbc/hpf:", "Text16"},
                                  {"Cristalli:", "Text17"},
                                  {"Cilindri", "Text21"},
                                  {"Batteri:", "Text18"},
                                  {"Cellule uroteliali:", "Text19"},
                                  {"Altro:", "Text20", Kind::Multi},
                              },
                          }},
                     },
                     urineRows())
{
}
