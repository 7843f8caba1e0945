/*
 * Forwards printer and PDF requests to a table of functions supplied by a module loaded at run
 * time. available() fills the one shared pointer to that table, and the other functions read it,
 * so available() must have returned true first.
 */
#include "printing/PrinterDevice.h"

#include "core/Modules.h"

#include <QPagedPaintDevice>

namespace {

const PrinterModuleFunctions *loadedFunctions = nullptr;

// The module, which `available` loaded.
const PrinterModuleFunctions &loaded()
{
    Q_ASSERT(loadedFunctions);
    return *loadedFunctions;
}

} // namespace

namespace PrinterDevice {

bool available(QString *problem)
{
    // Once set, the pointer is kept and `problem` is left untouched; after a failure it stays
    // null, so the next call tries again.
    if (!loadedFunctions) {
        if (auto *entry = reinterpret_cast<decltype(&zampalogPrinterModule)>(Modules::function(
                QStringLiteral("libzampalog_printer.so"), "zampalogPrinterModule", problem)))
            loadedFunctions = entry();
    }
    return loadedFunctions != nullptr;
}

std::optional<Printer> defaultPrinter()
{
    Printer printer;
    if (!loaded().defaultPrinter(&printer.name, &printer.inError))
        return std::nullopt;
    return printer;
}

std::unique_ptr<QPagedPaintDevice> forPrinter(const QString &printer, const QString &document)
{
    // The module hands over a bare pointer, and the caller owns the device from here on.
    return std::unique_ptr<QPagedPaintDevice>(loaded().forPrinter(printer, document));
}

std::unique_ptr<QPagedPaintDevice> forPdf(const QString &path, const QString &document)
{
    return std::unique_ptr<QPagedPaintDevice>(loaded().forPdf(path, document));
}

int resolution(QPagedPaintDevice &device)
{
    return loaded().resolution(&device);
}

bool failed(QPagedPaintDevice &device)
{
    return loaded().failed(&device);
}

} // namespace PrinterDevice
