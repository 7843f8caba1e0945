#include "clients/LeggiAnagrafe.h"

#include "clients/ClientLookup.h"
#include "clients/Sections.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Validation.h"

#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;

LeggiAnagrafe::LeggiAnagrafe()
    : Screen(QStringLiteral("LeggiAnagrafe"), QStringLiteral("Leggi Anagrafe"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Dati Anagrafici"),
                 {
                     {"Cognome\nRagione", "Text1", Kind::Line, {}, {}, true},
                     {"Nome", "Text2", Kind::Line, {}, {}, true},
                     {"Città", "Text3"},
                     {"Provincia", "Text4"},
                     {"CAP", "Text5"},
                     {"Indirizzo", "Text6"},
                     {"Nato a", "Text7"},
                     {"Sesso", "Text9"},
                     {"Tipo Persona", "Text8"},
                     {"Partita IVA", "Text18"},
                     {"Codice Fiscale", "Text19"},
                 },
                 2);
    form.section(QStringLiteral("Recapiti"),
                 {
                     {"Tel. Abit.", "Text10"},
                     {"Tel. Secondario", "Text14"},
                     {"e-mail", "Text13"},
                     {"Cellulare", "Text12"},
                 },
                 2);
    form.section(QStringLiteral("Informazioni Generali"),
                 {
                     {"Registrato da", "Text15"},
                     {"Registrato il", "Text16"},
                     {"Codice Cliente", "Text17"},
                 },
                 2);
    Sections::disable(this, {"Text17"});

    m_patients = new ResultList(QStringLiteral("ListView1"));
    m_patients->setColumns({
        {QStringLiteral("Nome"), 1900},
        {QStringLiteral("Specie"), 1400},
        {QStringLiteral("Razza"), 1400},
        {QStringLiteral("Sesso"), 1400},
        {QStringLiteral("Età"), 1400},
        {QStringLiteral("Peso"), 1400},
    });
    form.add(m_patients);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Dettaglio Soggetto")),
            &QPushButton::clicked, this, &LeggiAnagrafe::search);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_surname = control<QLineEdit>(QStringLiteral("Text1"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text2"));
}

void LeggiAnagrafe::search()
{
    using Validation::Beep;
    m_patients->clear();
    if (!Validation::require({{m_surname, QStringLiteral("Inserire Cognome")},
                              {m_firstName, QStringLiteral("Inserire Nome")}},
                             Beep::No))
        return;

    QString code;
    {
        Query client = ClientLookup::byName(m_db, m_surname->text(), m_firstName->text());
        if (!client.exec())
            return;
        if (!client.next()) {
            Messages::notice(QStringLiteral("Nessun Cliente trovato"));
            return;
        }
        // The surname box keeps what was typed; every other box shows the stored client.
        Sections::showRow(this, client,
                          {
                              {"Text2", "nome"},
                              {"Text3", "citta"},
                              {"Text4", "provincia"},
                              {"Text5", "cap"},
                              {"Text6", "indirizzo"},
                              {"Text7", "nato_a"},
                              {"Text9", "sesso"},
                              {"Text8", "tipo_persona"},
                              {"Text18", "partita_iva"},
                              {"Text19", "codice_fiscale"},
                              {"Text10", "tel_abitazione"},
                              {"Text14", "tel_secondario"},
                              {"Text13", "e_mail"},
                              {"Text12", "tel_cellulare"},
                              {"Text15", "registrato_da"},
                              {"Text16", "registrato_il"},
                              {"Text17", "Codice_cliente"},
                          });
        code = client.text(QStringLiteral("Codice_cliente"));
    }

    Query patients(m_db, QStringLiteral("SELECT * FROM Animali WHERE Codice_cliente = :code "
                                        "ORDER BY Codice_paziente"));
    patients.bind(QStringLiteral(":code"), code);
    if (!patients.exec())
        return;
    const int found = m_patients->fill(patients, [](const Query &row) {
        return QStringList{row.text(QStringLiteral("Nome")),  row.text(QStringLiteral("Specie")),
                           row.text(QStringLiteral("Razza")), row.text(QStringLiteral("Sesso")),
                           row.text(QStringLiteral("Età")),   row.text(QStringLiteral("Peso"))};
    });
    if (found == 0)
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
}
