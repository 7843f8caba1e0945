#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The official schema of the electronic invoice (FatturaPA 1.2.2), built into the program, and
// the check of a file against it with libxml2, without network.
namespace InvoiceSchema {

struct Violation
{
    QString element; // the element at fault ("CAP"), empty when the file is not XML at all
    QString path;    // its ancestors and itself ("FatturaElettronica/.../Sede/CAP")
    int line = 0;
    QString message; // libxml2's own words
};

// Nothing when the document is valid. A schema that cannot be loaded is one violation.
QList<Violation> check(const QByteArray &document);

} // namespace InvoiceSchema
