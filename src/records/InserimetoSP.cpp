#include "records/InserimetoSP.h"

#include "ui/Form.h"
#include "ui/Messages.h"
#include "core/Surname.h"
#include "ui/Validation.h"
#include "records/BoldHeading.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using Form::Field;
using Form::Kind;
using Validation::Beep;

namespace {

// Each column of a card and the box it is written from.
struct CardColumn
{
    const char *column;
    const char *box;
};

constexpr CardColumn cardColumns[] = {
    {"Codice_cliente", "Text3"},
    {"NomePaziente", "Text4"},
    {"codice_paziente", "Text5"},
    {"nome_medico", "Text22"},
    {"data", "Text23"},
    {"Anamnesi_recente", "Text6"},
    {"Anamnesi_remota", "Text7"},
    {"temperatura", "Text8"},
    {"mucose", "Text9"},
    {"linfonodi", "Text10"},
    {"respiro", "Text11"},
    {"polso", "Text12"},
    {"Auscultazione", "Text13"},
    {"cute", "Text14"},
    {"Stato_di_idratazione", "Text15"},
    {"Muscolo_scheletrico", "Text16"},
    {"App_urogenitale", "Text17"},
    {"Palpazione_addome", "Text18"},
    {"Stato_del_sensorio", "Text19"},
    {"Piano_diagnostico", "Text20"},
    {"Terapia", "Text21"},
};

} // namespace

InserimetoSP::InserimetoSP()
    : Screen(QStringLiteral("InserimetoSP"), QStringLiteral("SchedaPaziente"))
{
    // A fixed border without minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Form::Builder form(this);
    form.fields(
        {
            {"Nome medico:", "Text22"},
            {"Nome Paziente", "Text4", Kind::Line, {}, {}, true},
            {"Data scheda", "Text23", Kind::Line, Form::Today},
            {"Codice Paziente", "Text5", Kind::ReadOnly},
            {"Cognome Cliente", "Text1", Kind::Line, {}, {}, true},
            {"Nome Cliente", "Text2", Kind::Line, {}, {}, true},
            {"Codice Cliente", "Text3", Kind::ReadOnly},
        },
        2);

    auto *searchRow = new QWidget;
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchButton = new QPushButton(QStringLiteral("Ricerca Paziente e Cliente"));
    searchButton->setObjectName(QStringLiteral("Command4"));
    searchButton->setAutoDefault(false);
    searchLayout->addWidget(searchButton);
    searchLayout->addStretch();
    form.add(searchRow);

    form.add(boldHeading(QStringLiteral("Scheda Paziente")));
    form.fields(
        {
            {"Anamnesi Recente:", "Text6"},
            {"Anamnesi Remota:", "Text7"},
            {"Temperatura:", "Text8", Kind::Line, "0"},
            {"Mucose:", "Text9"},
            {"Linfonodi:", "Text10"},
            {"Respiro:", "Text11"},
            {"Polso:", "Text12", Kind::Line, "0"},
            {"Auscultazione:", "Text13", Kind::Line, "0"},
            {"Cute:", "Text14"},
            {"Stato di idratazione:", "Text15"},
            {"App. Muscolo scheletrico", "Text16"},
            {"Apparato urogenitale:", "Text17"},
            {"Palpazione addome:", "Text18"},
            {"Stato del sensorio:", "Text19"},
            {"Piano diagnostico:", "Text20"},
            {"Terapia:", "Text21"},
        },
        2);

    connect(searchButton, &QPushButton::clicked, this, &InserimetoSP::search);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &InserimetoSP::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    form.layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_patientName = control<QLineEdit>(QStringLiteral("Text4"));
    m_patientCode = control<QLineEdit>(QStringLiteral("Text5"));
    m_surname = control<QLineEdit>(QStringLiteral("Text1"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text2"));
    m_clientCode = control<QLineEdit>(QStringLiteral("Text3"));
}

QString InserimetoSP::text(const char *name) const
{
    return control<QLineEdit>(QString::fromLatin1(name))->text();
}

void InserimetoSP::search()
{
    if (!Validation::require({{m_patientName, QStringLiteral("Inserire Nome Paziente")},
                              {m_surname, QStringLiteral("Inserire Cognome Cliente")},
                              {m_firstName, QStringLiteral("Inserire Nome Cliente")}},
                             Beep::Yes))
        return;

    // The box shows the stored form of the surname while it is searched.
    m_surname->setText(Surname::toStorage(m_surname->text()));
    // A failed client search still looks for the patient, with the code the box already holds.
    if (findClient())
        findPatient();
    m_surname->setText(Surname::fromStorage(m_surname->text()));
}

// Returns false only when the database failed; a client not found is reported and the search
// goes on.
bool InserimetoSP::findClient()
{
    Query clients(m_db,
                  QStringLiteral("SELECT Codice_cliente, nome FROM Anagrafica WHERE %1 AND %2 "
                                 "ORDER BY Codice_cliente LIMIT 1")
                      .arg(Sql::matches(QStringLiteral("cognome"), QStringLiteral(":surname")),
                           Sql::matches(QStringLiteral("nome"), QStringLiteral(":name"))));
    clients.bindMatch(QStringLiteral(":surname"), m_surname->text())
        .bindMatch(QStringLiteral(":name"), m_firstName->text());
    if (!clients.exec())
        return false;
    if (!clients.next()) {
        Messages::notice(QStringLiteral("Nessun Cliente trovato"));
        Messages::beep();
        return true;
    }
    m_clientCode->setText(clients.text(QStringLiteral("Codice_cliente")));
    m_firstName->setText(clients.text(QStringLiteral("nome")));
    return true;
}

void InserimetoSP::findPatient()
{
    const QString clientCode = m_clientCode->text();
    bool found = false;
    if (!Validation::isBlank(clientCode)) {
        Query patients(m_db,
                       QStringLiteral("SELECT Codice_paziente FROM Animali WHERE %1 AND "
                                      "Codice_cliente = :client ORDER BY Codice_paziente "
                                      "LIMIT 1")
                           .arg(Sql::matches(QStringLiteral("Nome"), QStringLiteral(":name"))));
        patients.bindMatch(QStringLiteral(":name"), m_patientName->text())
            .bind(QStringLiteral(":client"), clientCode);
        if (!patients.exec())
            return;
        if (patients.next()) {
            m_patientCode->setText(patients.text(QStringLiteral("Codice_paziente")));
            found = true;
        }
    }
    if (!found) {
        Messages::notice(QStringLiteral("Nessun Paziente trovato per il cliente inserito"));
        Messages::beep();
    }
}

void InserimetoSP::save()
{
    if (!Validation::require({{m_patientName, QStringLiteral("Inserire Paziente")},
                              {m_surname, QStringLiteral("Inserire Cliente")}},
                             Beep::Yes))
        return;
    // The code boxes cannot take the focus: the user runs the search instead.
    if (Validation::isBlank(m_clientCode->text())) {
        Messages::error(QStringLiteral("Ricercare il Cliente"));
        Messages::beep();
        return;
    }
    if (Validation::isBlank(m_patientCode->text())) {
        Messages::error(QStringLiteral("Ricercare il Paziente"));
        return;
    }

    Sql::Values values;
    for (const CardColumn &card : cardColumns)
        values.append({QString::fromLatin1(card.column), text(card.box)});
    // One statement: the card is stored whole or not at all.
    const Connection fresh;
    if (Sql::insert(fresh, QStringLiteral("SchedaPaziente"), values) < 0)
        return;
    m_surname->setText(Surname::fromStorage(m_surname->text()));
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}
