/*
 * Takes a new invoice from typed fees to a stored and numbered record, for a private or a legal
 * person. One constructor builds both forms, and m_person and the regime decide which boxes exist.
 * The search sets m_clientCode and shows the amounts; saving needs that code but works the amounts
 * out again, so both paths go through calculate() and show(). A successful save sets m_issued and
 * closes the screen, so one screen stores at most one invoice.
 */
#include "invoicing/InvoiceEntry.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/ShortDate.h"
#include "core/stores/Clients.h"
#include "core/stores/FlatRate.h"
#include "core/tax/StudioData.h"
#include "core/tax/VatRates.h"
#include "invoicing/VatRateLabel.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/SurnameBox.h"
#include "ui/Validation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using Form::Field;
using Form::Kind;

InvoiceEntry::InvoiceEntry(const QString &name, Person person)
    : Screen(name, QStringLiteral("Inserimento Fattura")), m_person(person),
      m_year(Clock::currentYear()), m_rate(Studio::rateForNewInvoices()),
      m_regime(Studio::regimeForNewInvoices()), m_stampCharged(Studio::stampChargedForNewInvoices())
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    // The legal person's form has no Text8, so m_firstName stays null there and has to be tested,
    // or used only on the private path.
    const bool legal = person == Person::Legal;
    Form::Builder form(this);
    form.section(
        QStringLiteral("Dati fattura"),
        {
            {"Importo Visita", "Text1", Kind::Line, "0"},
            {"Importo Vaccini", "Text2", Kind::Line, "0"},
            {"Importo Chirurgia", "Text3", Kind::Line, "0"},
            {"Prestazioni Mediche", "Text4", Kind::Line, "0"},
            {"Esami di Laboratorio", "Text13", Kind::Line, "0"},
            {"Importo terapia", "Text10", Kind::Line, "0"},
            {"Data Fattura", "Text12", Kind::Line, Form::Today},
            {"Tipo Pagamento", "Combo1", Kind::Combo, "Contanti", {"Contanti", "Pos", "Assegno"}},
        },
        2);
    QList<Field> client = {
        {legal ? "Cognome\nRagione" : "Cognome", "Text7", Kind::Line, {}, {}, true}};
    if (!legal)
        client.append({"Nome", "Text8", Kind::Line, {}, {}, true});
    client.append({"Codice Cliente", "Text9", Kind::ReadOnly});
    form.section(QStringLiteral("Dati Anagrafici Cliente per Fattura"), client, 2);
    // The caption of Text6 starts with the rate for new invoices. Outside the flat-rate regime
    // calculate() rewrites it with the rate of the typed date.
    QList<Field> calculated = {
        {"Totale Imponibile", "Text14", Kind::ReadOnly},
        {VatRateLabel::text(m_rate), "Text6", Kind::ReadOnly},
        {"Empav 2%", "Text5", Kind::ReadOnly},
    };
    // Text15 and Text16 exist only on this form, and Text17 only in the flat-rate regime. show()
    // has to write to them under conditions that match these.
    if (legal) {
        calculated.append({"Ritenuta d'acconto", "Text15", Kind::ReadOnly});
        calculated.append({"Totale", "Text16", Kind::ReadOnly});
    }
    if (flatRate())
        calculated.append({"Imposta di bollo", "Text17", Kind::ReadOnly});
    calculated.append({"Totale Complessivo --->", "Text11", Kind::ReadOnly});
    form.section(QStringLiteral("Dati Calcolati di Fattura"), calculated, 2);

    connect(form.button(QStringLiteral("Command3"),
                        QStringLiteral("Ricerca Soggetto e Calcolo Fattura")),
            &QPushButton::clicked, this, &InvoiceEntry::searchAndCalculate);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &InvoiceEntry::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    // The parameter hides the member function of the same name, which is why the call goes through
    // this->.
    const auto box = [this](const char *control) {
        return this->control<QLineEdit>(QString::fromLatin1(control));
    };
    m_visit = box("Text1");
    m_vaccines = box("Text2");
    // The positions matter: calculate() and save() pick fees by index, for example 2 for surgery
    // and 5 for therapy. Reordering the list would put amounts under the wrong heading without any
    // error.
    m_fees = {
        {m_visit, QStringLiteral("Importo Visita")},
        {m_vaccines, QStringLiteral("Importo Vaccini")},
        {box("Text3"), QStringLiteral("Importo Chirurgia")},
        {box("Text4"), QStringLiteral("Prestazioni Mediche")},
        {box("Text13"), QStringLiteral("Esami di Laboratorio")},
        {box("Text10"), QStringLiteral("Importo terapia")},
    };
    m_date = box("Text12");
    m_payment = control<QComboBox>(QStringLiteral("Combo1"));
    m_surname = box("Text7");
    if (!legal)
        m_firstName = box("Text8");
    m_code = box("Text9");
    // Runs last because it looks for labels that the sections above create.
    if (flatRate())
        showFlatRateCaptions();
}

bool InvoiceEntry::flatRate() const
{
    return m_regime == Studio::FlatRateRegime;
}

// Each caption is reached through the box it is the buddy of, and labels without one are passed
// over. On a private person's form there is no Text15, so only the IVA caption changes.
void InvoiceEntry::showFlatRateCaptions()
{
    for (QLabel *label : findChildren<QLabel *>()) {
        const QWidget *buddy = label->buddy();
        if (!buddy)
            continue;
        if (buddy->objectName() == QLatin1String("Text6"))
            label->setText(QStringLiteral("IVA - ") + FlatRate::RegimeWords);
        else if (buddy->objectName() == QLatin1String("Text15"))
            label->setText(QStringLiteral("Ritenuta d'acconto - ") + FlatRate::RegimeWords);
    }
}

void InvoiceEntry::searchAndCalculate()
{
    if (m_person == Person::Private) {
        using Validation::Beep;
        // Both names are needed because the private search uses both. The check cannot be shared
        // with the legal person's form, where m_firstName is null.
        if (!Validation::require({{m_surname, QStringLiteral("Inserire Cognome Cliente")},
                                  {m_firstName, QStringLiteral("Inserire Nome Cliente")}},
                                 Beep::Yes))
            return;
    }
    // The box shows the stored form while the search runs.
    const SurnameBox::StorageForm storageForm(m_surname);
    // findClient() passes the surname box's text straight to the store, so it has to run while the
    // stored form above is in place.
    if (!findClient())
        return;
    if (const std::optional<Amounts> amounts = calculate())
        show(*amounts);
}

bool InvoiceEntry::findClient()
{
    bool failed = false;
    const std::optional<Client> client =
        m_person == Person::Private
            ? Clients::byName(m_db, m_surname->text(), m_firstName->text(), &failed)
            : Clients::bySurname(m_db, m_surname->text(), &failed);
    // A failed search leaves quietly; the notice below is for a search that ran and found nobody.
    if (failed)
        return false;
    if (!client) {
        // The fees and names typed stay, for another search.
        Messages::notice(QStringLiteral("Nessun Cliente trovato"));
        m_surname->setFocus(Qt::OtherFocusReason);
        m_surname->selectAll();
        return false;
    }
    m_clientCode = client->code;
    m_code->setText(QString::number(m_clientCode));
    // Replaces the typed first name with the one held in the register. The legal person's form has
    // no such box.
    if (m_firstName)
        m_firstName->setText(client->firstName);
    return true;
}

int InvoiceEntry::rateOfDate() const
{
    const std::optional<QDate> day = ShortDate::day(m_date->text());
    // The fallback lets the amounts be worked out while the date is still unreadable. It does not
    // reach a stored invoice, because save() refuses such a date before calculating.
    return day ? VatRates::inForce(*day) : Studio::rateForNewInvoices();
}

// Returns either a full set of amounts or, after an error box and a move of the focus, nothing: a
// fee that is not a number, a negative fee and a total above the limit all end that way. It also
// changes m_rate and the caption of Text6, so it is more than a reading of the boxes.
std::optional<Amounts> InvoiceEntry::calculate()
{
    // One slot for each entry of m_fees, filled by the same index; a seventh fee would need a
    // larger array.
    double fees[6] = {};
    for (qsizetype i = 0; i < m_fees.size(); ++i) {
        const std::optional<double> fee = Money::parse(m_fees[i].box->text());
        if (!fee) {
            Messages::error(m_fees[i].label +
                            QStringLiteral(" non valido: scrivere un numero, per esempio 12,50"));
            m_fees[i].box->setFocus(Qt::OtherFocusReason);
            m_fees[i].box->selectAll();
            Messages::beep();
            return std::nullopt;
        }
        // The sign is judged in whole cents: -0,01 becomes -1 and is refused, while -0,004 rounds
        // to 0 and passes.
        if (std::llround(*fee * 100) < 0) {
            Messages::error(m_fees[i].label +
                            QStringLiteral(" non valido: l'importo non può essere negativo"));
            m_fees[i].box->setFocus(Qt::OtherFocusReason);
            m_fees[i].box->selectAll();
            Messages::beep();
            return std::nullopt;
        }
        fees[i] = *fee;
    }
    // Has to come before the amounts, which are calculated at this rate.
    m_rate = rateOfDate();
    // In the flat-rate regime the caption names the regime, not a rate.
    if (!flatRate())
        VatRateLabel::show(this, QStringLiteral("Text6"), m_rate);
    // Read in screen order, added vaccines first.
    const double sum = Invoices::feeSum(fees[1], fees[0], fees[2], fees[3], fees[4], fees[5]);
    Amounts amounts;
    if (flatRate()) {
        amounts = FlatRate::amounts(sum, m_person == Person::Legal, m_stampCharged);
        // FlatRate::amounts() is not given a rate, so it is filled in here; save() copies it to
        // the invoice.
        amounts.vatRate = m_rate;
    } else {
        // Only the private person's calculation is told whether the Enpav amount bears IVA, which
        // depends on the rate and the date. An unreadable date counts as today.
        amounts = m_person == Person::Legal
                      ? Invoices::legalPerson(sum, m_rate)
                      : Invoices::privatePerson(
                            sum, m_rate,
                            Invoices::enpavBearsVat(
                                m_rate, ShortDate::day(m_date->text()).value_or(Clock::today())));
    }
    // The largest of the amounts: the total, or a legal person's before the withholding.
    if (std::llround(std::max(amounts.total, amounts.invoiceTotal.value_or(0)) * 100) >
        Invoices::LargestAmountCents) {
        // Invoices::LargestAmountCents as a clerk reads it.
        Messages::error(QStringLiteral("Importi troppo grandi: il totale della fattura non può "
                                       "superare 99.999.999.999,99 euro"));
        // The limit is on the total and not on one fee, so the focus goes to the first fee box.
        m_visit->setFocus(Qt::OtherFocusReason);
        Messages::beep();
        return std::nullopt;
    }
    return amounts;
}

void InvoiceEntry::show(const Amounts &amounts)
{
    const auto put = [this](const char *control, double value, int decimals) {
        this->control<QLineEdit>(QString::fromLatin1(control))
            ->setText(Money::format(value, decimals));
    };
    put("Text11", amounts.total, 3);
    put("Text14", amounts.taxable, 2);
    put("Text5", amounts.enpav, 2);
    put("Text6", amounts.vat, 2);
    // These two amounts are optional because their boxes are built only for a legal person. A
    // value set for a private person would address a box that does not exist.
    if (amounts.withholding)
        put("Text15", *amounts.withholding, 2);
    if (amounts.invoiceTotal)
        put("Text16", *amounts.invoiceTotal, 2);
    if (flatRate()) {
        // Nothing is charged: the boxes say so in full, "0,00".
        const auto cents = [](double value) {
            // QString::number() writes a point whatever the locale, so 0 becomes "0.00" and then
            // "0,00".
            return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        };
        // Overwrites what put() has just written in the same boxes, so this block has to stay
        // after those calls.
        control<QLineEdit>(QStringLiteral("Text6"))->setText(cents(amounts.vat));
        if (amounts.withholding)
            control<QLineEdit>(QStringLiteral("Text15"))->setText(cents(*amounts.withholding));
        // No stamp gives "non dovuta"; a stamp of 2 gives "2,00" followed by who bears it, the
        // client or the studio.
        control<QLineEdit>(QStringLiteral("Text17"))
            ->setText(!amounts.stamp ? QStringLiteral("non dovuta")
                                     : cents(*amounts.stamp) +
                                           (amounts.stampCharged
                                                ? QStringLiteral(" (a carico del cliente)")
                                                : QStringLiteral(" (a carico dello studio)")));
    }
}

void InvoiceEntry::save()
{
    using Validation::Beep;
    // Another "Salva" after a successful store would store the same invoice again under a new
    // number.
    if (m_issued)
        return;
    if (!Validation::require({{m_visit, QStringLiteral("Inserire Importo Visita")},
                              {m_vaccines, QStringLiteral("Inserire Importo Vaccini")},
                              {m_surname, QStringLiteral("Inserire Cliente")},
                              {m_date, QStringLiteral("Inserire Data Fattura")}},
                             Beep::Yes))
        return;
    // Beyond telling the user, this check is what allows the date to be dereferenced without a
    // test further down, where its year is compared.
    if (!ShortDate::day(m_date->text())) {
        Messages::error(QStringLiteral("Data Fattura non valida: scriverla come "
                                       "giorno/mese/anno, per esempio 07/04/2026"));
        m_date->setFocus(Qt::OtherFocusReason);
        m_date->selectAll();
        Messages::beep();
        return;
    }
    // A typed name is not enough: the invoice is stored with the code that a search has left in
    // m_clientCode.
    if (m_clientCode == 0) {
        Messages::error(QStringLiteral("Ricercare il Cliente"));
        m_surname->setFocus(Qt::OtherFocusReason);
        Messages::beep();
        return;
    }
    // The amounts always follow the fees as they are now, whatever was calculated before.
    const std::optional<Amounts> amounts = calculate();
    if (!amounts)
        return;
    // Brings the boxes into line with the amounts about to be stored, which may differ from those
    // of the last search.
    show(*amounts);

    Invoice invoice;
    invoice.year = m_year;
    // A blank optional fee is stored as no value, whereas a typed 0 is stored as 0. The visit and
    // the vaccines need no such case, being required above.
    const auto fee = [](QLineEdit *box) -> std::optional<double> {
        if (Validation::isBlank(box->text()))
            return std::nullopt;
        return Money::parse(box->text());
    };
    invoice.visit = Money::parse(m_visit->text());
    invoice.vaccines = Money::parse(m_vaccines->text());
    invoice.surgery = fee(m_fees[2].box);
    invoice.medical = fee(m_fees[3].box);
    invoice.laboratory = fee(m_fees[4].box);
    invoice.therapy = fee(m_fees[5].box);
    invoice.date = m_date->text();
    invoice.taxable = amounts->taxable;
    invoice.vat = amounts->vat;
    invoice.enpav = amounts->enpav;
    invoice.withholding = amounts->withholding;
    invoice.invoiceTotal = amounts->invoiceTotal;
    invoice.total = amounts->total;
    invoice.vatRate = amounts->vatRate;
    invoice.regime = amounts->regime;
    invoice.stamp = amounts->stamp;
    invoice.stampCharged = amounts->stampCharged;
    invoice.clientCode = QString::number(m_clientCode);
    invoice.paymentType = m_payment->currentText();

    const Connection fresh;
    // A day of another year than the numbering's is asked about before a number is given.
    if (const int dated = ShortDate::day(invoice.date)->year(); dated != m_year) {
        // This number serves only the question; the one the invoice receives comes from store().
        // With a screen opened in 2026, a date of 31/12/2025 asks whether to go on with a number
        // of 2026.
        const std::optional<qint64> next = Invoices::upcomingNumber(fresh, m_year);
        if (!next)
            return;
        if (!Messages::ask(QStringLiteral("La data è del %1 ma la fattura avrà il numero %2/%3: "
                                          "continuare?")
                               .arg(dated)
                               .arg(*next)
                               .arg(m_year))) {
            m_date->setFocus(Qt::OtherFocusReason);
            m_date->selectAll();
            return;
        }
    }
    const qint64 number = Invoices::store(fresh, invoice);
    // Zero means nothing was stored. The screen stays open with its input, and "Salva" can be
    // pressed again.
    if (number == 0)
        return;
    m_issued = true;
    // Has to come before close(), which otherwise would ask about input not saved.
    inputSaved();
    Messages::confirmation(
        QStringLiteral("Inserimento effettuato: fattura N° %1/%2").arg(number).arg(invoice.year));
    close();
}
