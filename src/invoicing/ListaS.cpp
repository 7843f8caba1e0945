#include "invoicing/ListaS.h"

#include "data/Form.h"
#include "data/Messages.h"
#include "data/Money.h"
#include "data/ResultList.h"
#include "invoicing/Invoices.h"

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
    m_issued = control<QLineEdit>(QStringLiteral("Text1"));
    m_cancelled = control<QLineEdit>(QStringLiteral("Text2"));
}

void ListaS::list()
{
    m_issued->clear();
    m_cancelled->clear();
    m_list->clear();

    Query query(m_db,
                QStringLiteral("SELECT %1 FROM Fatture ORDER BY rowid").arg(Invoices::columns()));
    if (!query.exec())
        return;
    double issued = 0;
    double cancelled = 0;
    const int found = m_list->fill(query, [&](const Query &row) {
        const Invoice invoice = Invoices::fromRow(row);
        // A row in any other state is listed but counted in neither sum.
        if (invoice.state == Invoices::Issued)
            issued += invoice.total.value_or(0.0);
        else if (invoice.state == Invoices::Cancelled)
            cancelled += invoice.total.value_or(0.0);
        return QStringList{
            QString::number(invoice.number),
            invoice.date,
            Money::text(invoice.total),
            invoice.state,
            invoice.clientCode,
            Money::text(invoice.visit),
            Money::text(invoice.vaccines),
            Money::text(invoice.surgery),
            Money::text(invoice.medical),
            Money::text(invoice.laboratory),
            Money::text(invoice.therapy),
            Money::text(invoice.vat),
            Money::text(invoice.enpav),
        };
    });
    if (found == 0) {
        Messages::notice(QStringLiteral("Nessuna Fattura Trovata"));
        return;
    }
    m_issued->setText(Money::text(issued));
    m_cancelled->setText(Money::text(cancelled));
}
