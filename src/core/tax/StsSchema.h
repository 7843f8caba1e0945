#pragma once

#include <QByteArray>
#include <QStringList>

// The official schema of the Sistema Tessera Sanitaria's file (730_precompilata.xsd), built into
// the program, and the check of a file against it with libxml2, without network.
namespace StsSchema {

// Nothing when the document is valid; otherwise each violation in Italian, with the line and
// libxml2's own words. A schema that cannot be loaded is one problem.
QStringList problems(const QByteArray &document);

} // namespace StsSchema
