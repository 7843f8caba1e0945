#include "patients/ModificaP.h"

#include "ui/Messages.h"
#include "core/Surname.h"
#include "patients/PatientOwner.h"

#include <QLineEdit>
#include <QPushButton>

using Form::Kind;

ModificaP::ModificaP()
    : PatientDetail(QStringLiteral("ModificaP"), QStringLiteral("Modifica Paziente"),
                    {
                        {"Nome Paziente", "Text2", Kind::Line, {}, {}, true},
                        {"Cognome Cliente", "Text15", Kind::Line, {}, {}, true},
                        {"Nome Cliente", "Text16", Kind::Line, {}, {}, true},
                    },
                    Boxes::Editable)
{
    connect(m_form.button(QStringLiteral("Command4"), QStringLiteral("Modifica")),
            &QPushButton::clicked, this, &ModificaP::modify);
    connect(m_form.button(QStringLiteral("Command3"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void ModificaP::search()
{
    auto *ownerSurname = control<QLineEdit>(QStringLiteral("Text15"));
    auto *ownerName = control<QLineEdit>(QStringLiteral("Text16"));
    const QString ownerCode = PatientOwner::find(m_db, m_patientName, ownerSurname, ownerName);
    if (ownerCode.isEmpty())
        return;
    Query patients(m_db, QStringLiteral("SELECT * FROM Animali WHERE Codice_cliente = :owner "
                                        "AND %1 ORDER BY Codice_paziente")
                             .arg(Sql::matches(QStringLiteral("Nome"), QStringLiteral(":nome"))));
    patients.bind(QStringLiteral(":owner"), ownerCode);
    patients.bindMatch(QStringLiteral(":nome"), m_patientName->text());
    if (!patients.exec())
        return;
    if (listPatients(patients, ownerCode) == 0) {
        Messages::notice(QStringLiteral("Nessun Paziente trovato"));
        Messages::beep();
        return;
    }
    // Owner surnames are shown with apostrophes, never in their storage form.
    ownerSurname->setText(Surname::fromStorage(ownerSurname->text()));
    auto *detailSurname = control<QLineEdit>(QStringLiteral("Text11"));
    detailSurname->setText(Surname::fromStorage(detailSurname->text()));
}

void ModificaP::modify()
{
    if (!m_shownPatient) {
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
        return;
    }
    const auto text = [this](const char *name) {
        return control<QLineEdit>(QString::fromLatin1(name))->text();
    };
    Query update(m_db, QStringLiteral("UPDATE Animali SET Nome = :nome, Specie = :specie, "
                                      "Razza = :razza, Sesso = :sesso, \"Età\" = :eta, "
                                      "Peso = :peso, Numero_tatuaggio = :tatuaggio, "
                                      "Numero_microchip = :microchip, "
                                      "Data_inserimento = :data WHERE Codice_paziente = :code"));
    update.bind(QStringLiteral(":nome"), text("Text1"))
        .bind(QStringLiteral(":specie"), text("Text6"))
        .bind(QStringLiteral(":razza"), text("Text3"))
        .bind(QStringLiteral(":sesso"), text("Text7"))
        .bind(QStringLiteral(":eta"), text("Text5"))
        .bind(QStringLiteral(":peso"), text("Text4"))
        .bind(QStringLiteral(":tatuaggio"), text("Text8"))
        .bind(QStringLiteral(":microchip"), text("Text9"))
        .bind(QStringLiteral(":data"), text("Text13"))
        .bind(QStringLiteral(":code"), *m_shownPatient);
    if (!update.exec())
        return;
    if (update.numRowsAffected() == 0) {
        Messages::notice(QStringLiteral("Nessun Paziente Dato trovato"));
        return;
    }
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
}
