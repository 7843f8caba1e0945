/*
 * Fetches one invoice by its number, in the year fixed at opening, and spreads it with its client
 * over read-only boxes. lookUp checks the number, fetches the invoice and passes it to
 * showWithClient, which fills the invoice's boxes through showInvoice and then looks up the client
 * by the code the invoice carries. Derived screens can call showWithClient directly with an
 * invoice they already hold. The boxes are tied to the code by object name alone, so the names in
 * invoiceFields and in showInvoice must match.
 */
#include "invoicing/InvoiceByNumber.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/db/Database.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "invoicing/VatRateLabel.h"
#include "ui/Messages.h"

#include <QLineEdit>
#include <QRegularExpression>

using Form::Field;
using Form::Kind;

namespace {

// The order of the list is the order on the screen, not that of the box numbers. The caption "IVA
// 20%" is only a starting text: showInvoice replaces it with the rate of the invoice shown.
QList<Field> invoiceFields(bool withWithholding)
{
    QList<Field> fields = {
        {QStringLiteral("Importo Visita"), QStringLiteral("Text1"), Kind::ReadOnly},
        {QStringLiteral("Importo Vaccini"), QStringLiteral("Text2"), Kind::ReadOnly},
        {QStringLiteral("Importo Chirurgia"), QStringLiteral("Text3"), Kind::ReadOnly},
        {QStringLiteral("Prestazioni Mediche"), QStringLiteral("Text4"), Kind::ReadOnly},
        {QStringLiteral("Esami di Laboratorio"), QStringLiteral("Text13"), Kind::ReadOnly},
        {QStringLiteral("Importo terapia"), QStringLiteral("Text10"), Kind::ReadOnly},
        {QStringLiteral("Data Fattura"), QStringLiteral("Text12"), Kind::ReadOnly},
        {QStringLiteral("Totale Imponibile"), QStringLiteral("Text14"), Kind::ReadOnly},
        {QStringLiteral("IVA 20%"), QStringLiteral("Text6"), Kind::ReadOnly},
        {QStringLiteral("Empav 2%"), QStringLiteral("Text5"), Kind::ReadOnly},
        {QStringLiteral("Codice Cliente"), QStringLiteral("Text9"), Kind::ReadOnly},
        {QStringLiteral("Tipo Pagamento"), QStringLiteral("Text8"), Kind::ReadOnly},
        {QStringLiteral("Stato fattura"), QStringLiteral("Text15"), Kind::ReadOnly},
    };
    // The two optional boxes are appended before the grand total, so that the total stays last in
    // both forms.
    if (withWithholding) {
        fields.append(
            {QStringLiteral("Ritenuta d'acconto"), QStringLiteral("Text16"), Kind::ReadOnly});
        fields.append({QStringLiteral("Totale"), QStringLiteral("Text17"), Kind::ReadOnly});
    }
    fields.append(
        {QStringLiteral("Totale Complessivo --->"), QStringLiteral("Text11"), Kind::ReadOnly});
    return fields;
}

} // namespace

// The form builder is a member, not a local variable, so that derived screens can go on adding to
// the same form.
InvoiceByNumber::InvoiceByNumber(const QString &name, const QString &title, bool withWithholding)
    : Screen(name, title), m_form(this), m_year(Clock::currentYear()),
      m_withWithholding(withWithholding)
{
    m_form.section(QStringLiteral("Numero Fattura"),
                   {{QStringLiteral("Numero Fattura"), QStringLiteral("Text7")}});
    m_form.section(
        QStringLiteral("Dati Cliente"),
        {
            {QStringLiteral("Cognome Cliente"), QStringLiteral("Text18"), Kind::ReadOnly},
            {QStringLiteral("Nome Cliente"), QStringLiteral("Text19"), Kind::ReadOnly},
            {QStringLiteral("Codice Cliente"), QStringLiteral("Text20"), Kind::ReadOnly},
        },
        3);
    m_form.section(QStringLiteral("Dati fattura"), invoiceFields(withWithholding), 2);
    // The box exists only after the sections above have been built.
    m_number = control<QLineEdit>(QStringLiteral("Text7"));
}

std::optional<qint64> InvoiceByNumber::typedNumber(QLineEdit *box)
{
    // The pattern admits digits with an optional sign, so "12/2024" and "12,5" are refused while
    // "+12" reads as 12. A negative number passes too, and it is left to the search to find
    // nothing for it.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = box->text().trimmed();
    bool ok = false;
    // The flag stays false both when the pattern fails, as no conversion is tried, and when the
    // digits overflow 64 bits, so a number of thirty digits gets the same message as a word.
    const qint64 number = whole.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    if (ok)
        return number;
    Messages::error(text.isEmpty() ? QStringLiteral("Inserire il Numero Fattura")
                                   : QStringLiteral("Numero Fattura non valido: "
                                                    "scrivere un numero intero, per esempio 12"));
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return std::nullopt;
}

void InvoiceByNumber::focusNumber()
{
    m_number->setFocus(Qt::OtherFocusReason);
}

void InvoiceByNumber::lookUp()
{
    const std::optional<qint64> number = typedNumber(m_number);
    if (!number)
        return;
    const Connection db;
    bool failed = false;
    const std::optional<Invoice> invoice = Invoices::fetch(db, *number, m_year, &failed);
    // A failure and a missing invoice both give an empty result; only the second is reported here
    // as not found.
    if (failed)
        return;
    if (!invoice) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        focusNumber();
        return;
    }
    // The same connection serves the search for the client, and a missing client is reported
    // because the user asked for this invoice.
    showWithClient(db, *invoice, true);
}

void InvoiceByNumber::showWithClient(const Connection &db, const Invoice &invoice,
                                     bool reportMissingClient)
{
    showInvoice(invoice);

    // The client's boxes never show another invoice's client beside this invoice.
    const auto setClient = [this](const QString &surname, const QString &firstName,
                                  const QString &code) {
        control<QLineEdit>(QStringLiteral("Text18"))->setText(surname);
        control<QLineEdit>(QStringLiteral("Text19"))->setText(firstName);
        control<QLineEdit>(QStringLiteral("Text20"))->setText(code);
    };
    bool clientFailed = false;
    const std::optional<Client> client = Clients::byCode(db, invoice.clientCode, &clientFailed);
    if (clientFailed)
        return;
    if (client) {
        // The code comes from the client's record here, while the invoice's own copy of it is
        // shown among the invoice's boxes.
        setClient(client->surname, client->firstName, QString::number(client->code));
        return;
    }
    // The boxes are emptied before the test below, so a missing client clears them even when no
    // notice is wanted.
    setClient(QString(), QString(), QString());
    if (!reportMissingClient)
        return;
    Messages::notice(QStringLiteral("Nessuna Soggetto Trovato"));
    focusNumber();
}

void InvoiceByNumber::showInvoice(const Invoice &invoice)
{
    // Boxes are found by name at each call, so a wrong name shows up only when the screen runs,
    // not when it is built.
    const auto show = [this](const char *box, const QString &text) {
        control<QLineEdit>(QString::fromLatin1(box))->setText(text);
    };
    show("Text1", Money::text(invoice.visit));
    show("Text2", Money::text(invoice.vaccines));
    show("Text3", Money::text(invoice.surgery));
    show("Text4", Money::text(invoice.medical));
    show("Text13", Money::text(invoice.laboratory));
    show("Text10", Money::text(invoice.therapy));
    show("Text12", invoice.date);
    show("Text14", Money::text(invoice.taxable));
    show("Text6", Money::text(invoice.vat));
    // The caption follows the rate stored with the invoice, not today's, so an old invoice keeps
    // the rate it was calculated with.
    VatRateLabel::show(this, QStringLiteral("Text6"), invoice.vatRate);
    show("Text5", Money::text(invoice.enpav));
    show("Text9", invoice.clientCode);
    show("Text8", invoice.paymentType);
    show("Text15", invoice.state);
    // These two boxes are built only with the same flag, so they must not be looked up without it.
    if (m_withWithholding) {
        // A private person's invoice has neither: they read 0.
        show("Text16", Money::text(invoice.withholding.value_or(0.0)));
        show("Text17", Money::text(invoice.invoiceTotal.value_or(0.0)));
    }
    show("Text11", Money::text(invoice.total));
}
