#include "invoicing/InvoicePrint.h"

#include "core/Clients.h"
#include "core/Money.h"
#include "core/Surname.h"
#include "printing/Letterhead.h"
#include "printing/Printing.h"

#include <memory>

namespace InvoicePrint {

namespace {

constexpr double TwipsPerCentimetre = 1440 / 2.54;
constexpr int AmountLabelWidth = 26;

struct AmountRow
{
    QString label;
    std::optional<double> value;
    bool bold = false;
};

QList<AmountRow> amountRows(const Invoice &invoice, bool cancelled)
{
    QList<AmountRow> rows = {
        {QStringLiteral("Importo vaccini"), invoice.vaccines},
        {QStringLiteral("Importo visita"), invoice.visit},
        {QStringLiteral("Importo chirurgia"), invoice.surgery},
        {QStringLiteral("Prestazioni mediche"), invoice.medical},
        {QStringLiteral("Importo Terapia"), invoice.therapy},
    };
    // The cancelled form has always left the laboratory row out.
    if (!cancelled)
        rows.append({QStringLiteral("Esami di Laboratorio"), invoice.laboratory});
    rows.append({QStringLiteral("Totale Imponibile"), invoice.taxable});
    rows.append({QStringLiteral("Enpav 2%"), invoice.enpav});
    rows.append({QStringLiteral("Iva 20%"), invoice.vat});
    rows.append({QStringLiteral("Ritenuta d'acconto 20%"), invoice.withholding});
    rows.append({QStringLiteral("Totale"), invoice.total, true});
    return rows;
}

const QStringList ConsentLines = {
    QStringLiteral("Il sottoscritto concede la propria"),
    QStringLiteral("autorizzazione al trattamento dei dati"),
    QStringLiteral("contenuti nella presente fattura,"),
    QStringLiteral("riservandosi di esercitare tutti i diritti"),
    QStringLiteral("di cui all'articolo 7 del D.lgs 196/2003"),
    QStringLiteral("e quindi di conoscere, cancellare,"),
    QStringLiteral("rettificare e aggiornare i dati contenuti"),
    QStringLiteral("nonchè opporsi al loro utilizzo."),
};

class InvoicePage
{
public:
    InvoicePage(Page &page, const Invoice &invoice, const InvoiceClient &client,
                const QString &numberLabel, bool cancelled)
        : m_page(page), m_invoice(invoice), m_client(client), m_numberLabel(numberLabel),
          m_cancelled(cancelled)
    {
    }

    void at(double x, double y, const QString &text, bool bold = false, double points = 12)
    {
        m_page.setFontSize(points);
        m_page.setBold(bold);
        m_page.moveTo(x, y);
        m_page.printLine(text);
        m_page.setBold(false);
    }

    // A row that follows one text line below the row before it.
    void next(double x, const QString &text, bool bold = false, double points = 12)
    {
        at(x, m_page.currentY(), text, bold, points);
    }

    void clientBlock(double top)
    {
        const double x = 10;
        at(x, top, QStringLiteral("Roma  ") + m_invoice.date);
        at(x, top + 0.5, QStringLiteral("Cognome  ") + Surname::fromStorage(m_client.surname));
        at(x, top + 1.0, QStringLiteral("Nome  ") + m_client.name);
        at(x, top + 1.5, QStringLiteral("Indirizzo  ") + m_client.address);
        at(x, top + 2.0, QStringLiteral("Città ") + m_client.city);
        at(x, top + 2.5, QStringLiteral("C.F.  ") + m_client.taxCode);
        at(x, top + 3.0, QStringLiteral("P.I.V.A.  ") + m_client.vatNumber);
    }

    void numberAndPayment(double y)
    {
        at(10, y, m_numberLabel + QString::number(m_invoice.number), true);
        at(14.5, y, QStringLiteral("Pagamento   ") + m_invoice.paymentType);
    }

    void amounts(double top)
    {
        bool first = true;
        for (const AmountRow &row : amountRows(m_invoice, m_cancelled)) {
            const QString text = row.label.leftJustified(AmountLabelWidth, QLatin1Char(' ')) +
                                 Money::text(row.value);
            if (first)
                at(0.5, top, text, row.bold);
            else
                next(0.5, text, row.bold);
            first = false;
        }
    }

    void letterheadAt(const QStringList &lines, double x, double y)
    {
        m_page.setFontSize(12);
        m_page.setBold(!m_cancelled);
        m_page.setItalic(true);
        for (const QString &line : lines) {
            m_page.moveTo(x, y);
            m_page.printLine(line);
            y = m_page.currentY();
        }
        m_page.setBold(false);
        m_page.setItalic(false);
    }

    void compose(const QStringList &letterhead)
    {
        m_page.setFontName(QStringLiteral("Courier New"));
        m_page.setFontSize(12);
        if (!m_cancelled)
            m_page.setPaperA4();
        m_page.setLineWidth(4);

        // The upper letterhead, in twips from the top left corner.
        m_page.setItalic(true);
        m_page.setBold(!m_cancelled);
        for (const QString &line : letterhead) {
            m_page.moveTo(0.5, m_page.currentY() * TwipsPerCentimetre);
            m_page.printLine(line);
        }
        m_page.setItalic(false);
        m_page.setBold(false);
        m_page.setFontSize(12);
        m_page.emptyLine();
        m_page.emptyLine();
        m_page.setUnit(Page::Unit::Centimetres);

        clientBlock(0.5);
        numberAndPayment(0);
        amounts(7.0);
        at(0.5, 12.2, QString(67, QLatin1Char('-')), false, 17);

        letterheadAt(letterhead, 0.5, 13.0);
        clientBlock(13.5);
        numberAndPayment(13.0);
        amounts(18.0);
        if (m_cancelled) {
            m_page.drawLine(0.5, 25, 20, 0);
            m_page.drawLine(0.5, 0, 20, 25);
        }
        bool first = true;
        for (const QString &line : ConsentLines) {
            if (first)
                at(10, 18.0, line, false, 10);
            else
                next(10, line, false, 10);
            first = false;
        }
        at(10, 22.0, QString(23, QLatin1Char(' ')) + QStringLiteral("Firma del Cliente"), false,
           10);
        m_page.setBold(false);
        m_page.setItalic(false);
        m_page.setUnderline(false);
    }

private:
    Page &m_page;
    const Invoice &m_invoice;
    const InvoiceClient &m_client;
    QString m_numberLabel;
    bool m_cancelled;
};

} // namespace

std::optional<InvoiceClient> fetchClient(const Connection &db, const QString &clientCode,
                                         bool *failed)
{
    const std::optional<Client> client = Clients::byCode(db, clientCode, failed);
    if (!client)
        return std::nullopt;
    return InvoiceClient{client->surname, client->firstName, client->address,
                         client->city,    client->taxCode,   client->vatNumber};
}

bool print(const Invoice &invoice, const InvoiceClient &client, const QString &cancelledLabel)
{
    const bool cancelled = invoice.state == Invoices::Cancelled;
    if (!cancelled && invoice.state != Invoices::Issued)
        return false;
    const std::optional<QStringList> letterhead = Letterhead::read(Letterhead::invoiceFile());
    if (!letterhead)
        return false;
    const std::unique_ptr<Page> page =
        Printing::openPage(QStringLiteral("Fattura %1-%2").arg(invoice.number).arg(invoice.year));
    if (!page)
        return false;
    InvoicePage(*page, invoice, client, cancelled ? cancelledLabel : ByClientLabel, cancelled)
        .compose(*letterhead);
    return page->endDocument();
}

} // namespace InvoicePrint
