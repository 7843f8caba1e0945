/*
 * Two search screens share one way of listing and printing invoices. Each constructor builds its
 * form, then calls addList(), which creates the list that the other shared methods use. A search
 * empties the list, checks the boxes, fetches the rows and hands them to showInvoices(), which
 * also notes where the unseen year stands. printSelected() then takes number and year from the
 * selected line and fetches the invoice and its client afresh, so that the print does not depend
 * on the search boxes.
 */
#include "invoicing/Stampas.h"

#include "core/ShortDate.h"
#include "core/stores/Clients.h"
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
#include <QRegularExpression>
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

// Must run once the form's fields are in place and before any search or print, since m_list is
// null until then.
void InvoicePrintList::addList(const QList<ListColumn> &columns)
{
    auto *frame = new QGroupBox(QStringLiteral("Elenco fatture"));
    auto *frameLayout = new QVBoxLayout(frame);
    m_list = new ResultList(QStringLiteral("ListView1"));
    m_list->setColumns(columns);
    m_list->setMinimumHeight(ResultList::twipsToPixels(2500, m_list));
    // The width is the sum of the columns plus this margin: for Stampas 300 + 2900 + 2400 + 2400 =
    // 8000 twips, for Stampas2 300 + 4 * 2000 = 8300.
    int twips = 300; // room for the frame and the scroll bar
    for (const ListColumn &column : columns)
        twips += column.twips;
    m_list->setMinimumWidth(ResultList::twipsToPixels(twips, m_list));
    frameLayout->addWidget(m_list);
    // The screen's layout has to be a QVBoxLayout for this cast to succeed. The frame goes in just
    // before the layout's last item, which stays at the end.
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    layout->insertWidget(layout->count() - 1, frame);
}

void InvoicePrintList::clearList()
{
    m_list->clear();
}

void InvoicePrintList::showInvoices(std::unique_ptr<ListRows> invoices, bool withClient)
{
    // Columns count from 0, so the year follows directly after those shown: three without the
    // client put it at 3, four with the client at 4. A wrong index here would make printSelected()
    // look for the invoice in the wrong year.
    m_yearColumn = withClient ? 4 : 3;
    m_list->showRows(std::move(invoices));
}

void InvoicePrintList::printSelected()
{
    if (m_list->selectedRow() < 0) {
        Messages::notice(QStringLiteral("Lista Fatture non valorizzata"));
        return;
    }
    const qint64 number = m_list->selectedText(0).toLongLong();
    const int year = m_list->selectedText(m_yearColumn).toInt();
    const Connection printing;
    bool failed = false;
    const std::optional<Invoice> invoice = Invoices::fetch(printing, number, year, &failed);
    if (failed)
        return;
    // A failure has already returned above, so this notice is kept for a read that worked and
    // found no such invoice.
    if (!invoice) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        return;
    }
    // The invoice's own client, whatever the boxes hold now.
    const std::optional<InvoiceClient> client =
        InvoicePrint::fetchClient(printing, invoice->clientCode, &failed);
    if (failed)
        return;
    // A client that is not found does not stop the print: the invoice goes out with an empty
    // InvoiceClient.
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
    // The radio buttons act on clicked, which only a click sends, so the boxes are brought in line
    // with the initial choice by hand.
    choosePrivatePerson();
}

void Stampas::choosePrivatePerson()
{
    m_surname->setVisible(true);
    m_firstName->setVisible(true);
    m_firstNameLabel->setVisible(true);
    m_surname->clear();
}

// The first name is emptied before it is hidden, so that a name typed for a private person does
// not linger unseen. The surname box stays, as it also takes the company name, but starts empty.
void Stampas::chooseLegalPerson()
{
    m_firstName->clear();
    m_firstName->setVisible(false);
    m_firstNameLabel->setVisible(false);
    m_surname->clear();
}

void Stampas::search()
{
    // Emptied before the checks, so that a search that stops early leaves no earlier invoice to be
    // selected and printed.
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
    // Three outcomes are kept apart: a failure shows no notice here, a clean search without a
    // match restores the box and says so, and a match replaces the typed names with the stored
    // ones.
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
        std::unique_ptr<ListRows> invoices = Invoices::ofClientRows(code);
        // Only a result that exists and is empty means no invoices; a null one is not reported as
        // such. The size is read here because the next call moves the rows away.
        if (invoices && invoices->size() == 0)
            Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        showInvoices(std::move(invoices), false);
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
    // A date written as a date must name a day that exists ("31/02/26" does not).
    static const QRegularExpression dateShape(QStringLiteral("^\\s*\\d{1,2}/\\d{1,2}/\\d+\\s*$"));
    // Only text shaped like a date is checked: "31/02/26" stops here, while "2026" or "07-04-2026"
    // does not fit the shape and goes on to the lookup as typed.
    if (dateShape.match(m_date->text()).hasMatch() && !ShortDate::day(m_date->text())) {
        Messages::error(QStringLiteral("Data Fattura non valida: scriverla come giorno/mese/anno, "
                                       "per esempio 07/04/2026"));
        m_date->setFocus(Qt::OtherFocusReason);
        m_date->selectAll();
        Messages::beep();
        return;
    }
    std::unique_ptr<ListRows> invoices = Invoices::ofDateRows(m_date->text());
    // A null result ends the search with the list already empty and no notice; a result with zero
    // rows is an answer, and gets one.
    if (!invoices)
        return;
    if (invoices->size() == 0) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        m_date->setFocus(Qt::OtherFocusReason);
        return;
    }
    showInvoices(std::move(invoices), true);
}
