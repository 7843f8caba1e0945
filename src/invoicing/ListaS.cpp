/*
 * Shows the whole invoice register in a list with two totals below it. The constructor lays out
 * the list, the boxes and the buttons; nothing is read until "Lista Fatture" runs list(), which
 * takes rows and sums from one call to Invoices::registerList().
 */
#include "invoicing/ListaS.h"

#include "core/Money.h"
#include "core/stores/Invoices.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ListaS::ListaS() : Screen(QStringLiteral("ListaS"), QStringLiteral("Lista fatture"))
{
    using Form::Kind;
    Form::Builder form(this);
    auto *frame = new QGroupBox(QStringLiteral("Elenco fatture"));
    auto *frameLayout = new QVBoxLayout(frame);
    m_list = new ResultList(QStringLiteral("ListView1"));
    // The rows are passed on just as registerList() returns them, so these columns must stay in
    // the order of its cells.
    m_list->setColumns({
        {QStringLiteral("Numero fattura"), 1500},
        {QStringLiteral("Data Fattura"), 1500},
        {QStringLiteral("Totale Complessivo"), 2000},
        {QStringLiteral("Stato Fattura"), 2000},
        {QStringLiteral("Codice Cliente"), 2000},
        {QStringLiteral("Importo Visita"), 2000},
        {QStringLiteral("Importo Vaccini"), 2000},
        {QStringLiteral("Importo Chirurgia"), 2000},
        {QStringLiteral("Prestazioni mediche"), 2000},
        {QStringLiteral("Esami di laboratorio"), 2000},
        {QStringLiteral("Importo Terapia"), 1500},
        {QStringLiteral("IVA"), 1500},
        {QStringLiteral("ENPAV"), 1500},
    });
    m_list->setMinimumSize(ResultList::twipsToPixels(11000, m_list),
                           ResultList::twipsToPixels(4000, m_list));
    frameLayout->addWidget(m_list);
    form.add(frame);
    form.fields(
        {
            {QStringLiteral("Totale Fatture Attive"), QStringLiteral("Text1"), Kind::ReadOnly},
            {QStringLiteral("Totale Fatture Annullate"), QStringLiteral("Text2"), Kind::ReadOnly},
        },
        2);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Lista Fatture")),
            &QPushButton::clicked, this, &ListaS::list);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    // The boxes are looked up by name, which works only after form.fields() has created them.
    m_issued = control<QLineEdit>(QStringLiteral("Text1"));
    m_cancelled = control<QLineEdit>(QStringLiteral("Text2"));
}

void ListaS::list()
{
    // Emptied before the read, so that after a failed read or an empty register no earlier totals
    // remain.
    m_issued->clear();
    m_cancelled->clear();
    m_list->clear();

    std::optional<Invoices::RegisterList> all = Invoices::registerList();
    if (!all)
        return;
    // Only the rows are moved out; the two sums in the same object are still read below.
    if (m_list->showRows(std::move(all->rows)) == 0) {
        Messages::notice(QStringLiteral("Nessuna Fattura Trovata"));
        return;
    }
    m_issued->setText(Money::text(all->issued));
    m_cancelled->setText(Money::text(all->cancelled));
}
