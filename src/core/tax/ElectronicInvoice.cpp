/*
 * Turns an invoice or credit note into the XML of an Italian electronic invoice and saves it under
 * a progressive number. find() gathers the data into a Subject, refusals() lists what prevents a
 * file, and document() builds the XML from figuresOf(), lines() and taxedSummary(). generate()
 * holds a transaction from the choice of the progressive to its recording, and checks the written
 * file with schemaProblems() and sumProblems() before committing. Amounts are added and compared
 * in whole cents. The schema fixes the order of the elements, so the write calls cannot be
 * reordered freely.
 */
#include "core/tax/ElectronicInvoice.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/Money.h"
#include "core/ShortDate.h"
#include "core/Surname.h"
#include "core/db/Engine.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/db/columns/TaxColumns.h"
#include "core/stores/ClinicData.h"
#include "core/stores/FlatRate.h"
#include "core/stores/Invoices.h"
#include "core/tax/FiscalCodes.h"
#include "core/tax/InvoiceSchema.h"
#include "core/tax/VatRates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace ElectronicInvoice {

namespace {

// Written as CodiceDestinatario when the client has no code of its own; typing it counts the same
// as leaving the code empty.
const QString NoRecipient = QStringLiteral("0000000");

// The test is whether a withholding is present, not its size: a withholding of 0 still counts. The
// client's own data are judged separately by clientIsCompany().
bool isLegalPerson(const Invoice &invoice)
{
    return invoice.withholding.has_value();
}

// The private-person invoice at the old 20% reckons IVA on the fees alone, not on the ENPAV
// contribution; every other invoice charges IVA on the contribution too.
bool enpavBearsVat(const Invoice &invoice)
{
    return Invoices::enpavBearsVat(invoice) || isLegalPerson(invoice);
}

// Rounds instead of truncating, because a double seldom holds a decimal amount exactly: 0.29 * 100
// is slightly under 29 and would be cut to 28. A missing amount counts as 0, so a caller that must
// tell the two apart has to test the optional first.
qint64 cents(const std::optional<double> &value)
{
    return value ? std::llround(*value * 100) : 0;
}

// The sign is written apart from the digits because integer division would lose it on small
// amounts: -5 gives "-", 0 and "05", hence "-0.05". The second part is padded to two digits, so
// 1205 gives "12.05".
QString amountText(qint64 amount)
{
    const qint64 magnitude = amount < 0 ? -amount : amount;
    return QStringLiteral("%1%2.%3")
        .arg(amount < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Takes whole per cents, so 22 gives "22.00".
QString rateText(int rate)
{
    return QStringLiteral("%1.00").arg(rate);
}

// The phrase is built to follow a noun in the messages, as in "Manca il CAP del cliente ...".
// refusals() also drops its first four characters, "del ", to reuse the rest, so the wording here
// must keep that beginning.
QString clientLabel(const Client &client)
{
    const QString name = (Surname::fromStorage(client.surname).trimmed() + QLatin1Char(' ') +
                          client.firstName.trimmed())
                             .trimmed();
    return QStringLiteral("del cliente %1 (codice %2)")
        .arg(name.isEmpty() ? QStringLiteral("senza nome") : name)
        .arg(client.code);
}

// A client with a first name is a person; a company keeps its name in the surname alone.
bool clientIsCompany(const Client &client)
{
    return client.personType.trimmed().compare(QLatin1String("Giuridica"), Qt::CaseInsensitive) ==
               0 ||
           client.firstName.trimmed().isEmpty();
}

// Ignores case and surrounding spaces. Nothing is returned for an unknown type, which refusals()
// reports; a new payment type must be added here and named in that message.
std::optional<QString> paymentCode(const QString &paymentType)
{
    const QString type = paymentType.trimmed();
    if (type.compare(QLatin1String("Contanti"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MP01");
    if (type.compare(QLatin1String("Pos"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MP08");
    if (type.compare(QLatin1String("Assegno"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MP02");
    return std::nullopt;
}

// A kind of service and its amount on the invoice; the description becomes the text of the line in
// the file.
struct Fee
{
    const char *description;
    std::optional<double> value;
};

// The order here is the order of the lines in the document, and it also settles which fee gets a
// spare cent when lines() finds equal remainders.
QList<Fee> fees(const Invoice &invoice)
{
    return {
        {"Visita", invoice.visit},
        {"Vaccinazioni", invoice.vaccines},
        {"Chirurgia", invoice.surgery},
        {"Prestazioni mediche", invoice.medical},
        {"Esami di laboratorio", invoice.laboratory},
        {"Terapia", invoice.therapy},
    };
}

// The amounts of the summary of one rate: the base the file declares and how far it had to move
// from the lines and the contribution so that base x rate gives the invoice's own IVA.
struct Summary
{
    // In cents, like the rounding below.
    qint64 lines = 0;
    qint64 rounding = 0; // Arrotondamento
    qint64 taxable() const { return lines + rounding; }
};

// Both sides are scaled by 10000 to stay in integers, so half a cent is 5000. With a base of
// 102.00 at 22%, a tax of 22.44 gives 22440000 - 22440000 = 0 and passes; 22.45 gives 10000 and
// does not.
bool taxMatches(qint64 taxable, int rate, qint64 tax)
{
    // |tax - taxable x rate / 100| <= half a cent, in hundredths of a cent.
    const qint64 difference = tax * 10000 - taxable * rate * 100;
    return (difference < 0 ? -difference : difference) <= 5000;
}

// Finds the base to declare for the invoice's main rate. Outside the flat-rate regime the ENPAV
// contribution joins the base only when it bears IVA; otherwise writeLines() gives it a summary of
// its own at 0%.
Summary taxedSummary(const Invoice &invoice)
{
    Summary summary;
    // Outside IVA (N2.2): the lines, the contribution and the recharged stamp duty.
    if (FlatRate::applies(invoice)) {
        summary.lines =
            cents(invoice.taxable) + cents(invoice.enpav) + FlatRate::chargedStampCents(invoice);
        return summary;
    }
    summary.lines = cents(invoice.taxable) + (enpavBearsVat(invoice) ? cents(invoice.enpav) : 0);
    const qint64 tax = cents(invoice.vat);
    // The invoice's IVA was worked out from the fees, the base from rounded parts: they can be a
    // cent or two apart, which the summary states as its rounding.
    for (qint64 step = 0; step <= 100; ++step) {
        // Searches outwards from zero, so the smallest correction wins, and upwards before
        // downwards. With lines of 10.01 at 22% and a tax of 2.21, the bases 10.01, 10.02 and
        // 10.00 fail, and 10.03 matches because it gives 2.2066: the rounding is 0.02.
        for (const qint64 rounding : {step, -step}) {
            if (taxMatches(summary.lines + rounding, invoice.vatRate, tax)) {
                summary.rounding = rounding;
                return summary;
            }
        }
    }
    // No base within one euro fits the tax. The rounding stays 0 and the mismatch is left for
    // sumProblems() to report on the finished file.
    return summary;
}

// A thin layer over QXmlStreamWriter that takes plain element names. It writes straight into the
// caller's byte array, which must outlive it. close() ends the element opened last, so each open()
// needs its own close() on every path.
class Writer
{
public:
    explicit Writer(QByteArray *out) : m_xml(out) { m_xml.setAutoFormatting(true); }
    QXmlStreamWriter &xml() { return m_xml; }
    void open(const char *name) { m_xml.writeStartElement(QLatin1String(name)); }
    void close() { m_xml.writeEndElement(); }
    void text(const char *name, const QString &value)
    {
        m_xml.writeTextElement(QLatin1String(name), value);
    }

private:
    QXmlStreamWriter m_xml;
};

// The country is fixed to IT, in keeping with clientRefusals(), which asks for a five-digit CAP
// and a two-letter province.
void writeAddress(Writer &w, const QString &address, const QString &postCode, const QString &town,
                  const QString &province)
{
    w.open("Sede");
    w.text("Indirizzo", address.trimmed());
    w.text("CAP", postCode.trimmed());
    w.text("Comune", town.trimmed());
    w.text("Provincia", province.trimmed().toUpper());
    w.text("Nazione", QStringLiteral("IT"));
    w.close();
}

// The schema takes either Denominazione or the pair Nome and Cognome, in that order. A company's
// name comes from the surname field, and `name` is then ignored.
void writeNames(Writer &w, bool company, const QString &surname, const QString &name)
{
    w.open("Anagrafica");
    if (company) {
        w.text("Denominazione", surname.trimmed());
    } else {
        w.text("Nome", name.trimmed());
        w.text("Cognome", surname.trimmed());
    }
    w.close();
}

// Where in the file a schema violation lies, in words: "il CAP del cliente".
QString placeOf(const InvoiceSchema::Violation &violation)
{
    static const QHash<QString, QString> fields = {
        {QStringLiteral("CAP"), QStringLiteral("il CAP")},
        {QStringLiteral("Provincia"), QStringLiteral("la Provincia")},
        {QStringLiteral("Indirizzo"), QStringLiteral("l'Indirizzo")},
        {QStringLiteral("Comune"), QStringLiteral("la Città")},
        {QStringLiteral("Denominazione"), QStringLiteral("il nome (ragione sociale)")},
        {QStringLiteral("Nome"), QStringLiteral("il Nome")},
        {QStringLiteral("Cognome"), QStringLiteral("il Cognome")},
        {QStringLiteral("IdCodice"), QStringLiteral("la Partita IVA")},
        {QStringLiteral("CodiceFiscale"), QStringLiteral("il Codice Fiscale")},
        {QStringLiteral("CodiceDestinatario"), QStringLiteral("il Codice Destinatario")},
        {QStringLiteral("PECDestinatario"), QStringLiteral("l'indirizzo PEC")},
        {QStringLiteral("Data"), QStringLiteral("la data della fattura")},
        {QStringLiteral("Numero"), QStringLiteral("il numero della fattura")},
        {QStringLiteral("Descrizione"), QStringLiteral("la descrizione di una riga")},
    };
    // An amount the schema refuses is one too large for its 11 digits, or malformed.
    static const QStringList amounts = {
        QStringLiteral("ImportoTotaleDocumento"),
        QStringLiteral("PrezzoUnitario"),
        QStringLiteral("PrezzoTotale"),
        QStringLiteral("ImponibileImporto"),
        QStringLiteral("Imposta"),
        QStringLiteral("ImportoContributoCassa"),
        QStringLiteral("ImponibileCassa"),
        QStringLiteral("ImportoRitenuta"),
        QStringLiteral("ImportoBollo"),
        QStringLiteral("ImportoPagamento"),
        QStringLiteral("Arrotondamento"),
    };
    // Amounts are looked up before the other fields because their message names the element itself
    // and needs no owner.
    if (amounts.contains(violation.element))
        return QStringLiteral("l'importo %1 (troppo grande o scritto male)").arg(violation.element);
    // An element that is not in the table is still named, as "il campo ...". The path then tells
    // whose field it is, since the same element occurs for both parties: Provincia under
    // CedentePrestatore gives "la Provincia dello studio". Elsewhere in the file no owner is
    // added.
    QString place =
        fields.value(violation.element, QStringLiteral("il campo %1").arg(violation.element));
    if (violation.path.contains(QLatin1String("CessionarioCommittente")))
        place += QStringLiteral(" del cliente");
    else if (violation.path.contains(QLatin1String("CedentePrestatore")) ||
             violation.path.contains(QLatin1String("IdTrasmittente")))
        place += QStringLiteral(" dello studio");
    return place;
}

} // namespace

// Reads the invoice, then its client, then the client's recipient data. An empty result has two
// meanings, which `failed` separates: false when there is no such invoice, true when one of the
// reads failed. It is set after the first read and raised again by the later ones.
std::optional<Subject> find(const Connection &db, qint64 number, int year, bool *failed)
{
    bool readFailed = false;
    const std::optional<Invoice> invoice = Invoices::fetch(db, number, year, &readFailed);
    if (failed)
        *failed = readFailed;
    if (!invoice)
        return std::nullopt;
    Subject subject;
    subject.invoice = *invoice;

    subject.client = Clients::byCode(db, invoice->clientCode, &readFailed);
    if (readFailed) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    // A missing client is not a failure here: the Subject goes back without one, and refusals()
    // reports the client code that was not found.
    if (!subject.client)
        return subject;
    const qint64 code = subject.client->code;
    Query recipient(db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :code")
                            .arg(RecipientColumns::RecipientCode, RecipientColumns::Pec,
                                 RecipientColumns::Table, RecipientColumns::ClientCode));
    recipient.bind(QStringLiteral(":code"), code);
    if (!recipient.exec()) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    // A client without a row keeps an empty code and PEC, which the file states as seven zeros.
    if (recipient.next()) {
        subject.recipient.code = recipient.text(RecipientColumns::RecipientCode);
        subject.recipient.pec = recipient.text(RecipientColumns::Pec);
    }
    return subject;
}

// Both fields may be empty, and the message is empty when nothing is wrong. The code is tested
// after trimming and upper-casing, so "m5uxcr1" passes; writeTransmission() and keepRecipient()
// normalise it the same way and must stay in step.
QString recipientProblem(const Recipient &recipient)
{
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{7}$"));
    static const QRegularExpression pec(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString typedCode = recipient.code.trimmed().toUpper();
    const QString typedPec = recipient.pec.trimmed();
    if (!typedCode.isEmpty() && !code.match(typedCode).hasMatch())
        return QStringLiteral("Codice Destinatario non valido: sono 7 lettere o cifre, per "
                              "esempio M5UXCR1 (0000000 se il cliente non ne ha uno)");
    if (!typedPec.isEmpty() &&
        (!pec.match(typedPec).hasMatch() || typedPec.size() < 7 || typedPec.size() > 256))
        return QStringLiteral("Indirizzo PEC non valido: scrivere un indirizzo come "
                              "nome@pec.it");
    return {};
}

// Writes one row per client: a second call for the same client replaces both code and PEC, so an
// empty field clears what was kept. ON CONFLICT needs a unique constraint on the client code
// column.
bool keepRecipient(const Connection &db, qint64 clientCode, const Recipient &recipient)
{
    Query keep(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:code, :recipient, :pec) ON "
                                  "CONFLICT (%2) DO UPDATE SET %3 = excluded.%3, %4 = excluded.%4")
                       .arg(RecipientColumns::Table, RecipientColumns::ClientCode,
                            RecipientColumns::RecipientCode, RecipientColumns::Pec));
    keep.bind(QStringLiteral(":code"), clientCode)
        .bind(QStringLiteral(":recipient"), recipient.code.trimmed().toUpper())
        .bind(QStringLiteral(":pec"), recipient.pec.trimmed());
    return keep.exec();
}

std::optional<QDate> invoiceDay(const QString &text)
{
    return ShortDate::day(text);
}

// Invoice 12 of 2026 is "12" when its date falls in 2026, and "12/2026" when the date falls in
// another year or cannot be read. A credit note names its invoice through this function too, so
// both files agree on the number.
QString numberText(const Invoice &invoice)
{
    const std::optional<QDate> day = invoiceDay(invoice.date);
    if (day && day->year() == invoice.year)
        return QString::number(invoice.number);
    return QStringLiteral("%1/%2").arg(invoice.number).arg(invoice.year);
}

namespace {

// What is missing or malformed among the client's fields, one message each, in the order of
// the client's form.
QStringList clientRefusals(const Client &client, const QString &whose)
{
    const bool company = clientIsCompany(client);
    const auto latin = [](int length) {
        return [length](const QString &text) { return FiscalCodes::isLatinText(text, length); };
    };
    // One rule of the form: an empty value yields `missing`, a filled one that fails `valid`
    // yields `invalid`.
    struct Field
    {
        QString value;   // as checked
        QString missing; // the message when empty; none: an empty field is fine
        std::function<bool(const QString &)> valid;
        QString invalid;
    };
    // The values are trimmed, and the surname converted from its stored form, as the writers do,
    // so that what is checked is what the file will carry. The messages quote some fields as
    // typed. The limits are 80 characters for a company's name and 60 for a person's names, the
    // address and the town.
    const QList<Field> fields = {
        {Surname::fromStorage(client.surname).trimmed(),
         QStringLiteral("Manca il %1 %2")
             .arg(company ? QStringLiteral("nome (ragione sociale)") : QStringLiteral("Cognome"),
                  whose),
         latin(company ? 80 : 60),
         QStringLiteral("Il %1 %2 è troppo lungo o contiene caratteri non ammessi")
             .arg(company ? QStringLiteral("nome") : QStringLiteral("Cognome"), whose)},
        // A person's first name: an empty one is refused with the same words.
        {company ? QString() : client.firstName.trimmed(),
         company ? QString()
                 : QStringLiteral("Il Nome %1 è troppo lungo o contiene caratteri non ammessi")
                       .arg(whose),
         latin(60),
         QStringLiteral("Il Nome %1 è troppo lungo o contiene caratteri non ammessi").arg(whose)},
        {client.address.trimmed(), QStringLiteral("Manca l'Indirizzo %1").arg(whose), latin(60),
         QStringLiteral("L'Indirizzo %1 è troppo lungo o contiene caratteri non ammessi")
             .arg(whose)},
        {client.postCode.trimmed(), QStringLiteral("Manca il CAP %1").arg(whose),
         FiscalCodes::isPostCode,
         QStringLiteral("Il CAP %1 non è valido (\"%2\"): sono 5 cifre, per esempio 00185")
             .arg(whose, client.postCode)},
        {client.city.trimmed(), QStringLiteral("Manca la Città %1").arg(whose), latin(60),
         QStringLiteral("La Città %1 è troppo lunga o contiene caratteri non ammessi").arg(whose)},
        {client.province.trimmed().toUpper(), QStringLiteral("Manca la Provincia %1").arg(whose),
         FiscalCodes::isProvince,
         QStringLiteral("La Provincia %1 non è valida (\"%2\"): è la sigla di 2 lettere, per "
                        "esempio RM")
             .arg(whose, client.province)},
        {client.vatNumber.trimmed(), QString(), FiscalCodes::isVatNumber,
         QStringLiteral("La Partita IVA %1 non è valida (\"%2\"): sono 11 cifre e l'ultima è "
                        "la cifra di controllo")
             .arg(whose, client.vatNumber)},
        {client.taxCode.trimmed(), QString(), FiscalCodes::isTaxCode,
         QStringLiteral("Il Codice Fiscale %1 non è valido (\"%2\"): sono 16 lettere e cifre "
                        "con il carattere di controllo, oppure 11 cifre")
             .arg(whose, client.taxCode)},
    };
    QStringList found;
    for (const Field &field : fields) {
        if (field.value.isEmpty()) {
            if (!field.missing.isEmpty())
                found << field.missing;
        } else if (!field.valid(field.value)) {
            found << field.invalid;
        }
    }
    // Each code may be empty by itself, which is why neither has a `missing` message above; one of
    // the two has to be there.
    if (client.vatNumber.trimmed().isEmpty() && client.taxCode.trimmed().isEmpty())
        found << QStringLiteral("Mancano la Partita IVA e il Codice Fiscale %1").arg(whose);
    return found;
}

} // namespace

// Gathers the reasons for not issuing the file, in the words shown to the user; an empty list lets
// generate() go on. The first tests return at once with a single message, because nothing further
// matters for a document that is cancelled, not issued, without a client or meant for paper. After
// them the problems pile up, so that the user can mend them in one go.
QStringList refusals(const Subject &subject, const StudioData &studio)
{
    QStringList found;
    const Invoice &invoice = subject.invoice;
    const QString which = QStringLiteral("%1 %2/%3")
                              .arg(subject.credits ? QStringLiteral("La nota di credito")
                                                   : QStringLiteral("La fattura"))
                              .arg(invoice.number)
                              .arg(invoice.year);

    // Tested before the general state check so that a cancelled invoice gets its own explanation.
    if (invoice.state == Invoices::Cancelled)
        return {which + QStringLiteral(" è annullata: non si emette la fattura elettronica di "
                                       "una fattura annullata")};
    if (invoice.state != Invoices::Issued)
        return {which + QStringLiteral(" non è nello stato \"Attiva\"")};
    if (!subject.client)
        return {which + QStringLiteral(" è intestata al cliente con codice %1, che non è in "
                                       "anagrafica")
                            .arg(invoice.clientCode)};
    const Client &client = *subject.client;
    const QString whose = clientLabel(client);
    // Whatever the screen it was issued on, a person without a partita IVA has no electronic
    // invoice; a company invoiced with the withholding may have a codice fiscale alone.
    if (client.vatNumber.trimmed().isEmpty() &&
        (!isLegalPerson(invoice) || !clientIsCompany(client)))
        return {which + QStringLiteral(" è di una persona fisica senza Partita IVA (%1): non "
                                       "va al Sistema di Interscambio, i suoi dati vanno al "
                                       "Sistema Tessera Sanitaria. Resta la fattura su carta.")
                            .arg(whose.mid(4))};

    const std::optional<QDate> day = invoiceDay(invoice.date);
    // A note credits at its invoice's rate: the rate in force is the one of the invoice's day.
    const std::optional<QDate> rateDay = subject.credits && subject.credits->date.isValid()
                                             ? std::optional<QDate>(subject.credits->date)
                                             : day;
    // The unreadable date has to be tested first: `rateDay` falls back to `day`, and is
    // dereferenced in the next branch, where `day` is known to be set. A flat-rate invoice is
    // exempt from the comparison of rates.
    if (!day)
        found << which + QStringLiteral(" ha una data che non si legge (\"%1\"): serve una data "
                                        "come 15/03/26")
                             .arg(invoice.date);
    else if (const int inForce = VatRates::inForce(*rateDay);
             invoice.vatRate != inForce && !FlatRate::applies(invoice))
        found << which + QStringLiteral(" è calcolata con l'IVA al %1%, ma è del %2, quando "
                                        "l'IVA era al %3%: la fattura elettronica non si può "
                                        "emettere")
                             .arg(invoice.vatRate)
                             .arg(rateDay->toString(QStringLiteral("dd/MM/yyyy")))
                             .arg(inForce);

    for (const Studio::Problem &problem : Studio::problems(studio))
        found << QStringLiteral("Dati fiscali dello studio (menu Fatture): ") + problem.message;

    found += clientRefusals(client, whose);

    if (!paymentCode(invoice.paymentType))
        found << which + QStringLiteral(" ha un tipo di pagamento sconosciuto (\"%1\"): sono "
                                        "ammessi Contanti, Pos e Assegno")
                             .arg(invoice.paymentType);
    // cents() would turn a missing amount into 0, so the three are required here, before lines()
    // spreads the taxable amount over the fees.
    if (!invoice.taxable || !invoice.vat || !invoice.enpav)
        found << which + QStringLiteral(" non ha gli importi calcolati (imponibile, IVA, ENPAV)");
    else if (lines(invoice).isEmpty())
        found << which + QStringLiteral(" non ha importi da fatturare");
    // The recipient's message says what is wrong but not whose it is, so the client is added at
    // the end.
    const QString recipient = recipientProblem(subject.recipient);
    if (!recipient.isEmpty())
        found << recipient + QLatin1Char(' ') + whose;
    return found;
}

QList<Line> lines(const Invoice &invoice)
{
    QList<Line> found;
    QList<double> values;
    double sum = 0;
    for (const Fee &fee : fees(invoice)) {
        if (!fee.value || *fee.value == 0)
            continue;
        found.append({QString::fromUtf8(fee.description), 0});
        values.append(*fee.value);
        sum += *fee.value;
    }
    // Without this a sum of 0 would divide by zero below, and an empty list would break the modulo
    // in the last loop.
    if (found.isEmpty() || sum == 0)
        return {};
    // Each fee's share of the taxable amount in whole cents; the cents left over go to the
    // largest remainders, so the lines add up to the taxable amount exactly.
    const qint64 taxable = cents(invoice.taxable);
    QList<double> remainders;
    qint64 given = 0;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const double share = values[i] * static_cast<double>(taxable) / sum;
        found[i].netCents = static_cast<qint64>(std::floor(share));
        remainders.append(share - std::floor(share));
        given += found[i].netCents;
    }
    QList<qsizetype> order;
    for (qsizetype i = 0; i < found.size(); ++i)
        order.append(i);
    // The sort is stable, so equal remainders keep the order of fees() and the same invoice gives
    // the same lines each time.
    std::stable_sort(order.begin(), order.end(), [&remainders](qsizetype a, qsizetype b) {
        return remainders[a] > remainders[b];
    });
    // Each step moves one cent and brings `left` closer to 0, so the loop ends. It goes round
    // again if there are more cents than lines, and takes cents away when the floors gave too
    // much.
    qint64 left = taxable - given;
    for (qsizetype k = 0; left != 0; k = (k + 1) % order.size()) {
        found[order[k]].netCents += left > 0 ? 1 : -1;
        left += left > 0 ? -1 : 1;
    }
    return found;
}

namespace {

// What the document states of the invoice's figures, worked out once.
struct Figures
{
    bool flat = false;  // the flat-rate regime: no IVA, nothing withheld, every amount N2.2
    bool legal = false; // a company that withholds
    QString rate;
    // Whether the ENPAV contribution is stated at the invoice's rate; otherwise it goes in at 0%
    // with a Natura.
    bool enpavTaxed = false;
    // In cents, as are the amounts that follow.
    qint64 stampLine = 0;
    qint64 taxable = 0;
    qint64 enpav = 0;
    qint64 vat = 0;
    qint64 withholding = 0;
    qint64 total = 0;
    qint64 documentRounding = 0;
};

// Converts the invoice's amounts to cents and settles the regime, so that the write functions
// share the same numbers. The flat-rate regime takes precedence: it clears `legal` and
// `enpavTaxed` even when the invoice carries a withholding.
Figures figuresOf(const Invoice &invoice)
{
    Figures f;
    f.flat = FlatRate::applies(invoice);
    f.legal = isLegalPerson(invoice) && !f.flat;
    f.rate = f.flat ? QStringLiteral("0.00") : rateText(invoice.vatRate);
    f.enpavTaxed = !f.flat && enpavBearsVat(invoice);
    f.stampLine = FlatRate::chargedStampCents(invoice);
    f.taxable = cents(invoice.taxable);
    f.enpav = cents(invoice.enpav);
    f.vat = cents(invoice.vat);
    f.withholding = cents(invoice.withholding);
    // The document's total is what the paper prints: the fees' sum S to be paid (plus the
    // withholding a company pays the tax office itself); the cent the parts miss is stated as
    // the document's rounding. In the flat-rate regime the parts are the total, stamp included.
    const qint64 toPay = cents(Money::round(invoice.total.value_or(0), 2));
    const qint64 parts = f.taxable + f.enpav + f.vat + f.stampLine;
    // With 100.00 taxable, 2.00 ENPAV, 22.44 IVA, a withholding of 20.00 and 104.45 to be paid,
    // the total is 124.45 against parts of 124.44, and the document's rounding is 0.01. Without a
    // stored total, or in the flat-rate regime, the parts are the total and the rounding is 0.
    f.total = invoice.total && !f.flat ? toPay + f.withholding : parts;
    f.documentRounding = f.total - parts;
    return f;
}

// Who sends the file and to whom it goes.
void writeTransmission(Writer &w, const Recipient &recipient, const QString &studioTaxCode,
                       const QString &progressive)
{
    w.open("DatiTrasmissione");
    w.open("IdTrasmittente");
    w.text("IdPaese", QStringLiteral("IT"));
    w.text("IdCodice", studioTaxCode);
    w.close();
    w.text("ProgressivoInvio", progressive);
    w.text("FormatoTrasmissione", QStringLiteral("FPR12"));
    const QString code = recipient.code.trimmed().toUpper();
    const QString pec = recipient.pec.trimmed();
    // A real code is enough by itself, and a PEC kept beside it is not written. The PEC goes in
    // when the code is missing or all zeros.
    if (!code.isEmpty() && code != NoRecipient) {
        w.text("CodiceDestinatario", code);
    } else {
        w.text("CodiceDestinatario", NoRecipient);
        if (!pec.isEmpty())
            w.text("PECDestinatario", pec);
    }
    w.close(); // DatiTrasmissione
}

// The studio, which issues the invoice.
void writeSeller(Writer &w, const StudioData &studio, const QString &studioTaxCode,
                 const Invoice &invoice)
{
    w.open("CedentePrestatore");
    w.open("DatiAnagrafici");
    w.open("IdFiscaleIVA");
    w.text("IdPaese", QStringLiteral("IT"));
    w.text("IdCodice", studio.vatNumber.trimmed());
    w.close();
    w.text("CodiceFiscale", studioTaxCode);
    // A studio without a first name is written as a company, with its surname field as the name.
    writeNames(w, studio.name.trimmed().isEmpty(), studio.surname, studio.name);
    w.text("RegimeFiscale", FlatRate::regimeOf(invoice));
    w.close(); // DatiAnagrafici
    writeAddress(w, studio.address, studio.postCode, studio.town, studio.province);
    w.close(); // CedentePrestatore
}

// The client, who pays it.
void writeBuyer(Writer &w, const Client &client)
{
    w.open("CessionarioCommittente");
    w.open("DatiAnagrafici");
    // Either identifier is left out when empty, since the schema does not accept an empty element.
    // refusals() has already made sure that at least one of them is filled.
    if (!client.vatNumber.trimmed().isEmpty()) {
        w.open("IdFiscaleIVA");
        w.text("IdPaese", QStringLiteral("IT"));
        w.text("IdCodice", client.vatNumber.trimmed());
        w.close();
    }
    if (!client.taxCode.trimmed().isEmpty())
        w.text("CodiceFiscale", client.taxCode.trimmed().toUpper());
    writeNames(w, clientIsCompany(client), Surname::fromStorage(client.surname), client.firstName);
    w.close(); // DatiAnagrafici
    writeAddress(w, client.address, client.postCode, client.city, client.province);
    w.close(); // CessionarioCommittente
}

// The document's kind, date and number, the withholding, the stamp duty, the ENPAV block and the
// total; a credit note names the invoice it credits.
void writeGeneralData(Writer &w, const Subject &subject, const Figures &f)
{
    const Invoice &invoice = subject.invoice;
    w.open("DatiGenerali");
    w.open("DatiGeneraliDocumento");
    w.text("TipoDocumento", subject.credits ? QStringLiteral("TD04") : QStringLiteral("TD01"));
    w.text("Divisa", QStringLiteral("EUR"));
    const std::optional<QDate> day = invoiceDay(invoice.date);
    // An unreadable date would leave the element empty; generate() does not come this far with
    // one, because refusals() stops it.
    w.text("Data", day ? day->toString(Qt::ISODate) : QString());
    w.text("Numero", numberText(invoice));
    // The same flag adds the Ritenuta mark to each fee line, so the block and the marks appear
    // together.
    if (f.legal) {
        w.open("DatiRitenuta");
        w.text("TipoRitenuta", QStringLiteral("RT01"));
        w.text("ImportoRitenuta", amountText(f.withholding));
        w.text("AliquotaRitenuta", QStringLiteral("20.00"));
        w.text("CausalePagamento", QStringLiteral("A"));
        w.close();
    }
    // States the stamp duty on the document. What the client is charged for it is a separate line,
    // written from `stampLine`.
    if (f.flat && invoice.stamp) {
        w.open("DatiBollo");
        w.text("BolloVirtuale", QStringLiteral("SI"));
        w.text("ImportoBollo", amountText(cents(invoice.stamp)));
        w.close();
    }
    w.open("DatiCassaPrevidenziale");
    w.text("TipoCassa", QStringLiteral("TC11"));
    w.text("AlCassa", QStringLiteral("2.00"));
    w.text("ImportoContributoCassa", amountText(f.enpav));
    w.text("ImponibileCassa", amountText(f.taxable));
    // A contribution outside IVA is stated at 0% and must then give its Natura. writeLines() reads
    // the same flag to add the matching 0% summary; changing one without the other leaves a rate
    // without its summary, which sumProblems() refuses.
    w.text("AliquotaIVA", f.enpavTaxed ? f.rate : QStringLiteral("0.00"));
    if (!f.enpavTaxed)
        w.text("Natura", QStringLiteral("N2.2"));
    w.close();
    w.text("ImportoTotaleDocumento", amountText(f.total));
    if (f.documentRounding != 0)
        w.text("Arrotondamento", amountText(f.documentRounding));
    if (f.flat) {
        w.text("Causale", FlatRate::NoVatWording);
        w.text("Causale", FlatRate::NoWithholdingWording);
        if (invoice.stamp)
            w.text("Causale", FlatRate::VirtualStampWording);
    }
    w.close(); // DatiGeneraliDocumento
    // `credits` is what makes the document a credit note: it selects TD04 above and names the
    // credited invoice here. The amounts are written the same way for both kinds.
    if (subject.credits) {
        w.open("DatiFattureCollegate");
        w.text("IdDocumento", subject.credits->number);
        w.text("Data", subject.credits->date.toString(Qt::ISODate));
        w.close();
    }
    w.close(); // DatiGenerali
}

// One line per fee (and the stamp duty charged), then the summary of each rate.
void writeLines(Writer &w, const Invoice &invoice, const Figures &f)
{
    w.open("DatiBeniServizi");
    int number = 0;
    // These are the lines that refusals() has found not to be empty, worked out again from the
    // same invoice with the same result.
    for (const Line &line : lines(invoice)) {
        w.open("DettaglioLinee");
        w.text("NumeroLinea", QString::number(++number));
        w.text("Descrizione", line.description);
        w.text("PrezzoUnitario", amountText(line.netCents));
        w.text("PrezzoTotale", amountText(line.netCents));
        w.text("AliquotaIVA", f.rate);
        if (f.flat)
            w.text("Natura", QStringLiteral("N2.2"));
        if (f.legal)
            w.text("Ritenuta", QStringLiteral("SI"));
        w.close();
    }
    if (f.stampLine != 0) {
        w.open("DettaglioLinee");
        w.text("NumeroLinea", QString::number(++number));
        w.text("Descrizione", QStringLiteral("Rimborso imposta di bollo"));
        w.text("PrezzoUnitario", amountText(f.stampLine));
        w.text("PrezzoTotale", amountText(f.stampLine));
        w.text("AliquotaIVA", f.rate);
        w.text("Natura", QStringLiteral("N2.2"));
        w.close();
    }
    // The base may differ from the sum of the lines by a stated rounding, while the tax is the
    // invoice's own and is not worked out again.
    const Summary summary = taxedSummary(invoice);
    w.open("DatiRiepilogo");
    w.text("AliquotaIVA", f.rate);
    if (f.flat)
        w.text("Natura", QStringLiteral("N2.2"));
    if (summary.rounding != 0)
        w.text("Arrotondamento", amountText(summary.rounding));
    w.text("ImponibileImporto", amountText(summary.taxable()));
    w.text("Imposta", amountText(f.vat));
    if (f.flat)
        w.text("RiferimentoNormativo", FlatRate::SummaryWording);
    else
        w.text("EsigibilitaIVA", QStringLiteral("I"));
    w.close();
    // The contribution block names the 0% rate, so its summary is written even for no ENPAV.
    if (!f.flat && !f.enpavTaxed) {
        w.open("DatiRiepilogo");
        w.text("AliquotaIVA", QStringLiteral("0.00"));
        w.text("Natura", QStringLiteral("N2.2"));
        w.text("ImponibileImporto", amountText(f.enpav));
        w.text("Imposta", QStringLiteral("0.00"));
        w.close();
    }
    w.close(); // DatiBeniServizi
}

// The amount to pay is the document's total less the withholding, which takes figuresOf() back to
// the sum on the invoice: 124.45 - 20.00 = 104.45.
void writePayment(Writer &w, const Invoice &invoice, const Figures &f)
{
    w.open("DatiPagamento");
    w.text("CondizioniPagamento", QStringLiteral("TP02"));
    w.open("DettaglioPagamento");
    w.text("ModalitaPagamento", paymentCode(invoice.paymentType).value_or(QString()));
    w.text("ImportoPagamento", amountText(f.total - f.withholding));
    w.close();
    w.close(); // DatiPagamento
}

} // namespace

// Builds the whole file in memory and checks nothing: generate() runs refusals() first, and the
// finished text is examined afterwards. The figures are worked out once and passed on, so that the
// totals, the summaries and the payment agree.
QByteArray document(const Subject &subject, const StudioData &studio, const QString &progressive)
{
    const Figures figures = figuresOf(subject.invoice);
    const QString studioTaxCode = studio.taxCode.trimmed().toUpper();

    QByteArray out;
    Writer w(&out);
    QXmlStreamWriter &xml = w.xml();
    const QString ns =
        QStringLiteral("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2");
    xml.writeStartDocument();
    // Namespaces declared before the root is opened are attached to it. Only the root element is
    // written with a namespace, and so gets the prefix p; the Writer opens the elements inside it
    // with plain names, as the schema expects.
    xml.writeNamespace(ns, QStringLiteral("p"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2000/09/xmldsig#"), QStringLiteral("ds"));
    xml.writeStartElement(ns, QStringLiteral("FatturaElettronica"));
    xml.writeAttribute(QStringLiteral("versione"), QStringLiteral("FPR12"));

    w.open("FatturaElettronicaHeader");
    writeTransmission(w, subject.recipient, studioTaxCode, progressive);
    writeSeller(w, studio, studioTaxCode, subject.invoice);
    writeBuyer(w, subject.client.value_or(Client()));
    w.close(); // FatturaElettronicaHeader

    w.open("FatturaElettronicaBody");
    writeGeneralData(w, subject, figures);
    writeLines(w, subject.invoice, figures);
    writePayment(w, subject.invoice, figures);
    w.close(); // FatturaElettronicaBody
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

namespace {

// What an e-invoice's lines and ENPAV add up to by rate, and what its summaries state.
struct DocumentSums
{
    struct Totals
    {
        // The sum of PrezzoTotale over the lines at this rate, in cents.
        qint64 lines = 0;
        // The ENPAV contribution at this rate, in cents.
        qint64 fund = 0;
    };
    struct Stated
    {
        int rate = 0;
        qint64 rounding = 0;
        qint64 taxable = 0;
        qint64 tax = 0;
    };
    QHash<int, Totals> byRate; // rate in hundredths of a per cent
    QList<Stated> summaries;
    bool readable = true;
    QString unreadable; // why not
};

// Reads an amount or a rate back from the file, so "22.00" gives 2200. Text that is not a number
// counts as 0.
qint64 cents(const QString &text)
{
    return std::llround(text.trimmed().toDouble() * 100);
}

// Walks the XML once and keeps track of the block it is in: a line, the contribution or a summary.
// Values are collected while the block is open and are filed under its rate when it closes, since
// the rate may come after the amount, as it does in the lines. Working from the text, and not from
// the invoice, lets sumProblems() test what was really written.
DocumentSums readSums(const QByteArray &document)
{
    DocumentSums sums;
    QXmlStreamReader xml(document);
    QString block;
    qint64 blockAmount = 0;
    int blockRate = 0;
    DocumentSums::Stated stated;
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.name().toString();
        if (xml.isStartElement()) {
            if (name == QLatin1String("DettaglioLinee") ||
                name == QLatin1String("DatiCassaPrevidenziale") ||
                name == QLatin1String("DatiRiepilogo")) {
                // Starting a block clears the values of the one before, so a summary without an
                // Arrotondamento does not inherit the last one.
                block = name;
                blockAmount = 0;
                blockRate = 0;
                stated = DocumentSums::Stated();
                continue;
            }
            // Elements outside the three blocks are skipped. This matters for Arrotondamento,
            // which also occurs among the document's general data: that one rounds the total and
            // must not enter a summary.
            if (block.isEmpty())
                continue;
            // Reads up to the end tag of this element, with the text of whatever it contains, so
            // the closing tags met by the loop below are those of the blocks or of elements
            // outside them.
            const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (name == QLatin1String("AliquotaIVA")) {
                blockRate = static_cast<int>(cents(value));
                stated.rate = blockRate;
            } else if (name == QLatin1String("PrezzoTotale") ||
                       name == QLatin1String("ImportoContributoCassa")) {
                blockAmount = cents(value);
            } else if (name == QLatin1String("Arrotondamento")) {
                stated.rounding = cents(value);
            } else if (name == QLatin1String("ImponibileImporto")) {
                stated.taxable = cents(value);
            } else if (name == QLatin1String("Imposta")) {
                stated.tax = cents(value);
            }
        } else if (xml.isEndElement() && name == block) {
            // Indexing the hash creates the rate's entry even when the amount is 0, so a
            // contribution of 0.00 still asks for a summary of its rate.
            if (block == QLatin1String("DettaglioLinee"))
                sums.byRate[blockRate].lines += blockAmount;
            else if (block == QLatin1String("DatiCassaPrevidenziale"))
                sums.byRate[blockRate].fund += blockAmount;
            else
                sums.summaries.append(stated);
            block.clear();
        }
    }
    // The reader stops at the first error, so the sums gathered until then are incomplete and must
    // not be compared.
    if (xml.hasError()) {
        sums.readable = false;
        sums.unreadable = xml.errorString();
    }
    return sums;
}

} // namespace

// Recalculates each summary from the lines and the contribution of the same rate, and then looks
// for rates that have no summary. A file that cannot be read gives that one problem and nothing
// else, as its sums would mean little.
QStringList sumProblems(const QByteArray &document)
{
    const DocumentSums sums = readSums(document);
    QStringList found;
    if (!sums.readable) {
        found << QStringLiteral("Il file non si rilegge: %1").arg(sums.unreadable);
        return found;
    }
    QHash<int, bool> summarised;
    for (const DocumentSums::Stated &summary : sums.summaries) {
        summarised[summary.rate] = true;
        const QString rate = amountText(summary.rate);
        const DocumentSums::Totals totals = sums.byRate.value(summary.rate);
        const qint64 expected = totals.lines + totals.fund + summary.rounding;
        // The stated rounding is already part of `expected`; on top of it a difference of up to
        // one euro, 100 cents, is accepted.
        if (std::llabs(summary.taxable - expected) > 100)
            found << QStringLiteral("Imponibile dell'aliquota %1%: %2 dichiarati, ma righe e "
                                    "contributo ENPAV fanno %3")
                         .arg(rate, amountText(summary.taxable), amountText(expected));
        // Rates are kept in hundredths of a per cent, while taxMatches() takes whole per cents:
        // 2200 becomes 22. A rate such as 22.50 would be cut to 22 by the division, so the
        // remainder is tested as well and is reported as a problem.
        if (!taxMatches(summary.taxable, summary.rate / 100, summary.tax) ||
            summary.rate % 100 != 0)
            found << QStringLiteral("Imposta dell'aliquota %1%: %2 dichiarati, ma %3 x %1% fa "
                                    "un'altra cifra")
                         .arg(rate, amountText(summary.tax), amountText(summary.taxable));
    }
    // The opposite direction: the loop above starts from the summaries and cannot notice a rate
    // that has lines or a contribution but no summary.
    for (auto it = sums.byRate.cbegin(); it != sums.byRate.cend(); ++it) {
        if (!summarised.value(it.key()))
            found
                << QStringLiteral("Manca il riepilogo dell'aliquota %1%").arg(amountText(it.key()));
    }
    if (sums.summaries.isEmpty())
        found << QStringLiteral("Manca il riepilogo per aliquota IVA");
    return found;
}

// Puts the schema's findings into words a user can act on: placeOf() names the field, and the line
// number and the schema's own message follow in brackets. An empty list means the schema found
// nothing to object to.
QStringList schemaProblems(const QByteArray &document)
{
    QStringList found;
    for (const InvoiceSchema::Violation &violation : InvoiceSchema::check(document)) {
        if (violation.element.isEmpty()) {
            // The schema's own words, after ours.
            found << (violation.line > 0
                          ? QStringLiteral("Fattura elettronica non valida (riga %1): %2")
                                .arg(violation.line)
                                .arg(violation.message)
                          : violation.message);
            continue;
        }
        found << QStringLiteral("Fattura elettronica non valida: %1 non è accettato (riga %2: "
                                "%3)")
                     .arg(placeOf(violation))
                     .arg(violation.line)
                     .arg(violation.message);
    }
    return found;
}

// Relative to the directory the program is running in, so the folder changes if that does.
QString defaultFolder()
{
    return QDir::current().filePath(QStringLiteral("fatture-elettroniche"));
}

// Must be called inside the transaction that records the file, or two desks could take the same
// number. A return of 0 means the query failed, since the first progressive is 1.
int nextProgressive(const Connection &db)
{
    Query last(db, QStringLiteral("SELECT MAX(%1) AS ultimo FROM %2")
                       .arg(EInvoiceFileColumns::Progressive, EInvoiceFileColumns::Table));
    if (!last.exec())
        return 0;
    // MAX over an empty table gives one row holding NULL, which reads as 0, so the first file gets
    // 1. With 41 recorded, a kept value of 100 gives 100 and a kept value of 10 gives 42.
    const qint64 recorded = last.next() ? last.value(QStringLiteral("ultimo")).toLongLong() : 0;
    // The least progressive the studio's data keep (typed on "Dati fiscali dello studio", or
    // brought over from a desk's settings file) is taken when it is larger; read on this
    // connection, inside the caller's transaction.
    const qint64 kept = ClinicData::value(db, ClinicKeys::Progressive).toLongLong();
    return static_cast<int>(std::max(recorded + 1, kept));
}

// Loads the invoice and passes it to the other generate(). The connection is confined to the inner
// block because that function opens its own.
Outcome generate(qint64 number, int year, const QString &folder)
{
    Outcome outcome;
    std::optional<Subject> subject;
    {
        const Connection db;
        if (!db.isOpen()) {
            outcome.problems << QStringLiteral("Impossibile aprire il database");
            return outcome;
        }
        bool failed = false;
        subject = find(db, number, year, &failed);
        if (failed) {
            outcome.problems << QStringLiteral("Impossibile leggere la fattura dal database");
            return outcome;
        }
    }
    if (!subject) {
        outcome.problems
            << QStringLiteral("Nessuna fattura numero %1 dell'anno %2").arg(number).arg(year);
        return outcome;
    }
    return generate(*subject, folder);
}

// The order of the steps matters. Refusals come first, then the folder, the transaction and the
// progressive; the file is written and read back, and the progressive is recorded and committed
// last. A return before the commit leaves the progressive free for the next attempt. The result
// has either a path or problems, not both.
Outcome generate(const Subject &subject, const QString &folder)
{
    Outcome outcome;
    StudioData studio = Studio::load();
    // Runs before the folder is made or a progressive is looked up, so a refused invoice leaves no
    // trace.
    outcome.problems = refusals(subject, studio);
    if (!outcome.problems.isEmpty())
        return outcome;

    QDir target(folder);
    // The files carry names, tax codes and addresses: a folder made here, and the program's
    // own, are the owner's alone; a folder of the user's keeps its mode.
    const bool ours = !target.exists() || QFileInfo(folder).absoluteFilePath() ==
                                              QFileInfo(defaultFolder()).absoluteFilePath();
    // The second case concerns a folder that already exists, where mkpath() has nothing to create.
    if (ours ? !Files::makePrivateFolder(folder) : !target.mkpath(QStringLiteral("."))) {
        outcome.problems << QStringLiteral("Impossibile creare la cartella %1").arg(folder);
        return outcome;
    }
    const Connection db;
    // The progressive is taken and the file recorded in one transaction: another desk waits for
    // the commit and takes the next one (BEGIN IMMEDIATE; on a server the table is locked
    // against every other writer until the commit).
    Transaction transaction(db);
    if (!transaction.isActive() ||
        (Engine::isServer(db.database()) &&
         !Engine::execute(
             db,
             QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(EInvoiceFileColumns::Table)))) {
        outcome.problems << QStringLiteral("Impossibile leggere il progressivo dal database");
        return outcome;
    }
    int progressive = nextProgressive(db);
    if (progressive == 0) {
        outcome.problems << QStringLiteral("Impossibile leggere il progressivo dal database");
        return outcome;
    }
    // Every file name is used once: a progressive whose file is already there is skipped.
    const auto fileName = [&studio](int value) {
        return QStringLiteral("IT%1_%2.xml")
            .arg(studio.taxCode.trimmed().toUpper(), Studio::progressiveText(value));
    };
    // Files can lie in the folder without being recorded in this database. If 42 is next and the
    // files of 42 and 43 are there, 44 is taken. The limit is tested first, so the search ends
    // even when every name up to it is in use.
    while (progressive <= Studio::LastProgressive && target.exists(fileName(progressive)))
        ++progressive;
    if (progressive > Studio::LastProgressive) {
        outcome.problems << QStringLiteral("Progressivo esaurito: il prossimo supera 99999");
        return outcome;
    }
    // Absolute, so that the path returned to the caller does not depend on the current directory.
    const QString path = QFileInfo(target.filePath(fileName(progressive))).absoluteFilePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(document(subject, studio, Studio::progressiveText(progressive))) < 0 ||
            !file.flush()) {
            outcome.problems << QStringLiteral("Impossibile scrivere il file %1: %2")
                                    .arg(path, file.errorString());
            file.close();
            QFile::remove(path);
            return outcome;
        }
    }
    // What is checked is the file as it lies on disk.
    QFile written(path);
    // If the file cannot be opened the text stays empty, and sumProblems() then returns a problem,
    // because an empty document has no summaries. A failed read therefore ends like a failed
    // check.
    QByteArray text;
    if (written.open(QIODevice::ReadOnly))
        text = written.readAll();
    written.close();
    outcome.problems = schemaProblems(text) + sumProblems(text);
    if (!outcome.problems.isEmpty()) {
        // The progressive has not been recorded yet, so removing the file is enough to undo the
        // attempt.
        QFile::remove(path);
        return outcome;
    }
    // Recording comes after the checks, so the table lists files that passed them. If the insert
    // or the commit fails the file is removed too, otherwise it would carry a progressive that the
    // database does not know.
    if (Sql::insert(db, EInvoiceFileColumns::Table,
                    {{EInvoiceFileColumns::Progressive, progressive},
                     {EInvoiceFileColumns::InvoiceYear, subject.invoice.year},
                     {EInvoiceFileColumns::InvoiceNumber, subject.invoice.number},
                     {EInvoiceFileColumns::FileName, fileName(progressive)},
                     {EInvoiceFileColumns::DocumentKind,
                      subject.credits ? QStringLiteral("TD04") : QStringLiteral("TD01")}}) < 0 ||
        !transaction.commit()) {
        QFile::remove(path);
        outcome.problems << QStringLiteral("Impossibile registrare il progressivo nel database: "
                                           "il file non è stato tenuto");
        return outcome;
    }
    // Set only after the commit, so a path in the outcome means that the file is written, checked
    // and recorded.
    outcome.path = path;
    return outcome;
}

} // namespace ElectronicInvoice
