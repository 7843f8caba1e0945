#pragma once

#include "ui/Form.h"
#include "ui/Screen.h"

#include <optional>

class Connection;
class QLineEdit;
struct Invoice;

// The shape shared by the screens that reach one invoice of the current year by its number:
// the number box, the client's boxes, the invoice's boxes and the look-up that fills them.
class InvoiceByNumber : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceByNumber)

public:
    // With `withWithholding` the invoice's boxes include the withholding and the invoice total,
    // shown as 0 when the invoice has none.
    InvoiceByNumber(const QString &name, const QString &title, bool withWithholding);

    // The typed number, or nothing after an "ERRORE" box when it is empty or not a whole number.
    static std::optional<qint64> typedNumber(QLineEdit *box);

protected:
    // Finds the invoice of the reference year with the typed number and shows it and its client.
    void lookUp();
    void focusNumber();
    // Shows the invoice and its client; a client missing from the register is reported when
    // asked for.
    void showWithClient(const Connection &db, const Invoice &invoice, bool reportMissingClient);

    Form::Builder m_form;
    // The calendar year when the screen opened: the year of the numbering it reaches.
    const int m_year;
    QLineEdit *m_number;

private:
    void showInvoice(const Invoice &invoice);
    bool m_withWithholding;
};
