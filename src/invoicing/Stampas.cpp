#include "invoicing/Stampas.h"

#include "core/Clients.h"
#include "core/Money.h"
#include "invoicing/InvoicePrint.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/SurnameBox.h"
#include "ui/Validation.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

using Form::Field;
using Form::Kind;
using Validation::Beep;

InvoicePrintList::InvoicePrintList(const QString &name, const QString &title,
                                   QString cancelledLabel)
    : Screen(name, title), m_cancelledLabel(std::move(cancelledLabel))
{
}

void InvoicePrintList::addList(const QList<ListColumn> &columns)
{
    auto *frame = new QGroupBox(QStringLiteral("Elenco fatture"));
    auto *frameLayout = new QVBoxLayout(frame);
    m_list = new ResultList(QStringLiteral("ListView1"));
    m_list->setColumns(columns);
    m_list->setMinimumHeight(ResultList::twipsToPixels(2500, m_list));
    int twips = 300; // room for the frame and the scroll bar
    for (const ListColumn &column : columns)
        twips += column.twips;
    m_list->setMinimumWidth(ResultList::twipsToPixels(twips, m_list));
    frameLayout->addWidget(m_list);
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    layout->insertWidget(layout->count() - 1, frame);
}

void InvoicePrintList::clearList()
{
    m_list->clear();
    m_keys.clear();
}

void InvoicePrintList::showInvoices(const QList<Invoice> &invoices, bool withClient)
{
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(invoices.size()));
    m_keys.clear();
    for (const Invoice &invoice : invoices) {
        QStringList line{QString::number(invoice.number), invoice.date, Money::text(invoice.total)};
        if (withClient)
            line << invoice.clientCode;
        rows.push_back(std::move(line));
        m_keys.push_back({invoice.number, invoice.year});
    }
    m_list->showRows(std::move(rows));
}

void InvoicePrintList::printSelected()
{
    const int index = m_list->selectedArrivalIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_keys.size()) {
        Messages::notice(QStringLiteral("Lista Fatture non valorizzata"));
        return;
    }
    const Key key = m_keys[static_cast<size_t>(index)];
    const Connection printing;
    bool failed = false;
    const std::optional<Invoice> invoice = Invoices::fetch(printing, key.number, key.year, &failed);
    if (failed)
        return;
    if (!invoice) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        return;
    }
    // The invoice's own client, whatever the boxes hold now.
    const std::optional<InvoiceClient> client =
        InvoicePrint::fetchClient(printing, invoice->clientCode, &failed);
    if (failed)
        return;
    InvoicePrint::print(*invoice, client.value_or(InvoiceClient{}), m_cancelledLabel);
}

Stampas::Stampas()
    : InvoicePrintList(QStringLiteral("Stampas"), QStringLiteral("Stampa fatture"),
                       InvoicePrint::ByClientLabel)
{
    Form::Builder form(this);
    form.section(QStringLiteral("Dati Anagrafici Cliente per Fattura"),
                 {
                     {"Persona Fisica", "Option1", Kind::Option, "1"},
                     {"Persona Giuridica", "Option2", Kind::Option},
                     {"Cognome\nRagione", "Text7", Kind::Line, {}, {}, true},
                     {"Nome", "Text8", Kind::Line, {}, {}, true, "Label8"},
                     {"Codice Cliente", "Text9", Kind::ReadOnly},
                 },
                 2);
    addList({
        {QStringLiteral("Numero fattura"), 2900},
        {QStringLiteral("Data Fattura"), 2400},
        {QStringLiteral("Totale Complessivo"), 2400},
    });
    connect(form.button(QStringLiteral("Command3"),
                        QStringLiteral("Ricerca Soggetto e VisualizzareFattura")),
            &QPushButton::clicked, this, &Stampas::search);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Stampa")),
            &QPushButton::clicked, this, [this] { printSelected(); });
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_privatePerson = control<QRadioButton>(QStringLiteral("Option1"));
    m_surname = control<QLineEdit>(QStringLiteral("Text7"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text8"));
    m_firstNameLabel = control<QLabel>(QStringLiteral("Label8"));
    m_code = control<QLineEdit>(QStringLiteral("Text9"));
    connect(m_privatePerson, &QRadioButton::clicked, this, &Stampas::choosePrivatePerson);
    connect(control<QRadioButton>(QStringLiteral("Option2")), &QRadioButton::clicked, this,
            &Stampas::chooseLegalPerson);
    choosePrivatePerson();
}

void Stampas::choosePrivatePerson()
{
    m_surname->setVisible(true);
    m_firstName->setVisible(true);
    m_firstNameLabel->setVisible(true);
    m_surname->clear();
}

void Stampas::chooseLegalPerson()
{
    m_firstName->clear();
    m_firstName->setVisible(false);
    m_firstNameLabel->setVisible(false);
    m_surname->clear();
}

void Stampas::search()
{
    clearList();
    const bool privatePerson = m_privatePerson->isChecked();
    if (!Validation::require(m_surname, QStringLiteral("Inserire Cognome Cliente"), Beep::Yes))
        return;
    if (privatePerson &&
        !Validation::require(m_firstName, QStringLiteral("Inserire Nome Cliente"), Beep::Yes))
        return;
    SurnameBox::StorageForm storageForm(m_surname);
    bool failed = false;
    const std::optional<Client> client =
        privatePerson ? Clients::byName(m_db, m_surname->text(), m_firstName->text(), &failed)
                      : Clients::bySurname(m_db, m_surname->text(), &failed);
    if (!failed && !client) {
        storageForm.restore();
        Messages::notice(QStringLiteral("Nessun Soggetto trovato"));
        m_surname->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (client) {
        const QString code = QString::number(client->code);
        m_code->setText(code);
        m_surname->setText(client->surname);
        m_firstName->setText(client->firstName);
        bool failed = false;
        const QList<Invoice> invoices = Invoices::ofClient(m_db, code, &failed);
        if (!failed && invoices.isEmpty())
            Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        showInvoices(invoices, false);
    }
}

Stampas2::Stampas2()
    : InvoicePrintList(QStringLiteral("Stampas2"),
                       QStringLiteral("Stampa Fattura Cercando per Data"),
                       InvoicePrint::ByDateLabel)
{
    Form::Builder form(this);
    form.section(QStringLiteral("Dati Anagrafici Cliente per Fattura"),
                 {{"Data Fattura", "Text7", Kind::Line, Form::Today, {}, true}});
    addList({
        {QStringLiteral("Numero fattura"), 2000},
        {QStringLiteral("Data Fattura"), 2000},
        {QStringLiteral("Totale Complessivo"), 2000},
        {QStringLiteral("Codice Cliente"), 2000},
    });
    connect(
        form.button(QStringLiteral("Command3"), QStringLiteral("Ricerca e VisualizzareFattura")),
        &QPushButton::clicked, this, &Stampas2::search);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Stampa")),
            &QPushButton::clicked, this, [this] { printSelected(); });
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    m_date = control<QLineEdit>(QStringLiteral("Text7"));
}

void Stampas2::search()
{
    clearList();
    if (!Validation::require(m_date, QStringLiteral("Inserire Data emissione Fattura"), Beep::Yes))
        return;
    bool failed = false;
    const QList<Invoice> invoices = Invoices::ofDate(m_db, m_date->text(), &failed);
    if (failed)
        return;
    if (invoices.isEmpty()) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        m_date->setFocus(Qt::OtherFocusReason);
        return;
    }
    showInvoices(invoices, true);
}
