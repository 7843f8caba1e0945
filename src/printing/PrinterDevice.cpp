#include "printing/PrinterDevice.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QPrinterInfo>

namespace PrinterDevice {

std::optional<Printer> defaultPrinter()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return std::nullopt;
    return Printer{printer.printerName(), printer.state() == QPrinter::Error};
}

std::unique_ptr<QPagedPaintDevice> forPrinter(const QString &printer, const QString &document)
{
    auto device =
        std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printer), QPrinter::HighResolution);
    device->setDocName(document);
    device->setCreator(QStringLiteral("Zampalog"));
    return device;
}

std::unique_ptr<QPagedPaintDevice> forPdf(const QString &path, const QString &document)
{
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(path);
    device->setDocName(document);
    device->setCreator(QStringLiteral("Zampalog"));
    device->setPageSize(QPageSize(QPageSize::A4));
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    device->setFullPage(true);
    return device;
}

int resolution(QPagedPaintDevice &device)
{
    return static_cast<QPrinter &>(device).resolution();
}

bool failed(QPagedPaintDevice &device)
{
    return static_cast<QPrinter &>(device).printerState() == QPrinter::Error;
}

} // namespace PrinterDevice
