#pragma once

#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;

// The system's printers, and the paged devices (Qt's QPrinter) that print on them or write PDF
// files: the one place that names Qt Print Support.
namespace PrinterDevice {

struct Printer
{
    QString name;
    // The queue is stopped, or the printer in error.
    bool inError = false;
};

// The system's default printer, if any.
std::optional<Printer> defaultPrinter();
// A device printing on the named printer, at its highest resolution.
std::unique_ptr<QPagedPaintDevice> forPrinter(const QString &printer, const QString &document);
// A device writing an A4 PDF file, at full page without margins.
std::unique_ptr<QPagedPaintDevice> forPdf(const QString &path, const QString &document);
// Its resolution in dots per inch.
int resolution(QPagedPaintDevice &device);
// Printing or writing the file failed.
bool failed(QPagedPaintDevice &device);

} // namespace PrinterDevice
