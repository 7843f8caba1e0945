/*
 * Fills a table with the patients' rows when its button is pressed; the screen opens with the list
 * empty.
 */
#include "patients/ListaP.h"

#include "core/stores/Patients.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Sections.h"

#include <QGroupBox>
#include <QPushButton>

ListaP::ListaP() : Screen(QStringLiteral("ListaP"), QStringLiteral("Lista Pazienti"))
{
    Form::Builder form(this);
    m_patients = new ResultList(QStringLiteral("ListView1"));
    m_patients->setColumns({
        {QStringLiteral("Codice Paziente"), 1900},
        {QStringLiteral("Nome"), 2900},
        {QStringLiteral("Specie"), 2400},
        {QStringLiteral("Razza"), 2400},
        {QStringLiteral("Sesso"), 2400},
        {QStringLiteral("Data Inserimento"), 2400},
        {QStringLiteral("Età"), 2400},
        {QStringLiteral("Peso"), 2400},
        {QStringLiteral("Codice Cliente"), 2400},
        {QStringLiteral("Numero Tatuaggio"), 2400},
        {QStringLiteral("Numero Microchip"), 2400},
    });
    form.add(Sections::listSection(QStringLiteral("Elenco Pazienti"), m_patients));
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Lista Pazienti")),
            &QPushButton::clicked, this, &ListaP::list);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    resize(1000, 600);
}

void ListaP::list()
{
    // Emptying first leaves no old rows on screen when the method returns early.
    m_patients->clear();
    std::unique_ptr<ListRows> rows = Patients::listRows();
    // Without a row source the method ends quietly; the notice below is for a source that yields
    // no rows.
    if (!rows)
        return;
    // The list takes over the row source, so rows is null after this call and must not be used
    // again.
    if (m_patients->showRows(std::move(rows)) == 0)
        Messages::notice(QStringLiteral("Nessuna Paziente trovato"));
}
