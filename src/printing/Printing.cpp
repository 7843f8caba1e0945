#include "printing/Printing.h"

#include "ui/Messages.h"
#include "printing/PainterPage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace Printing {

namespace {

Destination &currentDestination()
{
    static Destination destination = Destination::Automatic;
    return destination;
}

Factory &currentFactory()
{
    static Factory factory;
    return factory;
}

QString safeFileName(const QString &document)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    QString name = document;
    name.replace(unsafe, QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("stampa") : name;
}

} // namespace

QString unavailablePrinter(const QString &printer)
{
    return QStringLiteral("La stampante \"%1\" non è disponibile: la pagina non è stata stampata")
        .arg(printer);
}

void setDestination(Destination destination)
{
    currentDestination() = destination;
}

Destination destination()
{
    return currentDestination();
}

QString pdfFolder()
{
    return QDir::current().absoluteFilePath(QStringLiteral("stampe"));
}

QString newPdfPath(const QString &document)
{
    const QString stem =
        QStringLiteral("%1/%2_%3")
            .arg(pdfFolder(), safeFileName(document),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString path = stem + QStringLiteral(".pdf");
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = QStringLiteral("%1_%2.pdf").arg(stem).arg(copy);
    return path;
}

std::unique_ptr<Page> openPage(const QString &document)
{
    if (currentFactory())
        return currentFactory()(document);
    if (currentDestination() == Destination::Automatic) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (!printer.isNull()) {
            // The queue accepts a job from a stopped printer without a word: say so now.
            if (printer.state() == QPrinter::Error) {
                Messages::error(unavailablePrinter(printer.printerName()));
                return nullptr;
            }
            return PainterPage::forPrinter(printer, document);
        }
    }
    return PainterPage::forPdf(newPdfPath(document), document);
}

void setPageFactory(Factory factory)
{
    currentFactory() = std::move(factory);
}

Recorder::Recorder()
{
    setPageFactory([this](const QString &document) {
        auto page = std::make_unique<RecordingPage>(document);
        m_pages.append(page->shared());
        return page;
    });
}

Recorder::~Recorder()
{
    setPageFactory({});
}

} // namespace Printing
