#include "printing/PainterPage.h"

#include "core/Files.h"
#include "printing/PrinterDevice.h"
#include "printing/Printing.h"
#include "ui/MessageOffer.h"
#include "ui/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <utility>

std::unique_ptr<PainterPage> PainterPage::forPrinter(const QString &printer,
                                                     const QString &document)
{
    return std::unique_ptr<PainterPage>(
        new PainterPage(PrinterDevice::forPrinter(printer, document), QString(), printer));
}

std::unique_ptr<PainterPage> PainterPage::forPdf(const QString &path, const QString &document)
{
    return std::unique_ptr<PainterPage>(new PainterPage(PrinterDevice::forPdf(path, document), path,
                                                        QDir::toNativeSeparators(path)));
}

QString PainterPage::fileWritten(const QString &path)
{
    return QStringLiteral("La pagina non è andata a una stampante: è stata salvata nel file "
                          "PDF \"%1\".\nAprire il file ora?")
        .arg(path);
}

PainterPage::PainterPage(std::unique_ptr<QPagedPaintDevice> printer, QString file, QString where)
    : m_printer(std::move(printer)), m_file(std::move(file)), m_where(std::move(where))
{
}

PainterPage::~PainterPage()
{
    // Covers a page dropped before endDocument(): the painting ends while its device still exists.
    if (m_painter.isActive())
        m_painter.end();
}

bool PainterPage::start()
{
    // The painter is tried only once. After a failure each later drawing is skipped quietly, and
    // finish() reports it a single time.
    if (m_started)
        return !m_failed;
    m_started = true;
    if (!m_file.isEmpty()) {
        // A printed page carries names and addresses: the owner alone reads it, as the
        // database.
        Files::makePrivateFolder(QFileInfo(m_file).absolutePath());
        // Comes before begin(), so that the device writes into a file already made private.
        Files::createPrivate(m_file);
    }
    m_failed = !m_painter.begin(m_printer.get());
    if (!m_failed) {
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        // A file's page starts where a printer's printable area starts, so that the file
        // printed later at full size looks like a page printed directly.
        if (!m_file.isEmpty())
            m_painter.translate(toPixels(PdfMargin), toPixels(PdfMargin));
    }
    return !m_failed;
}

double PainterPage::toPixels(double centimetres) const
{
    // At 300 dots per inch, 2.54 cm give 300 pixels and PdfMargin, a sixth of an inch, gives 50.
    return centimetres / 2.54 * PrinterDevice::resolution(*m_printer);
}

void PainterPage::choosePaperA4()
{
    // A new size cannot alter a page already being painted, so the paper has to be chosen before
    // the first drawing.
    if (!m_started)
        m_printer->setPageSize(QPageSize(QPageSize::A4));
}

void PainterPage::drawText(double x, double y, const QString &text, const Style &style)
{
    if (!start())
        return;
    const QFont font = Page::font(style);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, m_printer.get());
    // QPainter places text by its baseline while Page gives the top left corner, hence the added
    // ascent. It is measured on the device itself, to be in the same pixels as the position.
    m_painter.drawText(QPointF(toPixels(x), toPixels(y) + metrics.ascent()), text);
}

void PainterPage::drawSegment(double x1, double y1, double x2, double y2, int widthPixels)
{
    if (!start())
        return;
    QPen pen(Qt::black);
    // The width is in the device's own pixels and is not converted, so the same number prints
    // thinner at a higher resolution.
    pen.setWidth(widthPixels);
    // Square caps reach half the width past each end, which closes the corners where lines meet.
    pen.setCapStyle(Qt::SquareCap);
    m_painter.setPen(pen);
    m_painter.drawLine(QPointF(toPixels(x1), toPixels(y1)), QPointF(toPixels(x2), toPixels(y2)));
}

void PainterPage::startNextPage()
{
    // A failed device is reported once, when the document ends.
    if (start() && !m_printer->newPage())
        m_failed = true;
}

bool PainterPage::finish()
{
    const bool started = start();
    const bool ended = started && m_painter.end();
    if (!started || !ended || PrinterDevice::failed(*m_printer)) {
        if (!m_file.isEmpty())
            Messages::error(
                QStringLiteral("Impossibile scrivere il file di stampa \"%1\"").arg(m_where));
        else
            Messages::error(Printing::unavailablePrinter(m_where));
        return false;
    }
    if (!m_file.isEmpty()) {
        Files::tighten(m_file);
        if (!Printing::FileBatch::take(m_file, m_where))
            Messages::offer(fileWritten(m_where), [file = m_file] { Messages::openFile(file); });
    }
    return true;
}
