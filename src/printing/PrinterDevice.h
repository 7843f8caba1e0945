#pragma once

#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;

// The system's printers, and the paged devices (Qt's QPrinter) that print on them or write PDF
// files. Qt Print Support, with CUPS behind it, lives in a module of its own
// (PrinterModule.cpp), loaded at the first page rather than at every start: `available`
// loads it, and the other functions are called only once it has said yes.
namespace PrinterDevice {

// Whether the module is loaded (at the first call); `problem` says why not.
bool available(QString *problem);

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

// What the module gives: its functions, in the order above.
struct PrinterModuleFunctions
{
    bool (*defaultPrinter)(QString *name, bool *inError);
    QPagedPaintDevice *(*forPrinter)(const QString &printer, const QString &document);
    QPagedPaintDevice *(*forPdf)(const QString &path, const QString &document);
    int (*resolution)(QPagedPaintDevice *device);
    bool (*failed)(QPagedPaintDevice *device);
};

// The module's one function, looked up by this name.
extern "C" const PrinterModuleFunctions *zampalogPrinterModule();
