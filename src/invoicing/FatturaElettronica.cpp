/*
 * Finds one invoice by number and year, shows it with its client in read-only boxes, and has
 * ElectronicInvoice write the file for it. A search first empties the boxes and m_found, then
 * fills both from a single result. Generation needs m_found, and takes the number and year from
 * there rather than from the boxes, so text edited after the search does not change which invoice
 * is written. The two recipient boxes work the other way: they are read at the moment of
 * generating and stored for the client before the file is made.
 */
#include "invoicing/FatturaElettronica.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/Surname.h"
#include "core/tax/ElectronicInvoice.h"
#include "invoicing/InvoiceByNumber.h"
#include "ui/Form.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Form::Kind;

namespace {

// The read-only boxes that a search fills. The names are those given to the form in the
// constructor, and a read-only box added there has to be listed here too, or it keeps the text of
// the previous invoice.
const char *const ShownBoxes[] = {"Text3", "Text4", "Text5",  "Text6", "Text7",
                                  "Text8", "Text9", "Text10", "Text11"};

} // namespace

FatturaElettronica::FatturaElettronica()
    : Screen(QStringLiteral("FatturaElettronica"), QStringLiteral("Fattura Elettronica"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Fattura"),
                 {
                     {"Numero Fattura", "Text1", Kind::Line, {}, {}, true},
                     {"Anno", "Text2", Kind::Line, QString::number(Clock::currentYear()), {}, true},
                 },
                 2);
    form.section(QStringLiteral("Dati fattura"),
                 {
                     {"Data Fattura", "Text3", Kind::ReadOnly},
                     {"Totale Complessivo", "Text4", Kind::ReadOnly},
                     {"Aliquota IVA", "Text5", Kind::ReadOnly},
                     {"Stato fattura", "Text6", Kind::ReadOnly},
                 },
                 2);
    form.section(QStringLiteral("Cliente"),
                 {
                     {"Cognome", "Text7", Kind::ReadOnly},
                     {"Nome", "Text8", Kind::ReadOnly},
                     {"Codice Cliente", "Text9", Kind::ReadOnly},
                     {"Partita IVA", "Text10", Kind::ReadOnly},
                     {"Codice Fiscale", "Text11", Kind::ReadOnly},
                     {"Codice Destinatario", "Text12"},
                     {"PEC", "Text13"},
                 },
                 2);
    auto *note = new QLabel(
        QStringLiteral("Il programma scrive e controlla il file, ma non lo firma e non lo invia: "
                       "caricarlo sul portale Fatture e Corrispettivi dell'Agenzia delle Entrate "
                       "o consegnarlo al proprio intermediario. Senza Codice Destinatario né PEC "
                       "il file porta 0000000 e la fattura si trova nell'area riservata del "
                       "cliente."),
        this);
    note->setWordWrap(true);
    form.add(note);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Cerca")), &QPushButton::clicked,
            this, &FatturaElettronica::lookUp);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Genera"), Form::Role::Save),
            &QPushButton::clicked, this, &FatturaElettronica::generate);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
}

QLineEdit *FatturaElettronica::box(const char *name) const
{
    // Callers use the result at once without testing it, so the name has to be that of a line edit
    // built in the constructor.
    return control<QLineEdit>(QString::fromLatin1(name));
}

void FatturaElettronica::clearShown()
{
    // Forgotten before anything is checked, so that a search ending early leaves generate() with
    // no invoice instead of the previous one.
    m_found.reset();
    for (const char *name : ShownBoxes)
        box(name)->clear();
    box("Text12")->clear();
    box("Text13")->clear();
}

void FatturaElettronica::lookUp()
{
    clearShown();
    // typedNumber() has already shown its own error box when it returns nothing, so this exit is
    // silent.
    const std::optional<qint64> number = InvoiceByNumber::typedNumber(box("Text1"));
    if (!number)
        return;
    bool isYear = false;
    const int year = box("Text2")->text().trimmed().toInt(&isYear);
    // An empty or non-numeric box fails isYear; a short year such as 26 converts well and is
    // stopped by the range.
    if (!isYear || year < 1900 || year > 9999) {
        Messages::error(QStringLiteral("Anno non valido: scrivere l'anno della numerazione, per "
                                       "esempio %1")
                            .arg(Clock::currentYear()));
        box("Text2")->setFocus(Qt::OtherFocusReason);
        box("Text2")->selectAll();
        return;
    }
    const Connection db;
    bool failed = false;
    const std::optional<ElectronicInvoice::Subject> subject =
        ElectronicInvoice::find(db, *number, year, &failed);
    // A search that could not be carried out ends here, so the notice below is kept for one that
    // ran and found nothing.
    if (failed)
        return;
    if (!subject) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        box("Text1")->setFocus(Qt::OtherFocusReason);
        return;
    }
    const Invoice &invoice = subject->invoice;
    box("Text3")->setText(invoice.date);
    box("Text4")->setText(Money::text(invoice.total));
    // Only %1 is replaced and the last percent sign stays, so a rate of 22 shows as "22%".
    box("Text5")->setText(QStringLiteral("%1%").arg(invoice.vatRate));
    box("Text6")->setText(invoice.state);
    // Set before the client is looked at, so an invoice without a registered client can still go
    // on to generate(). The code 0 tells that method there is no client to store a recipient for.
    m_found = Found{*number, year, 0};
    if (!subject->client) {
        Messages::notice(QStringLiteral("Nessuna Soggetto Trovato"));
        return;
    }
    const Client &client = *subject->client;
    m_found->clientCode = client.code;
    box("Text7")->setText(Surname::fromStorage(client.surname));
    box("Text8")->setText(client.firstName);
    box("Text9")->setText(QString::number(client.code));
    box("Text10")->setText(client.vatNumber);
    box("Text11")->setText(client.taxCode);
    box("Text12")->setText(subject->recipient.code);
    box("Text13")->setText(subject->recipient.pec);
}

void FatturaElettronica::generate()
{
    if (!m_found) {
        Messages::error(QStringLiteral("Cercare prima la fattura con il pulsante Cerca"));
        box("Text1")->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Read from the boxes as they are now, so what was typed after the search is what gets checked
    // and stored.
    const ElectronicInvoice::Recipient recipient{box("Text12")->text(), box("Text13")->text()};
    const QString problem = ElectronicInvoice::recipientProblem(recipient);
    if (!problem.isEmpty()) {
        Messages::error(problem);
        // The box to correct is chosen by how the message begins: "Codice" leads to Text12, other
        // wording to Text13. Rewording the messages of recipientProblem() can therefore move the
        // focus.
        QLineEdit *field =
            problem.startsWith(QLatin1String("Codice")) ? box("Text12") : box("Text13");
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        Messages::beep();
        return;
    }
    // ElectronicInvoice::generate() is handed only the number and year, not the recipient, so the
    // recipient has to be stored first. If storing fails, no file is written.
    if (m_found->clientCode != 0) {
        const Connection db;
        if (!ElectronicInvoice::keepRecipient(db, m_found->clientCode, recipient))
            return;
    }
    const ElectronicInvoice::Outcome outcome =
        ElectronicInvoice::generate(m_found->number, m_found->year);
    // An empty path means no file. The message opens the first dash itself and the join adds the
    // others, so two problems appear as two dashed lines.
    if (outcome.path.isEmpty()) {
        Messages::error(QStringLiteral("Fattura elettronica non generata:\n\n- ") +
                        outcome.problems.join(QStringLiteral("\n- ")));
        return;
    }
    Messages::notice(QStringLiteral("Fattura elettronica scritta nel file\n%1\n\nFirma e invio "
                                    "non sono fatti dal programma: caricare il file sul portale "
                                    "Fatture e Corrispettivi o consegnarlo all'intermediario.")
                         .arg(outcome.path));
}
