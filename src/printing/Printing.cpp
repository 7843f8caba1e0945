#include "printing/Printing.h"

#include "printing/PainterPage.h"
#include "printing/PrinterDevice.h"
#include "ui/MessageOffer.h"
#include "ui/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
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

// Whether the print queue takes new jobs. Asked of CUPS itself (the library that Qt's printing
// already loads), as Qt does not tell; without CUPS the answer is yes.
bool acceptsJobs(const QString &printer)
{
    struct CupsOption
    {
        char *name;
        char *value;
    };
    struct CupsDestination
    {
        char *name;
        char *instance;
        int isDefault;
        int optionCount;
        CupsOption *options;
    };
    using GetNamedDest = CupsDestination *(*)(void *, const char *, const char *);
    using GetOption = const char *(*)(const char *, int, CupsOption *);
    using FreeDests = void (*)(int, CupsDestination *);

    static QLibrary cups(QStringLiteral("cups"), 2);
    const auto getNamedDest = reinterpret_cast<GetNamedDest>(cups.resolve("cupsGetNamedDest"));
    const auto getOption = reinterpret_cast<GetOption>(cups.resolve("cupsGetOption"));
    const auto freeDests = reinterpret_cast<FreeDests>(cups.resolve("cupsFreeDests"));
    if (!getNamedDest || !getOption || !freeDests)
        return true;
    CupsDestination *destination = getNamedDest(nullptr, printer.toUtf8().constData(), nullptr);
    if (!destination)
        return true;
    const char *accepting =
        getOption("printer-is-accepting-jobs", destination->optionCount, destination->options);
    const bool accepts = !accepting || qstrcmp(accepting, "false") != 0;
    freeDests(1, destination);
    return accepts;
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
        if (const std::optional<PrinterDevice::Printer> printer = PrinterDevice::defaultPrinter()) {
            // A stopped printer's queue takes a job without a word, and a queue that rejects
            // jobs loses it: say so now.
            if (printer->inError || !acceptsJobs(printer->name)) {
                Messages::error(unavailablePrinter(printer->name));
                return nullptr;
            }
            return PainterPage::forPrinter(printer->name, document);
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

namespace {

FileBatch *currentBatch = nullptr;

} // namespace

FileBatch::FileBatch() : m_outer(currentBatch)
{
    currentBatch = this;
}

FileBatch::~FileBatch()
{
    currentBatch = m_outer;
}

bool FileBatch::take(const QString &file, const QString &shown)
{
    if (!currentBatch)
        return false;
    currentBatch->m_files << file;
    currentBatch->m_shown << shown;
    return true;
}

void FileBatch::offer(std::function<void()> then)
{
    if (m_files.isEmpty()) {
        if (then)
            then();
        return;
    }
    if (m_files.size() == 1) {
        Messages::offer(
            PainterPage::fileWritten(m_shown.first()),
            [file = m_files.first()] { Messages::openFile(file); }, std::move(then));
        return;
    }
    const QString folder = QFileInfo(m_files.first()).absolutePath();
    Messages::offer(
        QStringLiteral("Le pagine non sono andate a una stampante: sono state salvate in %1 file "
                       "PDF nella cartella \"%2\".\nAprire la cartella ora?")
            .arg(m_files.size())
            .arg(QDir::toNativeSeparators(folder)),
        [folder] { Messages::openFile(folder); }, std::move(then));
}

} // namespace Printing
