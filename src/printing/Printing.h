#pragma once

#include "printing/Page.h"
#include "printing/RecordingPage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Where a printed page goes.
namespace Printing {

enum class Destination {
    Automatic, // the system's default printer when there is one, else a PDF file
    PdfFiles,  // always a PDF file (tests, so that no page reaches a real printer)
};
void setDestination(Destination destination);
Destination destination();

// The message that no page was printed because the printer cannot take it.
QString unavailablePrinter(const QString &printer);

// A new page for the document (its name appears in the print queue or the file name); nullptr
// after reporting that no page can be made.
std::unique_ptr<Page> openPage(const QString &document);

// The folder of the PDF pages, stampe/ under the working directory, and a new file name in it
// for the document: "<document>_<yyyyMMdd_HHmmss>.pdf", never one that already exists.
QString pdfFolder();
QString newPdfPath(const QString &document);

// Replaces how openPage makes a page; an empty function restores the destination above.
using Factory = std::function<std::unique_ptr<Page>(const QString &document)>;
void setPageFactory(Factory factory);

// The PDF files that the documents printed while it lives were written to, offered once at
// the end (`offer`) instead of once per file: a run of letters asks one question.
class FileBatch
{
public:
    FileBatch();
    ~FileBatch();
    FileBatch(const FileBatch &) = delete;
    FileBatch &operator=(const FileBatch &) = delete;

    // Takes a written file; false when no batch lives.
    static bool take(const QString &file, const QString &shown);
    // Offers to open the file, or the folder of several, then runs `then` (at once without
    // files: the pages went to a printer).
    void offer(std::function<void()> then);

private:
    QStringList m_files;
    QStringList m_shown;
    FileBatch *m_outer;
};

// While it lives, every page is recorded instead of printed.
class Recorder
{
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    qsizetype count() const { return m_pages.size(); }
    const RecordingPage::Recording &page(qsizetype index) const { return *m_pages.at(index); }
    const RecordingPage::Recording &last() const { return *m_pages.constLast(); }
    void clear() { m_pages.clear(); }

private:
    QList<std::shared_ptr<const RecordingPage::Recording>> m_pages;
};

} // namespace Printing
