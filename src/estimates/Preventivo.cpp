/*
 * Describes the admission and estimate form twice, as fields to fill in on the screen and as rows
 * to print, and hands both to DocumentScreen, which does the rest. The two descriptions are joined
 * by strings alone: a printed row names a field either by its label, such as "Cliente:", or by its
 * control name, such as "Text11". A field renamed in one place must therefore be renamed in the
 * other. The printed table is built from its ruling, its headings and its services, whose
 * coordinates have to agree.
 */
#include "estimates/Preventivo.h"

using namespace Layout;
using Form::Field;
using Form::Kind;

namespace {

// One line of the table of services: the service name, its minimum and its maximum.
QList<Row> service(double x, double y, const QString &name, const QString &minimum,
                   const QString &maximum)
{
    // The offsets 4.5 and 7.0 fit the vertical rules. A service at x = 1.0 has its name at 1.0,
    // its minimum at 5.5 and its maximum at 8.0, each half a unit right of the rules at 0.5, 5.0
    // and 7.5. In the second box, x = 11.0 does the same against 10.5, 15.0 and 17.5.
    return {
        text(x, y, 10, Regular, name),
        control(x + 4.5, y, 10, Regular, minimum),
        control(x + 7.0, y, 10, Regular, maximum),
    };
}

// The rows are laid out by absolute position, so moving one does not shift those below it. The
// table takes the space from 15.0 to 25.0, between the introduction, which ends at 14.0, and the
// conditions, which start at 26.0.
QList<Row> estimateRows()
{
    // The text rows are the fixed wording on paper; the box and list rows beside them carry the
    // label of a form field, which must match the constructor's spelling, colon included.
    // Sentences too long for one row are split by hand into two rows one unit apart.
    QList<Row> rows = {
        text(5.0, 4.0, 12, Bold | Underlined, "MODULO RICOVERO E PREVENTIVO PRESTAZIONI"),
        text(0.5, 5.0, 12, Italic, "Il sottoscritto"),
        box(5.0, 5.0, 12, Regular, "Cliente:"),
        text(0.5, 6.0, 12, Italic, "nato a:"),
        box(4.0, 6.0, 12, Regular, "nato a:"),
        text(9.0, 6.0, 12, Italic, "il:"),
        box(10.0, 6.0, 12, Regular, "il:"),
        text(13.0, 6.0, 12, Italic, "Residente in:"),
        box(17.0, 6.0, 12, Regular, "Residente in:"),
        text(0.5, 7.0, 12, Italic, "Via:"),
        box(4.0, 7.0, 12, Regular, "Via:"),
        text(0.5, 8.0, 12, Italic, "Documento:"),
        box(4.0, 8.0, 12, Regular, "Documento:"),
        text(0.5, 9.0, 12, Italic, "Codice Fiscale:"),
        box(5.0, 9.0, 12, Regular, "Codice Fiscale:"),
        text(10.0, 9.0, 12, Italic, "Tel:"),
        box(11.0, 9.0, 12, Regular, "Tel:"),
        text(15.0, 9.0, 12, Italic, "Cell:"),
        box(17.0, 9.0, 12, Regular, "Cell:"),
        text(0.5, 10.0, 10, Regular,
             "In Riferimento alla sua richiesta di prestazione a favore dell'animale di specie"),
        list(18.0, 10.0, 10, Regular, "Specie:"),
        text(0.5, 11.0, 12, Italic, "Razza:"),
        box(4.0, 11.0, 12, Regular, "Razza:"),
        text(8.0, 11.0, 12, Italic, "Età:"),
        box(9.0, 11.0, 12, Regular, "Età:"),
        text(13.0, 11.0, 12, Italic, "Sesso:"),
        list(15.0, 11.0, 12, Regular, "Sesso:"),
        text(0.5, 12.0, 12, Italic, "Nome:"),
        box(4.0, 12.0, 12, Regular, "Nome:"),
        text(0.5, 13.0, 10, Regular,
             "dichiara di aver concordato con la clinica veterinaria Pratoverde le seguenti "
             "prestazioni"),
        text(0.5, 14.0, 10, Regular,
             "di cui al seguente preventivo, fatte salve le ulteriori che si rendessero "
             "necessarie."),
    };

    // The ruling: two separate boxes side by side, eleven rules across and four down each.
    for (int y = 15; y <= 25; ++y)
        rows << line(0.5, y, 10.0, y) << line(10.5, y, 20.0, y);
    // The first four positions are the edges and columns of the left box, the last four those of
    // the right one; the gap from 10.0 to 10.5 keeps the boxes apart. The ends at 15.0 and 25.0
    // must meet the first and last horizontal rule.
    for (const double x : {0.5, 5.0, 7.5, 10.0, 10.5, 15.0, 17.5, 20.0})
        rows << line(x, 15.0, x, 25.0);

    // The headings use the same offsets as service(), so they stand above their columns. At 15.5
    // they fill the first of the ten spaces between the rules.
    for (const double x : {1.0, 11.0})
        rows << text(x, 15.5, 10, Regular, "Prestazione")
             << text(x + 4.5, 15.5, 10, Regular, "Minimo")
             << text(x + 7.0, 15.5, 10, Regular, "Massimo");

    // Nine spaces remain, from 16.5 to 24.5. The left box uses all nine and the right one the
    // first two, so a new service can go on the right from 18.5 down; a tenth on the left would
    // fall below the ruling. The control names follow no numeric order: "Esame Istologico" takes
    // Text31 and Text33, while Text32 is the maximum of "RX". Each pair has to be copied from the
    // form, minimum first.
    rows << service(1.0, 16.5, "Visita", "Text11", "Text12")
         << service(11.0, 16.5, "Esame Istologico", "Text31", "Text33")
         << service(1.0, 17.5, "RX", "Text30", "Text32")
         << service(11.0, 17.5, "Medicine e Terapie", "Text34", "Text35")
         << service(1.0, 18.5, "Fluido Terapia", "Text13", "Text19")
         << service(1.0, 19.5, "Esami Laboratorio", "Text20", "Text17")
         << service(1.0, 20.5, "Ricovero 24 Ore", "Text18", "Text23")
         << service(1.0, 21.5, "Anestesia", "Text4", "Text24")
         << service(1.0, 22.5, "Chirurgia/Ortopedia", "Text6", "Text25")
         << service(1.0, 23.5, "Ecografia", "Text26", "Text27")
         << service(1.0, 24.5, "Esame citologico", "Text28", "Text29");

    // The printed wording is "Data:" but the box asks for "Data", because the form's label has no
    // colon.
    rows << text(
                0.5, 26.0, 10, Regular,
                "Dichiara altresì di aver preso visione ed accettato le seguenti condizioni per il "
                "ricovero")
         << text(0.5, 27.0, 10, Regular, "o le prestazioni da effettuarsi.")
         << text(0.5, 28.0, 10, Bold, "Data:") << box(2.0, 28.0, 10, Bold, "Data")
         << text(13.0, 28.0, 10, Bold, "DR.:...........................");
    return rows;
}

} // namespace

// In the estimate section the fields go in pairs: the labelled one is the minimum and the one with
// an empty label after it is the maximum, under the headings "Minimo" and "Massimo". As the maxima
// share an empty label, a label could not tell them apart, and the printed table refers to these
// fields by control name. The order on the screen is free of the order on paper: "RX" comes second
// in print and near the end here.
Preventivo::Preventivo()
    : DocumentScreen(QStringLiteral("Preventivo"), QStringLiteral("Preventivo Prestazioni"),
                     {
                         {"Dati Cliente",
                          {{
                              {"Cliente:", "Text2"},
                              {"nato a:", "Text14"},
                              {"il:", "Text3", Kind::Line, Form::Today},
                              {"Residente in:", "Text22"},
                              {"Via:", "Text5"},
                              {"Documento:", "Text1"},
                              {"Codice Fiscale:", "Text15"},
                              {"Tel:", "Text16"},
                              {"Cell:", "Text7"},
                              {"Data", "Text10", Kind::Line, Form::Today},
                          }},
                          2},
                         {"Dati Paziente",
                          {{
                              {"Nome:", "Text8"},
                              {"Età:", "Text21"},
                              {"Sesso:", "Combo1", Kind::Combo, {}, {"Maschio", "Femmina"}},
                              {"Specie:", "Combo3", Kind::Combo, {}, {"Gatto", "Cane", "Altro"}},
                              {"Razza:", "Text9"},
                          }},
                          2},
                         {"Dati di Preventivo",
                          {
                              {
                                  {"Visita:", "Text11"},
                                  {"", "Text12"},
                                  {"Fluido Terapia:", "Text13"},
                                  {"", "Text19"},
                                  {"Esami Laboratorio:", "Text20", Kind::Multi},
                                  {"", "Text17"},
                                  {"Ricovero 24 ore:", "Text18"},
                                  {"", "Text23"},
                                  {"Anastesia:", "Text4"},
                                  {"", "Text24"},
                                  {"Medicine e Terapie:", "Text34"},
                                  {"", "Text35"},
                              },
                              {
                                  {"Chirurgia/Ortopedia:", "Text6"},
                                  {"", "Text25"},
                                  {"Ecografia:", "Text26"},
                                  {"", "Text27"},
                                  {"Esame Citologico:", "Text28"},
                                  {"", "Text29"},
                                  {"RX:", "Text30"},
                                  {"", "Text32"},
                                  {"Esame Istologico:", "Text31"},
                                  {"", "Text33"},
                              },
                          },
                          1,
                          false,
                          {"Minimo", "Massimo"}},
                     },
                     estimateRows())
{
}
