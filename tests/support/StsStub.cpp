/*
 * Answers HTTP requests on a loopback port from Qt signals, so the test's event loop must run
 * while a client waits. read() gathers one whole request per connection and applies the connection
 * faults, then handle() checks the login and either passes the file to upload() or answers a query
 * about an earlier one. The two share the protocollo: upload() notes under it the documents
 * already held, and the later outcome and error queries look them up. The public settings are read
 * as requests arrive, so a test can change them between requests.
 */
#include "support/StsStub.h"

#include "core/tax/StsFile.h"
#include "core/tax/StsSchema.h"

#include <QDate>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

// The operation names the wrapper element: "EsitoInvii" gives ns2:EsitoInviiResponse. `inner` goes
// in as it is, so it must already be well-formed XML.
QByteArray envelope(const QByteArray &ns, const QByteArray &operation, const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope "
           "xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><ns2:" +
           operation + "Response xmlns:ns2=\"" + ns + "\">" + inner + "</ns2:" + operation +
           "Response></S:Body></S:Envelope>";
}

QByteArray response(int status, const QByteArray &reason, const QByteArray &body)
{
    // Content-Length counts bytes of the body, and "Connection: close" matches read(), which
    // disconnects after each answer.
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
           "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Every element's text by local name.
QList<std::pair<QString, QString>> fields(const QByteArray &xml)
{
    // Pairs come in the order elements end, children before their parent. An Include is listed
    // twice, first with its href and then with its own empty text, so the first value is the one
    // to use. Malformed XML ends the loop with what was found so far.
    QList<std::pair<QString, QString>> found;
    QXmlStreamReader reader(xml);
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            text.clear();
            if (reader.name() == QLatin1String("Include"))
                found.append({QStringLiteral("Include"),
                              reader.attributes().value(QStringLiteral("href")).toString()});
        } else if (reader.isCharacters()) {
            // The reader may deliver one element's text in several pieces.
            text += reader.text();
        } else if (reader.isEndElement()) {
            found.append({reader.name().toString(), text.trimmed()});
            text.clear();
        }
    }
    return found;
}

QStringList valuesOf(const QList<std::pair<QString, QString>> &all, const QString &name)
{
    // Values keep document order. Callers take value(0), which is an empty string when the element
    // is absent.
    QStringList values;
    for (const auto &[key, value] : all) {
        if (key == name)
            values << value;
    }
    return values;
}

// Each documentoSpesa of a file: its operation, its idSpesa's dataEmissione and numDocumento.
struct SentDocument
{
    QString operation;
    QString issued;
    QString number;
};

QList<SentDocument> documentsOf(const QByteArray &xml)
{
    QList<SentDocument> found;
    QXmlStreamReader reader(xml);
    // The names of the elements now open, outermost first, so that text can be judged by its
    // ancestors as well as by its own element.
    QStringList open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            open << reader.name().toString();
            if (reader.name() == QLatin1String("documentoSpesa"))
                found.append(SentDocument());
        } else if (reader.isEndElement()) {
            open.removeLast();
        } else if (reader.isCharacters() && !found.isEmpty() && open.size() >= 2) {
            const QString name = open.last();
            // The date and number count only inside idSpesa; elements of the same name elsewhere
            // in the document would otherwise be appended to them.
            const bool inIdSpesa = open.contains(QLatin1String("idSpesa"));
            if (name == QLatin1String("flagOperazione"))
                found.last().operation += reader.text();
            else if (inIdSpesa && name == QLatin1String("dataEmissione"))
                found.last().issued += reader.text();
            else if (inIdSpesa && name == QLatin1String("numDocumento"))
                found.last().number += reader.text();
        }
    }
    return found;
}

// The error CSV naming these documents (dataEmissione ISO, numDocumento) as already held.
QByteArray heldCsv(const QStringList &documents)
{
    QByteArray csv = "CF PROPRIETARIO;COD REGIONE;COD ASL;COD SSA;PARTITA IVA;DATA EMISSIONE;"
                     "DOCUMENTO FISCALE DISPOSITIVO;DOCUMENTO FISCALE NUMERO;TIPO SPESA;CODICE "
                     "ERRORE;DESCRIZIONE ERRORE\n";
    for (const QString &document : documents) {
        // The entry "2027-01-15 A 7" splits at its first space only: the date becomes 15/01/2027
        // and the number stays "A 7".
        const QDate issued = QDate::fromString(document.section(' ', 0, 0), Qt::ISODate);
        csv += ";;;;01234567897;" + issued.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() +
               ";1;" + document.section(' ', 1).toLatin1() + ";SV;E030;" + StsStub::HeldError +
               "\n";
    }
    return StsFile::zip(QStringLiteral("errori.csv"), csv);
}

} // namespace

StsStub::StsStub(QString user, QString password, Decrypt decrypt)
    : m_user(std::move(user)), m_password(std::move(password)), m_decrypt(std::move(decrypt))
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The buffer goes with its socket, so a later socket at the same address cannot
                // inherit old bytes. The socket is sending this signal, hence deleteLater() rather
                // than a direct delete.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

StsStub::~StsStub()
{
    m_server.close();
}

bool StsStub::start()
{
    // Port 0 lets the system pick a free one, so address() is usable only after this succeeds.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString StsStub::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void StsStub::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    // A request can arrive over several signals. Until it is whole, this method returns and leaves
    // the bytes in the buffer for the next call.
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(),
                           lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = headers.value("content-length").toLongLong();
    // With the blank line found at 120 and a Content-Length of 300, the request is whole at 424
    // bytes. A missing length counts as 0.
    if (buffer.size() < end + 4 + length)
        return;
    const QByteArray body = buffer.mid(end + 4, length);
    const QByteArray path = lines.value(0).split(' ').value(1);
    // Body and path are copies by now. `buffer` must not be used below: aborting the socket can
    // remove its entry from m_buffers and leave the reference dangling.
    buffer.clear();
    paths << QString::fromLatin1(path);
    // The connection stays open with no answer, so the client has to reach its own time limit.
    if (mode == Mode::Silent)
        return;
    // This comes before handle(), so a dropped request leaves only its path. With dropAfter at 1,
    // the first upload sees 0 files and is answered, while the second sees 1 and is dropped.
    if (mode == Mode::Drop ||
        (dropAfter >= 0 && path.endsWith("Port") && files.size() >= dropAfter)) {
        socket->abort();
        return;
    }
    const QByteArray answer = handle(path, headers, body);
    // The protocolli made by upload() start with 2, and a refused upload has an empty one, so only
    // accepted files use up loseAnswers. handle() has already run: the file is kept although the
    // client never learns of it.
    if (path.endsWith("Port") && loseAnswers > 0 && answer.contains("<protocollo>2")) {
        --loseAnswers;
        socket->abort();
        return;
    }
    // The answer is captured by value because the reply may run after this method has returned.
    const auto reply = [socket, answer] {
        socket->write(answer);
        socket->flush();
        socket->disconnectFromHost();
    };
    if (path.endsWith("Port") && answerDelay > 0)
        QTimer::singleShot(answerDelay, socket, reply);
    else
        reply();
}

QByteArray StsStub::handle(const QByteArray &path, const QHash<QByteArray, QByteArray> &headers,
                           const QByteArray &body)
{
    // The header must match exactly, scheme included, and is checked before uploads and queries
    // alike; a refused request records no file or pincode.
    const QByteArray expected =
        "Basic " + (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64();
    if (headers.value("authorization") != expected) {
        ++refusedLogins;
        return response(401, "Unauthorized", QByteArray());
    }
    if (path.endsWith("InvioTelematicoSS730pMtomPort"))
        return upload(headers, body);
    const auto asked = fields(body);
    const QString pin = m_decrypt(valuesOf(asked, QStringLiteral("pinCode")).value(0));
    pincodes << pin;
    const QByteArray protocol = valuesOf(asked, QStringLiteral("protocollo")).value(0).toLatin1();
    const QStringList held = m_alreadyHeld.value(protocol);
    // Held documents turn the default state 2 into 3. Any other state set by the test wins: 5
    // stays 5 even with documents held.
    const int answered = held.isEmpty() || state != 2 ? state : 3;
    if (path.endsWith("EsitoInvioDatiSpesa730Service")) {
        // The counts are fixed and do not follow the uploaded file; only the protocollo and the
        // state vary.
        const QByteArray inner =
            "<DatiOutputRichiesta><esitoChiamata>0</esitoChiamata><descrizioneEsito>OK"
            "</descrizioneEsito><esitiPositivi><dettagliEsito><protocollo>" +
            protocol + "</protocollo><dataInvio>01-02-2027 10:00:00</dataInvio><stato>" +
            QByteArray::number(answered) + "</stato><descrizione>stato " +
            QByteArray::number(answered) +
            "</descrizione><nInviati>2</nInviati><nAccolti>1</nAccolti><nWarnings>0</nWarnings>"
            "<nErrori>1</nErrori></dettagliEsito></esitiPositivi></DatiOutputRichiesta>";
        return response(200, "OK",
                        envelope("http://esitoinvio.p730.sanita.sogei.it/", "EsitoInvii", inner));
    }
    if (path.endsWith("DettaglioErrori730Service")) {
        // The test's own errorsZip comes first, then a CSV made from the held documents. With
        // neither, the answer is a negative outcome instead of an empty csv.
        const QByteArray csv = errorsZip.isEmpty() && !held.isEmpty() ? heldCsv(held) : errorsZip;
        const QByteArray inner =
            csv.isEmpty()
                ? QByteArray("<DatiOutputRichiesta><esitoChiamata>1</esitoChiamata><esitiNegativi>"
                             "<dettaglioEsitoNegativo><codice>WS37</codice><descrizione>NESSUN "
                             "ERRORE</descrizione></dettaglioEsitoNegativo></esitiNegativi>"
                             "</DatiOutputRichiesta>")
                : "<DatiOutputRichiesta><esitoChiamata>0</esitoChiamata><esitiPositivi>"
                  "<dettagliEsito><csv>" +
                      csv.toBase64() +
                      "</csv></dettagliEsito></esitiPositivi></DatiOutputRichiesta>";
        return response(
            200, "OK",
            envelope("http://dettaglioerrori.p730.sanita.sogei.it/", "DettaglioErrori", inner));
    }
    // This must stand before the next branch, which matches the same path and would send a
    // receipt.
    if (path.endsWith("ricevutePdf") && refuseReceipts) {
        const QByteArray inner = "<DatiOutputRichiesta><esitoChiamata>1</esitoChiamata>"
                                 "<esitiNegativi><dettaglioEsitoNegativo><codice>WS20</codice>"
                                 "<descrizione>RICEVUTA NON DISPONIBILE</descrizione>"
                                 "</dettaglioEsitoNegativo></esitiNegativi></DatiOutputRichiesta>";
        return response(200, "OK",
                        envelope("http://ricevutapdf.p730.sanita.sogei.it/", "RicevutaPdf", inner));
    }
    if (path.endsWith("ricevutePdf")) {
        // Not a full PDF, just a header line holding the protocollo, by which a test can tell
        // whose receipt it got.
        const QByteArray inner = "<DatiOutputRichiesta><esitoChiamata>0</esitoChiamata>"
                                 "<esitiPositivi><dettagliEsito><pdf>" +
                                 QByteArray("%PDF-1.4 ricevuta " + protocol).toBase64() +
                                 "</pdf></dettagliEsito></esitiPositivi></DatiOutputRichiesta>";
        return response(200, "OK",
                        envelope("http://ricevutapdf.p730.sanita.sogei.it/", "RicevutaPdf", inner));
    }
    return response(404, "Not Found", QByteArray());
}

QByteArray StsStub::upload(const QHash<QByteArray, QByteArray> &headers, const QByteArray &body)
{
    const QByteArray type = headers.value("content-type");
    // The boundary may be quoted or bare; the capture leaves the quotes out.
    static const QRegularExpression boundaryOf(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const QString boundary = boundaryOf.match(QString::fromLatin1(type)).captured(1);
    if (!type.startsWith("multipart/related") || !type.contains("application/xop+xml") ||
        boundary.isEmpty()) {
        // Only a request that is not MTOM stops here. The checks further down add to `problems`
        // and go on, so one upload can report several faults and still be given a protocollo.
        problems << QStringLiteral("not an MTOM request: ") + QString::fromLatin1(type);
        return response(500, "Error", QByteArray());
    }
    QByteArray soap;
    QByteArray zip;
    const QByteArray separator = "--" + boundary.toLatin1();
    qsizetype at = body.indexOf(separator);
    // Each part lies between two separators. The closing one has none after it, which ends the
    // loop, and text before the first is skipped.
    while (at >= 0) {
        const qsizetype next = body.indexOf(separator, at + separator.size());
        if (next < 0)
            break;
        QByteArray part = body.mid(at + separator.size(), next - at - separator.size());
        const qsizetype split = part.indexOf("\r\n\r\n");
        const QByteArray head = part.left(split);
        QByteArray content = part.mid(split + 4);
        // The line break before a separator belongs to the separator. Left in place, it would add
        // two bytes to the zip and to the size reported back.
        if (content.endsWith("\r\n"))
            content.chop(2);
        // Parts are told apart by their Content-ID, so their order in the body does not matter.
        if (head.contains("Content-ID: <root>"))
            soap = content;
        else if (head.contains("Content-ID: <documento>"))
            zip = content;
        at = next;
    }
    const auto asked = fields(soap);
    if (valuesOf(asked, QStringLiteral("Include")).value(0) != QLatin1String("cid:documento"))
        problems << QStringLiteral("no xop:Include of the attachment");
    const QString name = valuesOf(asked, QStringLiteral("nomeFileAllegato")).value(0);
    fileNames << name;
    // The limits include the extension: "ab.zip" has 6 characters and passes, "a.zip" has 5 and is
    // reported.
    if (name.size() < 6 || name.size() > 60 || !name.endsWith(QLatin1String(".zip")))
        problems << QStringLiteral("bad nomeFileAllegato ") + name;
    pincodes << m_decrypt(valuesOf(asked, QStringLiteral("pincodeInvianteCifrato")).value(0));
    owners << valuesOf(asked, QStringLiteral("cfProprietario")).value(0);
    const QByteArray xml = StsFile::unzip(zip);
    if (xml.isEmpty())
        problems << QStringLiteral("the attachment is not a zip of one file");
    const QStringList invalid = StsSchema::problems(xml);
    if (!invalid.isEmpty())
        problems << invalid;
    const auto document = fields(xml);
    for (const QString &field : {QStringLiteral("cfProprietario"), QStringLiteral("cfCittadino")}) {
        for (const QString &value : valuesOf(document, field)) {
            // Success is judged by length, 16 characters as in a personal codice fiscale. A
            // failure text such as "<not decrypted>" has 15 and is therefore reported.
            if (m_decrypt(value).size() != 16)
                problems << QStringLiteral("%1 not decryptable").arg(field);
        }
    }
    // Files are kept whatever uploadCode says, so refused ones also count towards dropAfter.
    files << xml;
    const bool taken = uploadCode == QLatin1String("000");
    // The first is 27010112345000001: the fixed 13 digits and then 1 padded to four. The number
    // moves on even when the upload is refused and its protocollo is not sent.
    const QByteArray protocol =
        QByteArray("2701011234500") + QByteArray::number(nextProtocol++).rightJustified(4, '0');
    if (keepsDocuments && taken) {
        for (const SentDocument &document : documentsOf(xml)) {
            const QString id = document.issued + QLatin1Char(' ') + document.number;
            // A document sent as new again stays held and is noted against this file. The set
            // changes during the loop, so a new document repeated within one file is noted as
            // well. C frees the document, and any other operation leaves it held.
            if (document.operation == QLatin1String("I") && m_held.contains(id))
                m_alreadyHeld[protocol] << id;
            else if (document.operation == QLatin1String("C"))
                m_held.remove(id);
            else
                m_held.insert(id);
        }
    }
    // A refusal still travels with HTTP status 200: the client has to read codiceEsito, and finds
    // the protocollo empty.
    const QByteArray inner =
        "<return><codiceEsito>" + uploadCode.toLatin1() +
        "</codiceEsito><dataAccoglienza>01-02-2027</dataAccoglienza>"
        "<descrizioneEsito>" +
        (uploadCode == QLatin1String("000") ? QByteArray("in attesa di elaborazione")
                                            : QByteArray("PINCODE ERRATO")) +
        "</descrizioneEsito><dimensioneFileAllegato>" + QByteArray::number(zip.size()) +
        "</dimensioneFileAllegato><nomeFileAllegato>" + name.toLatin1() +
        "</nomeFileAllegato><protocollo>" +
        (uploadCode == QLatin1String("000") ? protocol : QByteArray()) + "</protocollo></return>";
    return response(
        200, "OK",
        envelope("http://ejb.invioTelematicoSS730p.sanita.finanze.it/", "inviaFileMtom", inner));
}
