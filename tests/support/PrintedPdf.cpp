/*
 * Lists the PDF files that printing left in the stampe folder, relative to the current directory,
 * and extracts their text through pdftotext, whose "-" argument sends it to standard output.
 */
#include "support/PrintedPdf.h"

#include <QDir>
#include <QProcess>

QStringList printedPdfFiles()
{
    QDir folder("stampe");
    QStringList paths;
    for (const QString &name : folder.entryList({"*.pdf"}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

QString pdfText(const QString &path, const QStringList &options)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", QStringList(options) << path << "-");
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
