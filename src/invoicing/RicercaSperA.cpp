/*
 * Finds a client by surname and first name, lists that client's invoices and shows the amounts of
 * the one picked. The constructor lays out the form and wires the buttons; search() fills the
 * list, and detail() takes the number and year from the selected row and fetches the whole invoice
 * afresh. The list is the link between the two, so detail() needs a row selected in it. Boxes are
 * reached by object name, so the names given in the constructor must match those used later.
 */
#include "invoicing/RicercaSperA.h"

#include "core/Money.h"
#include "core/Surname.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "invoicing/VatRateLabel.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Validation.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Form::Kind;

RicercaSperA::RicercaSperA()
    : Screen(QStringLiteral("RicercaSperA"), QStringLiteral("Ricerca Fattura per cliente"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Dati Anagrafici Cliente per Fattura"),
                 {
                     {QStringLiteral("Cognome"), QStringLiteral("Text7"), Kind::Line, {}, {}, true},
                     {QStringLiteral("Nome"), QStringLiteral("Text8"), Kind::Line, {}, {}, true},
                     {QStringLiteral("Codice Cliente"), QStringLiteral("Text9"), Kind::ReadOnly},
                 },
                 3);

    auto *invoices = new QGroupBox(QStringLiteral("Elenco fatture"));
    auto *invoicesLayout = new QVBoxLayout(invoices);
    m_list = new ResultList(QStringLiteral("ListView1"));
    // The headings follow the first three values of the Column enum; the rows carry one value
    // more, the year at position 3, which has no heading and which detail() reads.
    m_list->setColumns({
        {QStringLiteral("Numero fattura"), 2900},
        {QStringLiteral("Data Fattura"), 2400},
        {QStringLiteral("Totale Complessivo"), 2400},
    });
    // 2000 twips are 100 points, a twip being a twentieth of a point: about 133 pixels at 96 dpi.
    m_list->setMinimumHeight(ResultList::twipsToPixels(2000, m_list));
    invoicesLayout->addWidget(m_list);
    form.add(invoices);
    form.fields(
        {
            {QStringLiteral("Importo Visita"), QStringLiteral("Text1"), Kind::ReadOnly},
            {QStringLiteral("Importo Vaccini"), QStringLiteral("Text2"), Kind::ReadOnly},
            {QStringLiteral("Importo Chirurgia"), QStringLiteral("Text3"), Kind::ReadOnly},
            {QStringLiteral("Prestazioni Mediche"), QStringLiteral("Text4"), Kind::ReadOnly},
            {QStringLiteral("Esami di Laboratorio"), QStringLiteral("Text13"), Kind::ReadOnly},
            {QStringLiteral("Importo terapia"), QStringLiteral("Text10"), Kind::ReadOnly},
            {QStringLiteral("Totale Imponibile"), QStringLiteral("Text14"), Kind::ReadOnly},
            {QStringLiteral("IVA 20%"), QStringLiteral("Text6"), Kind::ReadOnly},
            {QStringLiteral("Empav 2%"), QStringLiteral("Text5"), Kind::ReadOnly},
            {QStringLiteral("Tipo Pagamento"), QStringLiteral("Text12"), Kind::ReadOnly},
            {QStringLiteral("Stato fattura"), QStringLiteral("Text15"), Kind::ReadOnly},
            {QStringLiteral("Ritenuta d'acconto"), QStringLiteral("Text16"), Kind::ReadOnly},
            {QStringLiteral("Totale"), QStringLiteral("Text17"), Kind::ReadOnly},
            {QStringLiteral("Totale Complessivo --->"), QStringLiteral("Text11"), Kind::ReadOnly},
        },
        2);

    connect(form.button(QStringLiteral("Command3"),
                        QStringLiteral("Ricerca Soggetto e VisualizzareFattura")),
            &QPushButton::clicked, this, &RicercaSperA::search);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Dettaglio")),
            &QPushButton::clicked, this, &RicercaSperA::detail);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    // These lookups come after the section is built, since the boxes exist only from then on.
    m_surname = control<QLineEdit>(QStringLiteral("Text7"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text8"));
    m_code = control<QLineEdit>(QStringLiteral("Text9"));
}

void RicercaSperA::search()
{
    using Validation::Beep;
    // Emptied before any check, so that a search that stops early leaves no row of the previous
    // client for detail() to open.
    m_list->clear();
    if (!Validation::require({{m_surname, QStringLiteral("Inserire Cognome Cliente")},
                              {m_firstName, QStringLiteral("Inserire Nome Cliente")}},
                             Beep::Yes))
        return;

    // An empty result alone does not tell a failed read from an unknown name; the flag does, and
    // only the unknown name gets the notice below.
    bool failed = false;
    const std::optional<Client> client =
        Clients::byName(m_db, m_surname->text(), m_firstName->text(), &failed);
    if (failed)
        return;
    if (!client) {
        Messages::notice(QStringLiteral("Nessun Soggetto trovato"));
        m_surname->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString code = QString::number(client->code);
    // The boxes take the stored name in place of what was typed; the surname goes through
    // Surname::fromStorage first, the first name is shown as it is.
    m_code->setText(code);
    m_surname->setText(Surname::fromStorage(client->surname));
    m_firstName->setText(client->firstName);

    // Number, date, total, and the year the list keeps unseen (YearColumn).
    std::unique_ptr<ListRows> invoices = Invoices::ofClientRows(code);
    // A null pointer ends the search without a notice here; a client with no invoices gives rows
    // of size 0 instead.
    if (!invoices)
        return;
    if (invoices->size() == 0) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        return;
    }
    // Ownership of the rows passes to the list, so their size has to be read before this call.
    m_list->showRows(std::move(invoices));
}

void RicercaSperA::detail()
{
    // A negative row means that nothing is selected, whether the list is empty or no line was
    // picked.
    if (m_list->selectedRow() < 0) {
        Messages::notice(QStringLiteral("Lista Fatture non valorizzata"));
        m_surname->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The key is parsed back from the row's texts. The number alone is not enough: number 12 can
    // exist in 2023 and again in 2024, and the year picks one of them.
    const qint64 number = m_list->selectedText(NumberColumn).toLongLong();
    const int year = m_list->selectedText(YearColumn).toInt();
    const Connection db;
    bool failed = false;
    const std::optional<Invoice> invoice = Invoices::fetch(db, number, year, &failed);
    if (failed)
        return;
    if (!invoice) {
        // The invoice has gone or changed its number since the search.
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        m_surname->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto show = [this](const char *box, const QString &text) {
        control<QLineEdit>(QString::fromLatin1(box))->setText(text);
    };
    show("Text1", Money::text(invoice->visit));
    show("Text2", Money::text(invoice->vaccines));
    show("Text3", Money::text(invoice->surgery));
    show("Text4", Money::text(invoice->medical));
    show("Text13", Money::text(invoice->laboratory));
    show("Text10", Money::text(invoice->therapy));
    show("Text14", Money::text(invoice->taxable));
    show("Text6", Money::text(invoice->vat));
    // The label of Text6 starts as "IVA 20%"; the invoice's own rate is handed over here because
    // it may be another.
    VatRateLabel::show(this, QStringLiteral("Text6"), invoice->vatRate);
    show("Text5", Money::text(invoice->enpav));
    show("Text12", invoice->paymentType);
    show("Text15", invoice->state);
    // A private person's invoice has neither: they read 0.
    show("Text16", Money::text(invoice->withholding.value_or(0.0)));
    show("Text17", Money::text(invoice->invoiceTotal.value_or(0.0)));
    show("Text11", Money::text(invoice->total));
}
