#pragma once

#include <QString>
#include <QStringList>

// Every table of the database as a CSV file, for the clinic's own archive or a move to another
// program: UTF-8, a header row, RFC 4180 quoting, CR LF line ends, one file per table named
// after it (Anagrafica.csv). A cell of bytes (an attached file) is a file of its own beside the
// CSV, in a folder named after the table ("Allegati/12_contenuto"), and the cell names it.
namespace Export {

struct Result
{
    bool ok = false;
    QStringList files; // "Anagrafica.csv: 12 righe", in the order written
    QString error;     // in Italian
};

Result toCsv(const QString &folder, const QString &database);
// The same files from the server in use (see Engine.h): the tables and columns of the layout,
// named as the file names them, rows in storing order, numbers written as SQLite writes them.
Result serverToCsv(const QString &folder);

// One field as RFC 4180 writes it: quoted when it holds a comma, a quote or a line break.
QByteArray csvField(const QByteArray &utf8);

} // namespace Export
