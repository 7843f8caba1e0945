/*
 * Adds a search and a close button to the form of InvoiceByNumber; the search itself is the
 * inherited lookUp(), so this class keeps no state.
 */
#include "invoicing/RicercaSperS.h"

#include <QPushButton>

RicercaSperS::RicercaSperS()
    : InvoiceByNumber(QStringLiteral("RicercaSperS"),
                      QStringLiteral("Ricerca Fattura Da Numero fattura"), true)
{
    connect(m_form.button(QStringLiteral("Command3"), QStringLiteral("Ricerca Fattura")),
            &QPushButton::clicked, this, &RicercaSperS::lookUp);
    connect(m_form.button(QStringLiteral("Command2"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}
