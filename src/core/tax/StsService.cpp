/*
 * Speaks SOAP with the Sistema TS: uploads a zip as a multipart message and asks for outcome,
 * error details and receipt by protocollo. Each call goes through post, which checks the address,
 * adds the credentials and turns transport failures into Italian problems. The reply is then
 * flattened into name and text pairs, from which the public functions pick their fields. The three
 * questions share ask, while the upload builds its own message and judges its own answer.
 * Throughout, an empty problem means success, so callers must test it before using the other
 * fields.
 */
#include "core/tax/StsService.h"

#include "core/Settings.h"
#include "core/tax/StsFile.h"
#include "core/tax/StsNetwork.h"
#include "core/tax/StsSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace StsService {

namespace {

// The four paths are appended to StsSettings::baseAddress() as they stand, leading slash included.
const QString UploadPath =
    QStringLiteral("/InvioTelematicoSS730pMtomWeb/InvioTelematicoSS730pMtomPort");
const QString OutcomePath = QStringLiteral("/EsitoStatoInviiWEB/EsitoInvioDatiSpesa730Service");
const QString ErrorsPath = QStringLiteral("/EsitoStatoInviiWEB/DettaglioErrori730Service");
const QString ReceiptPath = QStringLiteral("/Ricevute730ServiceWeb/ricevutePdf");

// The SOAP 1.1 namespace, which goes with the text/xml content type used for the requests.
const QString Envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The body is usable when problem is empty; it may also be filled beside a problem, as with a
// refused login.
struct Answer
{
    QString problem;
    QByteArray body;
};

// Only the service's own addresses go over plain HTTP: a private one on this computer.
QString addressProblem(const QUrl &url)
{
    // An address without a host is turned away first, since the scheme test alone would let it
    // through.
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Indirizzo del Sistema TS non valido: %1").arg(url.toString());
    if (url.scheme() == QLatin1String("https"))
        return {};
    // host() leaves out the port, so a local service may listen on any port. Plain http to another
    // host is refused, because each request carries the user and password in a header that is
    // merely base64.
    if (url.scheme() == QLatin1String("http") &&
        (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost")))
        return {};
    return QStringLiteral("Il Sistema TS si raggiunge solo con https: indirizzo %1 rifiutato")
        .arg(url.toString());
}

Answer post(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    Answer answer;
    const QUrl url(StsSettings::baseAddress() + path);
    // Checked before the credentials are read, so a refused address gets no request at all.
    answer.problem = addressProblem(url);
    if (!answer.problem.isEmpty())
        return answer;
    const StsSettings::Credentials credentials = StsSettings::credentials();
    StsNetwork::Request request;
    request.url = url;
    request.body = body;
    request.contentType = contentType;
    // HTTP Basic authentication: user, colon, password, in base64. The user is trimmed and put in
    // upper case, while the password goes exactly as stored, since its spaces and case count.
    request.authorization =
        "Basic " + (credentials.user.trimmed().toUpper() + QLatin1Char(':') + credentials.password)
                       .toUtf8()
                       .toBase64();
    request.timeoutSeconds = timeoutSeconds();
    const StsNetwork::Reply reply = StsNetwork::post(request);
    answer.body = reply.body;
    // The order of the tests decides the message: a timeout or a refused login gets its own advice
    // before the general communication failure is considered.
    if (reply.timedOut) {
        answer.problem = QStringLiteral("Il Sistema TS non ha risposto entro %1 secondi: riprovare "
                                        "più tardi")
                             .arg(timeoutSeconds());
    } else if (reply.status == 401 || reply.status == 403) {
        answer.problem = QStringLiteral("Il Sistema TS ha rifiutato l'accesso: controllare utente "
                                        "e password in \"Dati fiscali dello studio\"");
    } else if (reply.failed && reply.status != 500) {
        // Status 500 is kept out of this branch because SOAP 1.1 sends its faults with it: the
        // body then goes back to the caller, which reads the reason from it. A 500 with an empty
        // body falls to the next branch.
        answer.problem = QStringLiteral("Impossibile comunicare con il Sistema TS (%1): "
                                        "controllare la connessione a Internet e riprovare più "
                                        "tardi")
                             .arg(reply.problem);
    } else if (answer.body.isEmpty()) {
        answer.problem =
            QStringLiteral("Il Sistema TS non ha dato risposta (HTTP %1)").arg(reply.status);
    }
    return answer;
}

// The SOAP envelope inside a reply, which may come as one part of a multipart message.
QByteArray envelopeOf(const QByteArray &body)
{
    // Finds the prefixed opening tag and steps back to its "<", which drops multipart headers
    // before it. In "xx<s:Envelope></s:Envelope>yy", name is 4, start is 2 and close is 18, so 18
    // + 9 - 2 = 25 characters are taken, up to the last ">". The 9 is the length of "Envelope>".
    const qsizetype name = body.indexOf(":Envelope");
    const qsizetype start = name < 0 ? body.indexOf('<') : body.lastIndexOf('<', name);
    const qsizetype close = body.lastIndexOf("Envelope>");
    // Without a recognisable envelope the body goes on whole, and the XML reader decides whether
    // it can be read.
    if (start < 0 || close < start)
        return body;
    return body.mid(start, close + 9 - start);
}

// Every element's text by its local name, in document order.
QList<std::pair<QString, QString>> fieldsOf(const QByteArray &body, QString *problem)
{
    // A pair is added at each end tag, so children come before their parent: <a><b>1</b></a> gives
    // (b, 1) and then (a, empty). Clearing the text at both start and end tags keeps a child's
    // text out of its parent's, and the += joins text that the reader delivers in pieces.
    QList<std::pair<QString, QString>> fields;
    QXmlStreamReader xml(envelopeOf(body));
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            text.clear();
        else if (xml.isCharacters())
            text += xml.text();
        else if (xml.isEndElement()) {
            fields.append({xml.name().toString(), text.trimmed()});
            text.clear();
        }
    }
    // The fields read before the error are still returned, so the caller must look at problem
    // before using them.
    if (xml.hasError() && problem)
        *problem = QStringLiteral("Risposta del Sistema TS non leggibile");
    return fields;
}

// Takes the first element with that name at whatever depth. A missing element and an empty one
// both give an empty string.
QString field(const QList<std::pair<QString, QString>> &fields, const QString &name)
{
    for (const auto &[key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

// esitiNegativi, or a SOAP fault, in words; empty when there is none.
QString negative(const QList<std::pair<QString, QString>> &fields)
{
    // A descrizione counts when a codice came before it and has not been used yet, which leaves
    // out descriptions that belong to no code. The fields codice E1, descrizione x, descrizione y,
    // faultstring z give "E1 x; z".
    QStringList found;
    QString code;
    for (const auto &[key, value] : fields) {
        if (key == QLatin1String("codice")) {
            code = value;
        } else if (key == QLatin1String("descrizione") && !code.isEmpty()) {
            found << QStringLiteral("%1 %2").arg(code, value);
            code.clear();
        } else if (key == QLatin1String("faultstring")) {
            found << value;
        }
    }
    return found.join(QStringLiteral("; "));
}

// Builds the message common to the three questions, which differ in namespace and operation name.
// The operation is in the service's namespace, while the elements inside it are written without
// one.
QByteArray request(const QString &ns, const QString &operation, const QString &pincode,
                   const QString &protocol)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // Declared before any element is open, the two prefixes are written on the Envelope that
    // follows.
    xml.writeNamespace(Envelope, QStringLiteral("soapenv"));
    xml.writeNamespace(ns, QStringLiteral("ser"));
    xml.writeStartElement(Envelope, QStringLiteral("Envelope"));
    xml.writeEmptyElement(Envelope, QStringLiteral("Header"));
    xml.writeStartElement(Envelope, QStringLiteral("Body"));
    xml.writeStartElement(ns, operation);
    xml.writeStartElement(QStringLiteral("DatiInputRichiesta"));
    xml.writeTextElement(QStringLiteral("pinCode"), pincode);
    xml.writeTextElement(QStringLiteral("protocollo"), protocol);
    // The four ends close DatiInputRichiesta, the operation, Body and Envelope; Header was written
    // as an empty element and needs none.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// A call of the outcome services: the fields of the answer, or the problem.
QList<std::pair<QString, QString>> ask(const QString &path, const QString &ns,
                                       const QString &operation, const QString &protocol,
                                       const QString &pincode, QString *problem)
{
    // *problem must come in empty, because it is tested again after the parsing to see whether the
    // reply could be read.
    const Answer answer =
        post(path, request(ns, operation, pincode, protocol), "text/xml; charset=utf-8");
    if (!answer.problem.isEmpty()) {
        *problem = answer.problem;
        return {};
    }
    const auto fields = fieldsOf(answer.body, problem);
    if (!problem->isEmpty())
        return {};
    // A missing esitoChiamata counts as a failure too, which is how a SOAP fault is caught here:
    // it has no such field, and negative() supplies its text.
    if (field(fields, QStringLiteral("esitoChiamata")) != QLatin1String("0")) {
        const QString why = negative(fields);
        *problem =
            QStringLiteral("Il Sistema TS risponde: %1")
                .arg(why.isEmpty() ? field(fields, QStringLiteral("descrizioneEsito")) : why);
        // With neither a reason nor a description the message would end at the colon, so words are
        // added for it.
        if (problem->endsWith(QLatin1String(": ")))
            *problem += QStringLiteral("nessun dato");
    }
    return fields;
}

} // namespace

int timeoutSeconds()
{
    // toInt() gives 0 for text that is not a number, so such a value falls back to 120 just as
    // zero or a negative one does; 30 stays 30.
    const int seconds = Settings::open()->value(QStringLiteral("sts/attesa"), 120).toInt();
    return seconds > 0 ? seconds : 120;
}

Upload upload(const QString &zipPath, const QString &encryptedPincode, const QString &ownerTaxCode)
{
    Upload result;
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("Impossibile leggere il file %1").arg(zipPath);
        return result;
    }
    // The whole zip is held in memory, and once more inside the multipart body.
    const QByteArray zip = file.readAll();
    const QString name = QFileInfo(zipPath).fileName();

    QByteArray soap;
    QXmlStreamWriter xml(&soap);
    const QString ns = QStringLiteral("http://ejb.invioTelematicoSS730p.sanita.finanze.it/");
    xml.writeStartDocument();
    xml.writeNamespace(Envelope, QStringLiteral("soapenv"));
    xml.writeNamespace(ns, QStringLiteral("ejb"));
    xml.writeStartElement(Envelope, QStringLiteral("Envelope"));
    xml.writeEmptyElement(Envelope, QStringLiteral("Header"));
    xml.writeStartElement(Envelope, QStringLiteral("Body"));
    xml.writeStartElement(ns, QStringLiteral("inviaFileMtom"));
    xml.writeTextElement(QStringLiteral("nomeFileAllegato"), name);
    xml.writeTextElement(QStringLiteral("pincodeInvianteCifrato"), encryptedPincode);
    xml.writeStartElement(QStringLiteral("datiProprietario"));
    xml.writeTextElement(QStringLiteral("cfProprietario"), ownerTaxCode);
    xml.writeEndElement();
    // The zip is not inside the XML: the xop Include points to it by "cid:documento", which must
    // match the Content-ID of the second part.
    xml.writeStartElement(QStringLiteral("documento"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2004/08/xop/include"),
                       QStringLiteral("xop"));
    xml.writeEmptyElement(QStringLiteral("http://www.w3.org/2004/08/xop/include"),
                          QStringLiteral("Include"));
    xml.writeAttribute(QStringLiteral("href"), QStringLiteral("cid:documento"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();

    // A fresh UUID makes it practically impossible for the boundary to occur within the zip's
    // bytes.
    const QByteArray boundary = "MIMEBoundary_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Type: application/xop+xml; charset=UTF-8; type=\"text/xml\"\r\n";
    // <root> is the name given by the start parameter of the content type, which tells the service
    // which part holds the envelope. The empty line closes the part's headers.
    body += "Content-Transfer-Encoding: 8bit\r\nContent-ID: <root>\r\n\r\n";
    body += soap + "\r\n";
    body += "--" + boundary + "\r\n";
    body += "Content-Type: application/zip\r\nContent-Transfer-Encoding: binary\r\n";
    body += "Content-ID: <documento>\r\n\r\n";
    // The zip goes in as raw bytes, as its binary transfer encoding declares; base64 here would
    // contradict that header.
    body += zip + "\r\n";
    body += "--" + boundary + "--\r\n";
    const Answer answer = post(UploadPath, body,
                               "multipart/related; type=\"application/xop+xml\"; start=\"<root>\"; "
                               "start-info=\"text/xml\"; boundary=\"" +
                                   boundary + "\"");
    if (!answer.problem.isEmpty()) {
        result.problem = answer.problem;
        return result;
    }
    const auto fields = fieldsOf(answer.body, &result.problem);
    if (!result.problem.isEmpty())
        return result;
    result.code = field(fields, QStringLiteral("codiceEsito"));
    result.description = field(fields, QStringLiteral("descrizioneEsito"));
    result.protocol = field(fields, QStringLiteral("protocollo"));
    // Both are required: code 000 without a protocollo is a problem as well, since nothing could
    // then be recorded or asked about the file. With a code the message shows it and its
    // description; without one it shows the fault, or says that the reply had no outcome.
    if (result.code != QLatin1String("000") || result.protocol.isEmpty()) {
        const QString fault = negative(fields);
        result.problem =
            QStringLiteral("Il Sistema TS non ha accolto il file %1: %2")
                .arg(name, result.code.isEmpty()
                               ? (fault.isEmpty() ? QStringLiteral("risposta senza esito") : fault)
                               : QStringLiteral("%1 %2").arg(result.code, result.description));
    }
    return result;
}

Outcome outcome(const QString &protocol, const QString &encryptedPincode)
{
    Outcome result;
    const auto fields =
        ask(OutcomePath, QStringLiteral("http://esitoinvio.p730.sanita.sogei.it/"),
            QStringLiteral("EsitoInvii"), protocol, encryptedPincode, &result.problem);
    if (!result.problem.isEmpty())
        return result;
    // toInt() gives 0 when it fails, and 0 is a real state, shown as in progress. The flag tells
    // the two apart, and a missing or unreadable state becomes -1 with a problem.
    bool known = false;
    result.state = field(fields, QStringLiteral("stato")).toInt(&known);
    if (!known) {
        result.state = -1;
        result.problem =
            QStringLiteral("Il Sistema TS non dà lo stato dell'invio %1").arg(protocol);
    }
    result.description = field(fields, QStringLiteral("descrizione"));
    // A count that is missing or not a number becomes 0.
    result.sent = field(fields, QStringLiteral("nInviati")).toLongLong();
    result.accepted = field(fields, QStringLiteral("nAccolti")).toLongLong();
    result.warnings = field(fields, QStringLiteral("nWarnings")).toLongLong();
    result.errors = field(fields, QStringLiteral("nErrori")).toLongLong();
    return result;
}

Errors errors(const QString &protocol, const QString &encryptedPincode)
{
    Errors result;
    const auto fields =
        ask(ErrorsPath, QStringLiteral("http://dettaglioerrori.p730.sanita.sogei.it/"),
            QStringLiteral("DettaglioErrori"), protocol, encryptedPincode, &result.problem);
    // The csv field is a zip in base64, which errorRows unpacks and reads.
    if (result.problem.isEmpty())
        result.documents =
            errorRows(QByteArray::fromBase64(field(fields, QStringLiteral("csv")).toLatin1()));
    return result;
}

Receipt receipt(const QString &protocol, const QString &encryptedPincode)
{
    Receipt result;
    const auto fields =
        ask(ReceiptPath, QStringLiteral("http://ricevutapdf.p730.sanita.sogei.it/"),
            QStringLiteral("RicevutaPdf"), protocol, encryptedPincode, &result.problem);
    if (result.problem.isEmpty()) {
        result.pdf = QByteArray::fromBase64(field(fields, QStringLiteral("pdf")).toLatin1());
        // A missing pdf field decodes to nothing and fails this test too, so the callers do not
        // store an empty or foreign file as the receipt.
        if (!result.pdf.startsWith("%PDF"))
            result.problem = QStringLiteral("La ricevuta del Sistema TS non è un PDF");
    }
    return result;
}

// Reads the error list out of each file in the zip, one document per line. A document with several
// errors gives several entries.
QList<Sts::DocumentError> errorRows(const QByteArray &zip)
{
    QList<Sts::DocumentError> found;
    for (const QByteArray &csv : StsFile::unzipAll(zip)) {
        const QList<QByteArray> lines = csv.split('\n');
        for (const QByteArray &line : lines) {
            const QStringList cells = QString::fromUtf8(line).trimmed().split(QLatin1Char(';'));
            // Cell 10 is the highest one read, so a line needs 11 cells; blank lines drop out here
            // as well.
            if (cells.size() < 11)
                continue;
            const auto cell = [&cells](int i) {
                QString text = cells.at(i).trimmed();
                // One pair of enclosing quotes is removed. The size test keeps a lone quote, which
                // both starts and ends the text, from being taken for a pair.
                if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) &&
                    text.endsWith(QLatin1Char('"')))
                    text = text.mid(1, text.size() - 2);
                return text;
            };
            if (cell(9).isEmpty() || cell(9).startsWith(QLatin1String("CODICE")))
                continue; // the heading
            // DocumentError carries the date in ISO form: 05/03/2024 becomes 2024-03-05. A date
            // that cannot be read is kept as it came, so the error itself is not lost.
            const QDate issued = QDate::fromString(cell(5), QStringLiteral("dd/MM/yyyy"));
            found.append({cell(7), issued.isValid() ? issued.toString(Qt::ISODate) : cell(5),
                          QStringLiteral("%1 %2").arg(cell(9), cell(10))});
        }
    }
    return found;
}

} // namespace StsService
