/*
 * Checks an XML document held in memory against an XSD built into the program, and turns each
 * libxml2 complaint into a line of Italian text. The schema is parsed on first use and shared by
 * all later calls, while the document tree and the validation context last for one call. The
 * schema must be there before the document is read, and violations come back through a callback
 * that fills the caller's list.
 */
#include "core/tax/StsSchema.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void loadSchemaResource()
{
    Q_INIT_RESOURCE(sts);
}

namespace StsSchema {

namespace {

// libxml2 calls this for each violation, with the pointer registered in problems() as data. An
// error may have no node, in which case the element is shown as "?".
void collect(void *data, xmlErrorPtr error)
{
    auto *found = static_cast<QStringList *>(data);
    QString element;
    if (error->node)
        element = QString::fromUtf8(
            reinterpret_cast<const char *>(static_cast<const xmlNode *>(error->node)->name));
    found->append(QStringLiteral("File per il Sistema TS non valido: riga %1, elemento %2: %3")
                      .arg(error->line)
                      .arg(element.isEmpty() ? QStringLiteral("?") : element,
                           QString::fromUtf8(error->message ? error->message : "").trimmed()));
}

// Parsed once, from the copy built into the program; the schema imports nothing.
xmlSchemaPtr schema()
{
    // A local static is initialised once even with several threads. A null from a failed load is
    // kept as well, so later calls give the same answer without trying again.
    static xmlSchemaPtr parsed = [] {
        // Must run before the ":/sts" path is opened: resources linked from a static library are
        // not registered until this is done.
        loadSchemaResource();
        QFile file(QStringLiteral(":/sts/730_precompilata.xsd"));
        if (!file.open(QIODevice::ReadOnly))
            return static_cast<xmlSchemaPtr>(nullptr);
        const QByteArray text = file.readAll();
        // The parser reads from this buffer without taking ownership, so text has to live until
        // xmlSchemaParse returns.
        xmlSchemaParserCtxtPtr context =
            xmlSchemaNewMemParserCtxt(text.constData(), static_cast<int>(text.size()));
        if (!context)
            return static_cast<xmlSchemaPtr>(nullptr);
        xmlSchemaPtr result = xmlSchemaParse(context);
        xmlSchemaFreeParserCtxt(context);
        return result;
    }();
    return parsed;
}

} // namespace

QStringList problems(const QByteArray &document)
{
    QStringList found;
    xmlSchemaPtr loaded = schema();
    if (!loaded)
        return {QStringLiteral("Impossibile leggere lo schema del file per il Sistema TS")};
    // NONET keeps the parser off the network, and the other two flags stop it printing on stderr.
    // Malformed XML gives a null document.
    xmlDocPtr doc =
        xmlReadMemory(document.constData(), static_cast<int>(document.size()), "sts.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return {QStringLiteral("Il file per il Sistema TS non è un documento XML leggibile")};
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(loaded);
    if (!context) {
        xmlFreeDoc(doc);
        return {QStringLiteral("Impossibile preparare il controllo del file per il Sistema TS")};
    }
    // Has to be set before validation starts. The context holds the address of found, so it is
    // freed while found still exists.
    xmlSchemaSetValidStructuredErrors(context, collect, &found);
    const int result = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(doc);
    // The result is positive for an invalid document and -1 for an internal error, which may come
    // without a callback. This line keeps an empty list meaning "valid".
    if (result != 0 && found.isEmpty())
        found << QStringLiteral("Il file per il Sistema TS non rispetta lo schema");
    return found;
}

} // namespace StsSchema
