#include "invoicing/CancellaSperS.h"

#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "ui/Messages.h"

#include <QLineEdit>
#include <QPushButton>

CancellaSperS::CancellaSperS()
    : InvoiceByNumber(QStringLiteral("CancellaSperS"),
                      QStringLiteral("Annulla fattura da Numero fattura"), false)
{
    connect(m_form.button(QStringLiteral("Command3"), QStringLiteral("Ricerca Fattura")),
            &QPushButton::clicked, this, &CancellaSperS::lookUp);
    connect(m_form.button(QStringLiteral("Command1"), QStringLiteral("Annulla")),
            &QPushButton::clicked, this, &CancellaSperS::cancel);
    connect(m_form.button(QStringLiteral("Command2"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void CancellaSperS::cancel()
{
    const std::optional<qint64> number = typedNumber(m_number);
    if (!number)
        return;
    // No look-up is needed first, and an invoice already cancelled stays cancelled.
    const Connection db;
    bool failed = false;
    const bool found = Invoices::cancel(db, *number, m_year, &failed);
    if (failed)
        return;
    if (!found) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        focusNumber();
        return;
    }
    Messages::confirmation(QStringLiteral("Annullo Effettuato"));
}
