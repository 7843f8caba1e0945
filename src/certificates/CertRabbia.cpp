/*
 * Describes the rabies certificate as data for DocumentScreen: a form of named fields, and printed
 * rows that refer back to those fields by label. At printing it adds up to three small rows next
 * to the microchip number, taken from the pet registry. The typed number is stripped of spaces,
 * checked for its form, looked up in the database and turned into rows. A number of the wrong form
 * or without an entry adds nothing, and the certificate keeps its fixed rows only.
 */
#include "certificates/CertRabbia.h"

#include "core/db/Database.h"
#include "core/stores/PetRegistry.h"
#include "ui/Validation.h"

#include <QRegularExpression>

using namespace Layout;
using Form::Kind;

// A box() or list() row names its field by the form's label, so the two texts must agree to the
// character: "Data" has no colon, "Specie:" has one. list() goes with the two combo fields, box()
// with the others. A label changed in the form must be changed in its row too.
CertRabbia::CertRabbia()
    : DocumentScreen(
          QStringLiteral("CertRabbia"), QStringLiteral("Certificato Anti Rabbia"),
          {
              {"Dati Per Certificato Rabbia",
               {{
                   {"Proprietario:", "Text2"},
                   {"Data", "Text10", Kind::Line, Form::Today},
                   {"Indirizzo:", "Text7"},
                   {"Nome:", "Text8"},
                   {"Specie:", "Combo2", Kind::Combo, {}, {"Gatto", "Cane", "Altro"}},
                   {"Razza:", "Text4"},
                   {"Età:", "Text6"},
                   {"Sesso:", "Combo1", Kind::Combo, {}, {"Maschio", "Femmina", "Neutro"}},
                   {"Mantello:", "Text3"},
                   {"Tatuaggio:", "Text9"},
                   {"Microchip:", "Text1", Kind::Multi},
                   {"Vaccino Impiegato:", "Text5"},
                   {"Dottore:", "Text11"},
               }},
               2},
          },
          {
              text(7.0, 4.0, 12, Bold | Underlined, "CERTIFICANTO ANTI RABBIA"),
              text(0.5, 7.0, 12, Italic, "Data"),
              box(4.0, 7.0, 12, Regular, "Data"),
              text(0.5, 8.0, 12, Italic, "Proprietario:"),
              box(4.0, 8.0, 12, Regular, "Proprietario:"),
              text(0.5, 9.0, 12, Italic, "Indirizzo:"),
              box(4.0, 9.0, 12, Regular, "Indirizzo:"),
              text(0.5, 10.0, 12, Italic, "Specie:"),
              list(4.0, 10.0, 12, Regular, "Specie:"),
              text(0.5, 11.0, 12, Italic, "Razza:"),
              box(4.0, 11.0, 12, Regular, "Razza:"),
              text(0.5, 12.0, 12, Italic, "Età:"),
              box(4.0, 12.0, 12, Regular, "Età:"),
              text(0.5, 13.0, 12, Italic, "Sesso:"),
              list(4.0, 13.0, 12, Regular, "Sesso:"),
              text(0.5, 14.0, 12, Italic, "Nome:"),
              box(5.0, 14.0, 12, Regular, "Nome:"),
              text(0.5, 15.0, 12, Italic, "Mantello:"),
              box(4.0, 15.0, 12, Regular, "Mantello:"),
              text(0.5, 16.0, 12, Italic, "Tatuaggio:"),
              box(4.0, 16.0, 12, Regular, "Tatuaggio:"),
              text(0.5, 17.0, 12, Italic, "Microchip:"),
              box(4.0, 17.0, 12, Regular, "Microchip:"),
              text(0.5, 18.0, 12, Bold, "Io sottoscritto/a Dott./Dott.ssa"),
              box(9.0, 18.0, 12, Bold, "Dottore:"),
              text(0.5, 19.0, 12, Bold,
                   "dichiaro di aver visitato in data odierna l'animale sopra descritto e di "
                   "averlo"),
              text(0.5, 20.0, 12, Bold, "riscontrato esente da sintomi riferibili a rabbia"),
              text(0.5, 21.0, 12, Bold,
                   "Ho inoltre praticato le vaccinazioni precontagio per la suddetta patologia"),
              text(0.5, 22.0, 12, Bold,
                   "Rilascio il presente certificato per gli usi consentiti dalla legge."),
              text(0.5, 23.0, 12, Bold | Italic, "Vaccino Impiegato:"),
              box(6.0, 23.0, 12, Bold, "Vaccino Impiegato:"),
              text(14.0, 25.0, 12, Bold, "DR:......................."),
          })
{
}

QList<Layout::Row> CertRabbia::rowsAtPrinting() const
{
    // Only a number of a chip's form is looked for: other text never reaches the database.
    static const QRegularExpression chipForm(QStringLiteral("^\\d{9,15}$"));
    // The field is found by the name the constructor gives to "Microchip:", so the two must change
    // together.
    QString chip = Validation::textOf(findChild<QWidget *>(QStringLiteral("Text1")));
    // Spaces and line breaks go before the check: "380 260 000 123 456" becomes fifteen digits and
    // passes, while two such numbers on two lines join into thirty and give no rows.
    chip.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!chipForm.match(chip).hasMatch())
        return {};
    const Connection db;
    const std::optional<RegistryEntry> entry = PetRegistry::ofMicrochip(db, chip);
    if (!entry)
        return {};
    const QString format = QStringLiteral("dd/MM/yyyy");
    // Only what the entry holds becomes a line, so a missing implant date leaves no gap in print.
    QStringList lines;
    if (entry->chipImplantedOn.isValid())
        lines << QStringLiteral("Impianto microchip: ") + entry->chipImplantedOn.toString(format);
    // Either the state or the registration date is enough for this line.
    if (!entry->state.isEmpty() || entry->registeredOn.isValid()) {
        QString line = QStringLiteral("SINAC: ") + entry->state;
        if (entry->registeredOn.isValid())
            line += QStringLiteral(" il ") + entry->registeredOn.toString(format);
        // With an empty state the parts join as "SINAC: " and " il 05/03/2024"; simplified()
        // reduces the double space to one.
        lines << line.simplified();
    }
    if (!entry->passport.isEmpty())
        lines << QStringLiteral("Passaporto: ") + entry->passport;
    QList<Layout::Row> rows;
    // Lines are 0.4 apart from 16.6, so three of them fall at 16.6, 17.0 and 17.4, around the
    // microchip row at 17.0.
    for (qsizetype k = 0; k < lines.size(); ++k)
        rows << text(11.0, 16.6 + 0.4 * double(k), 8, Regular, lines[k]);
    return rows;
}
