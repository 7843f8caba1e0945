#pragma once

#include <QString>
#include <QStringList>

// The PDF files printed under stampe/ in the working folder, in the order of their names.
QStringList printedPdfFiles();

// The text of a PDF file as pdftotext reads it, given these options too ("-layout"); empty
// when it cannot be read.
QString pdfText(const QString &path, const QStringList &options = {});
