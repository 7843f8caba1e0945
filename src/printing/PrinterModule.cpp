// The printer module: built apart from the program with Qt Print Support, and loaded by
// PrinterDevice at the first page.

#include "printing/PrinterDevice.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

bool defaultPrinter(QString *name, bool *inError)
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return false;
    *name = printer.printerName();
    *inError = printer.state() == QPrinter::Error;
    return true;
}

QPagedPaintDevice *forPrinter(const QString &name, const QString &document)
{
    auto *printer = new QPrinter(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    printer->setDocName(document);
    printer->setCreator(QStringLiteral("Zampalog"));
    return printer;
}

QPagedPaintDevice *forPdf(const QString &path, const QString &document)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setDocName(document);
    printer->setCreator(QStringLiteral("Zampalog"));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setFullPage(true);
    return printer;
}

int resolution(QPagedPaintDevice *device)
{
    return static_cast<QPrinter *>(device)->resolution();
}

bool failed(QPagedPaintDevice *device)
{
    return static_cast<QPrinter *>(device)->printerState() == QPrinter::Error;
}

const PrinterModuleFunctions Functions{defaultPrinter, forPrinter, forPdf, resolution, failed};

} // namespace

extern "C" Q_DECL_EXPORT const PrinterModuleFunctions *zampalogPrinterModule()
{
    return &Functions;
}
