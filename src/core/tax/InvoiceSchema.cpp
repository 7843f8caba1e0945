/*
 * Validates an invoice held in memory with libxml2 and turns each error it reports into a
 * Violation. check() gets the parsed schema from schema(), parses the document and runs the
 * validation, during which libxml2 calls structuredError(), and through it collect(), with the
 * result list as data. A failure before the validation also becomes a Violation, without element
 * or path, so callers have a single list to read.
 */
#include "core/tax/InvoiceSchema.h"

#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void loadSchemaResources()
{
    Q_INIT_RESOURCE(fatturapa);
}

namespace InvoiceSchema {

namespace {

const QString MainSchema = QStringLiteral("Schema_del_file_xml_FatturaPA_v1.2.2_local.xsd");
const QString SignatureSchema = QStringLiteral("xmldsig-core-schema.xsd");

// Runs while the document still exists: the names are copied out of its nodes here because check()
// frees it before returning.
void collect(void *data, const xmlError *error)
{
    auto *found = static_cast<QList<Violation> *>(data);
    Violation violation;
    if (error->node) {
        const auto *node = static_cast<const xmlNode *>(error->node);
        violation.element = QString::fromUtf8(reinterpret_cast<const char *>(node->name));
        // Climbs from the element to the root, putting each name in front: CAP, then Sede/CAP. The
        // document node above the root is not an element and ends the climb.
        for (const xmlNode *step = node; step && step->type == XML_ELEMENT_NODE;
             step = step->parent) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(step->name));
            violation.path =
                violation.path.isEmpty() ? name : name + QLatin1Char('/') + violation.path;
        }
    }
    violation.line = error->line;
    violation.message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    found->append(violation);
}

void structuredError(void *data, xmlErrorPtr error)
{
    collect(data, error);
}

// Parsed once: the schema's two files are copied from the program into a private folder, so
// that the import of the signature schema finds its neighbour and never the network.
xmlSchemaPtr schema(QString *problem)
{
    static xmlSchemaPtr parsed = nullptr;
    static QString failure;
    // A failed attempt is not repeated: later calls get the same null and the same failure text.
    static bool tried = false;
    if (!tried) {
        tried = true;
        loadSchemaResources();
        // Deleted with its copies at the end of this block, once xmlSchemaParse() has read them;
        // the parsed schema stays in memory for later calls.
        QTemporaryDir folder;
        bool copied = folder.isValid();
        for (const QString &name : {MainSchema, SignatureSchema}) {
            const QString target = folder.filePath(name);
            copied = copied && QFile::copy(QStringLiteral(":/fatturapa/") + name, target);
        }
        if (copied) {
            xmlSchemaParserCtxtPtr context =
                xmlSchemaNewParserCtxt(QFile::encodeName(folder.filePath(MainSchema)).constData());
            if (context) {
                parsed = xmlSchemaParse(context);
                xmlSchemaFreeParserCtxt(context);
            }
        }
        if (!parsed)
            failure = QStringLiteral("Impossibile leggere lo schema della fattura elettronica");
    }
    if (problem)
        *problem = failure;
    return parsed;
}

} // namespace

QList<Violation> check(const QByteArray &document)
{
    QList<Violation> found;
    QString problem;
    xmlSchemaPtr loaded = schema(&problem);
    if (!loaded) {
        found.append({QString(), QString(), 0, problem});
        return found;
    }
    // The flags keep libxml2 from printing parse errors; a null document is how they show here.
    xmlDocPtr doc =
        xmlReadMemory(document.constData(), static_cast<int>(document.size()), "fattura.xml",
                      nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        found.append(
            {QString(), QString(), 0, QStringLiteral("Il file non è un documento XML leggibile")});
        return found;
    }
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(loaded);
    if (!context) {
        xmlFreeDoc(doc);
        found.append(
            {QString(), QString(), 0, QStringLiteral("Impossibile preparare il controllo")});
        return found;
    }
    xmlSchemaSetValidStructuredErrors(context, structuredError, &found);
    const int result = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(doc);
    // Validation can fail without reporting an error; an empty list would then pass for a valid
    // document.
    if (result != 0 && found.isEmpty())
        found.append({QString(), QString(), 0, QStringLiteral("Il file non rispetta lo schema")});
    return found;
}

} // namespace InvoiceSchema
