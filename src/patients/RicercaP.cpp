#include "patients/RicercaP.h"

#include "ui/Messages.h"
#include "ui/Validation.h"

#include <QLineEdit>
#include <QPushButton>

RicercaP::RicercaP()
    : PatientDetail(QStringLiteral("RicercaP"), QStringLiteral("Ricerca Paziente"),
                    {{"Nome", "Text2"}}, Boxes::ShownOnly)
{
    connect(m_form.button(QStringLiteral("Command3"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void RicercaP::search()
{
    if (!Validation::require(m_patientName, QStringLiteral("Inserire Nome"), Validation::Beep::No))
        return;
    Query query(m_db, QStringLiteral("SELECT * FROM Animali WHERE %1 ORDER BY Codice_paziente")
                          .arg(Sql::matches(QStringLiteral("Nome"), QStringLiteral(":nome"))));
    query.bindMatch(QStringLiteral(":nome"), m_patientName->text());
    if (!query.exec())
        return;
    if (listPatients(query) == 0)
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
}
