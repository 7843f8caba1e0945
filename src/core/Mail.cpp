/*
 * Sends reminder e-mails over SMTP with libcurl and keeps the mail settings. Settings are loaded
 * from the program's settings file, checked by missing(), and handed to a Session, which holds one
 * curl handle for all its messages. Each send composes the whole message in memory, lets libcurl
 * pull it through readMessage, and collects the server's last refusal through watchServer. The
 * result is an Italian reason to show the user, or an empty string when the message was accepted.
 * The text helpers at the top keep addresses, names and subjects within the form and line lengths
 * of mail headers.
 */
#include "core/Mail.h"

#include "core/Settings.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace {

// Prefix of the mail keys, shared by load() and save() so that both address the same entries.
const QString Group = QStringLiteral("posta/");

// True for printable ASCII and for empty text. Control characters, tabs and line breaks fail, so
// headerText encodes them instead of writing them raw. Bytes from 0x80 up fail whether char is
// signed (negative) or not (above 0x7e).
bool isPlain(const QByteArray &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// A header's text in UTF-8 words (RFC 2047) when it is not plain ASCII or would make a line
// longer than 78 characters after its header's name. No word is longer than 75 characters and
// each after the first starts a folded line, so a long subject reaches the server in lines it
// takes; a word never splits a character.
QByteArray headerText(const QString &text, qsizetype nameLength = 9)
{
    const QByteArray utf8 = text.toUtf8();
    if (isPlain(utf8) && nameLength + utf8.size() <= 78)
        return utf8;
    // "=?UTF-8?B?" and "?=" take 12 of the 75 characters: 63 of base64, 45 bytes at most; the
    // first word shares its line with the header's name.
    constexpr qsizetype MaxBytes = 45;
    // Base64 turns 3 bytes into 4 characters, so the room left is counted in groups of 4. With the
    // 9 characters of "Subject: ", 78 - 9 - 12 = 57 gives 14 groups, 42 bytes: 56 characters plus
    // 12 plus 9 make a line of 77. With nameLength 6 the result is 45 and the line is exactly 78.
    const qsizetype firstBytes = std::min(MaxBytes, 3 * ((78 - nameLength - 12) / 4));
    QList<QByteArray> words;
    QByteArray word;
    for (const QChar *at = text.cbegin(); at != text.cend(); ++at) {
        QString one(*at);
        // A character outside the basic plane is two QChars, and neither half converts to UTF-8
        // alone: both are taken in one step.
        if (at->isHighSurrogate() && at + 1 != text.cend())
            one += *++at;
        const QByteArray bytes = one.toUtf8();
        // The limit is checked before the character is added, so a word may end a little short.
        // Fifty "è" (100 bytes) as a subject give words of 21, 22 and 7 letters: 42 bytes, then 44
        // because a 23rd letter would make 46, then the rest.
        if (word.size() + bytes.size() > (words.isEmpty() ? firstBytes : MaxBytes)) {
            words << word;
            word.clear();
        }
        word += bytes;
    }
    // The last word is still pending when the loop ends. It is not empty: empty text has already
    // been returned as plain.
    words << word;
    QByteArray result;
    for (const QByteArray &part : std::as_const(words)) {
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?UTF-8?B?" + part.toBase64() + "?=";
    }
    return result;
}

QByteArray address(const QString &text);

// The display name before the address ("Studio Zampa <studio@esempio.it>"), plain, quoted or in
// UTF-8 words, with no line breaks; empty when there is none.
QByteArray displayName(const QString &text)
{
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    // Covers both a text without "<" (-1) and one that starts with it (0): neither has a name.
    if (open <= 0)
        return {};
    QString name = text.left(open).trimmed();
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty())
        return {};
    const QByteArray utf8 = name.toUtf8();
    if (!isPlain(utf8) || utf8.size() > 70)
        return headerText(name, 6);
    QByteArray quoted = utf8;
    // Backslashes first: done after the quotes, this would double the backslashes just put before
    // them.
    quoted.replace('\\', "\\\\");
    quoted.replace('"', "\\\"");
    return '"' + quoted + '"';
}

// Only the address between angle brackets, or the whole text, with no line breaks: an address
// never adds a header.
QByteArray address(const QString &text)
{
    QString plain = text.trimmed();
    const qsizetype open = plain.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = plain.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        plain = plain.mid(open + 1, close - open - 1).trimmed();
    plain.remove(QLatin1Char('\r'));
    plain.remove(QLatin1Char('\n'));
    return plain.toUtf8();
}

// What the server answered, line by line: its last refusal is kept (never what the program
// sent, which holds the login).
int watchServer(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    // The data has no terminating zero, so its length must come from size.
    const QByteArray line(data, static_cast<qsizetype>(size));
    // SMTP replies starting with 4 or 5 are refusals, temporary or permanent. Each one overwrites
    // the one before, while a later "250" leaves it in place.
    if (line.size() >= 3 && (line[0] == '4' || line[0] == '5'))
        *static_cast<QByteArray *>(userData) = line;
    return 0;
}

// The composed message and how many of its bytes libcurl has taken so far. It must outlive the
// transfer, since libcurl holds only a pointer to it.
struct Upload
{
    QByteArray data;
    qsizetype sent = 0;
};

// libcurl calls this repeatedly, each time with a buffer of size * count bytes. Every call copies
// the next piece and moves `sent` on; returning 0 tells libcurl that the message is complete. A
// message of 100 bytes read into 64-byte buffers goes out as 64, 36 and then 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t bytes = size * count;
    const auto room = static_cast<qsizetype>(bytes);
    const qsizetype left = upload->data.size() - upload->sent;
    const qsizetype length = std::min(room, left);
    if (length <= 0)
        return 0;
    std::memcpy(buffer, upload->data.constData() + upload->sent, static_cast<size_t>(length));
    upload->sent += length;
    return static_cast<size_t>(length);
}

// The server's last refusal ("550 5.1.1 ..."), as the server wrote it, in printable characters.
QString serverReason(const QByteArray &reply)
{
    QString text = QString::fromUtf8(reply).trimmed();
    text.removeIf([](QChar c) { return !c.isPrint(); });
    return text.left(200);
}

// Turns a failed transfer into the sentence shown to the user. `detail` is libcurl's error text,
// possibly empty, and `reply` the refusal kept by watchServer. The server's words are added only
// for a refused recipient and in the default case; the other codes have advice of their own.
QString explained(CURLcode code, const char *detail, const QByteArray &reply,
                  const MailSettings &settings, const QString &to)
{
    const QString said = serverReason(reply);
    const QString because =
        said.isEmpty() ? QString() : QStringLiteral(" (risposta del server: %1)").arg(said);
    // A recipient refused is the message's fault, not the connection's.
    if (QByteArray(detail).startsWith("RCPT failed"))
        return QStringLiteral("indirizzo rifiutato dal server: %1%2").arg(to, because);
    const QString where = QStringLiteral("%1:%2").arg(settings.server).arg(settings.port);
    QString reason;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        reason = QStringLiteral("il server di posta %1 non è stato trovato: controllare il suo "
                                "nome nelle impostazioni")
                     .arg(settings.server);
        break;
    case CURLE_COULDNT_CONNECT:
        reason = QStringLiteral("il server di posta %1 non risponde: controllare la rete, il "
                                "server e la porta")
                     .arg(where);
        break;
    case CURLE_LOGIN_DENIED:
        reason = QStringLiteral("il server di posta ha rifiutato l'utente o la password: "
                                "controllarli nelle impostazioni");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        reason = QStringLiteral("il certificato del server di posta %1 non è valido o non è "
                                "riconosciuto: controllare il nome del server nelle impostazioni "
                                "o indicare il certificato del fornitore della posta")
                     .arg(settings.server);
        break;
    case CURLE_USE_SSL_FAILED:
        reason = QStringLiteral("il server di posta %1 non offre la connessione protetta "
                                "STARTTLS: scegliere SSL (di solito con la porta 465) nelle "
                                "impostazioni, o chiedere al fornitore della posta la porta giusta")
                     .arg(where);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        reason = QStringLiteral("la connessione protetta con il server di posta non è riuscita: "
                                "controllare la porta e il tipo di sicurezza (STARTTLS o SSL)");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        reason = QStringLiteral("il server di posta %1 non ha risposto in tempo: controllare la "
                                "rete e riprovare più tardi")
                     .arg(where);
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        reason = QStringLiteral("la connessione con il server di posta si è interrotta: "
                                "riprovare più tardi");
        break;
    default: {
        reason = QStringLiteral("il server di posta non ha accettato il messaggio: controllare "
                                "l'indirizzo del mittente e le impostazioni");
        // The server's full answer is preferred; the bare code is looked for only when no refusal
        // was captured.
        if (!because.isEmpty()) {
            reason += because;
            break;
        }
        // The library's own words are English: only the server's reply code is kept.
        const QRegularExpressionMatch code =
            QRegularExpression(QStringLiteral("\\b([45]\\d\\d)\\b"))
                .match(QString::fromUtf8(detail));
        if (code.hasMatch())
            reason += QStringLiteral(" (risposta del server: %1)").arg(code.captured(1));
        break;
    }
    }
    return reason;
}

// Failures every next message of the session would meet too.
bool failsEveryMessage(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
        return true;
    default:
        return false;
    }
}

} // namespace

// The first obstacle to sending, or an empty string when there is none. The exposed file comes
// first because load() has then dropped the password, and a login without it would fail for a less
// clear reason. User and password may be empty: send() then does not log in.
QString MailSettings::missing() const
{
    if (!exposedIn.isEmpty())
        return QStringLiteral("il file delle impostazioni %1 contiene la password della posta ma "
                              "è leggibile da altri utenti: renderlo privato (chmod 600) e "
                              "riaprire il programma")
            .arg(exposedIn);
    if (server.trimmed().isEmpty())
        return QStringLiteral("Manca il server di posta nelle impostazioni");
    // A port that is not a number in the file is read as 0 by toInt() and ends here too.
    if (port <= 0 || port > 65535)
        return QStringLiteral("La porta del server di posta non è valida");
    if (address(sender).isEmpty())
        return QStringLiteral("Manca l'indirizzo del mittente nelle impostazioni");
    return {};
}

namespace Mail {

QString defaultSubject()
{
    return QStringLiteral("Promemoria per {animale} - {studio}");
}

QString defaultText()
{
    return QStringLiteral("Gentile {cliente},\n"
                          "le ricordiamo che sono in scadenza:\n"
                          "{elenco}\n"
                          "La aspettiamo in studio; per fissare l'appuntamento ci telefoni.\n"
                          "Cordiali saluti\n"
                          "{studio}");
}

MailSettings load()
{
    const std::unique_ptr<QSettings> file = Settings::open();
    MailSettings settings;
    settings.server = file->value(Group + QStringLiteral("server")).toString();
    // 587 is the usual submission port with STARTTLS, and applies only when the key is absent.
    settings.port = file->value(Group + QStringLiteral("porta"), 587).toInt();
    // Anything but "SSL", in upper or lower case, means STARTTLS, a missing or misspelt value
    // included.
    settings.security = file->value(Group + QStringLiteral("sicurezza")).toString().toUpper() ==
                                QLatin1String("SSL")
                            ? MailSettings::Security::Ssl
                            : MailSettings::Security::StartTls;
    settings.user = file->value(Group + QStringLiteral("utente")).toString();
    settings.password = file->value(Group + QStringLiteral("password")).toString();
    // A password others can read is no secret any more: it is not used, and the user is told.
    if (!settings.password.isEmpty() && Settings::othersCanRead(*file)) {
        settings.password.clear();
        settings.exposedIn = file->fileName();
    }
    settings.sender = file->value(Group + QStringLiteral("mittente")).toString();
    settings.subject = defaultSubject();
    settings.text = defaultText();
    settings.certificate = file->value(Group + QStringLiteral("certificato")).toString();
    return settings;
}

// Subject and text are not written: load() fills them with the defaults each time. An empty
// password is stored as such, thus clearing the old one, unless exposedIn is set.
bool save(const MailSettings &settings)
{
    const std::unique_ptr<QSettings> file = Settings::open();
    file->setValue(Group + QStringLiteral("server"), settings.server);
    file->setValue(Group + QStringLiteral("porta"), settings.port);
    file->setValue(Group + QStringLiteral("sicurezza"),
                   settings.security == MailSettings::Security::Ssl ? QStringLiteral("SSL")
                                                                    : QStringLiteral("STARTTLS"));
    file->setValue(Group + QStringLiteral("utente"), settings.user);
    // A password left out because others could read it stays in the file, now private.
    if (!settings.password.isEmpty() || settings.exposedIn.isEmpty())
        file->setValue(Group + QStringLiteral("password"), settings.password);
    file->setValue(Group + QStringLiteral("mittente"), settings.sender);
    file->setValue(Group + QStringLiteral("certificato"), settings.certificate);
    return Settings::saveOwnerOnly(*file);
}

namespace {
// The value of the From header: the bare address in brackets, or the name followed by it.
QByteArray sender(const QString &from)
{
    const QByteArray name = displayName(from);
    if (name.isEmpty())
        return '<' + address(from) + '>';
    // The address on a line of its own when the name's last line has no room for it.
    const qsizetype lastLine = name.size() - (name.lastIndexOf('\n') + 1);
    // The 6 is "From: ", which shares the line only when the name is not folded; the 3 are the
    // space and the two brackets. A quoted name of 14 bytes with an address of 17 gives 6 + 14 +
    // 17 + 3 = 40, so both stay on one line.
    const bool room = (name.contains('\n') ? 0 : 6) + lastLine + address(from).size() + 3 <= 78;
    return name + (room ? " <" : "\r\n <") + address(from) + '>';
}
} // namespace

// Builds the headers, a blank line and the body, with CRLF line ends as SMTP wants. The body is
// always base64, so accents and long lines in the text need no further care.
QByteArray compose(const QString &from, const Message &message)
{
    QByteArray body = message.text.toUtf8();
    // Existing CRLFs are reduced to LF first; otherwise the next step would turn them into CR CR
    // LF.
    body.replace("\r\n", "\n");
    body.replace('\n', "\r\n");
    const QByteArray encoded = body.toBase64();
    QByteArray lines;
    // MIME allows at most 76 characters per base64 line: a body of 100 bytes encodes to 136
    // characters, in lines of 76 and 60.
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + "\r\n";
    // Without an "@", indexOf gives -1 and the whole address serves as the domain.
    const QByteArray domain = address(from).mid(address(from).indexOf('@') + 1);
    return "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8() +
           "\r\nFrom: " + sender(from) + "\r\nTo: <" + address(message.to) +
           ">\r\nSubject: " + headerText(QString(message.subject).remove(QLatin1Char('\n'))) +
           "\r\nMessage-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "@" +
           domain +
           ">\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           lines;
}

// Owns the curl handle and frees it with the session. It stays null when libcurl could not start,
// which send() checks.
struct Session::Handle
{
    CURL *curl = nullptr;
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

Session::Session(MailSettings settings)
    : m_settings(std::move(settings)), m_handle(std::make_unique<Handle>())
{
    // The global setup must come before any handle is made and runs once for the program, at the
    // first session; its outcome is remembered for later ones.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (ready)
        m_handle->curl = curl_easy_init();
}

// Defined here, where Handle is complete, as unique_ptr needs that to delete it.
Session::~Session() = default;

// Sends one message and waits for the outcome, at most the 60 seconds set below. Settings and
// recipient are checked before anything reaches the network.
QString Session::send(const Message &message)
{
    const QString missing = m_settings.missing();
    if (!missing.isEmpty())
        return missing;
    if (address(message.to).isEmpty())
        return QStringLiteral("manca l'indirizzo e-mail del cliente");
    CURL *curl = m_handle->curl;
    if (!curl)
        return QStringLiteral("la libreria di posta non si è avviata");

    const bool ssl = m_settings.security == MailSettings::Security::Ssl;
    // With smtps the connection is encrypted from the start; with smtp it begins in clear and
    // moves to TLS through STARTTLS.
    const QByteArray url = (ssl ? "smtps://" : "smtp://") + m_settings.server.trimmed().toUtf8() +
                           ':' + QByteArray::number(m_settings.port);
    const QByteArray from = '<' + address(m_settings.sender) + '>';
    const QByteArray to = '<' + address(message.to) + '>';
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray certificate = m_settings.certificate.toUtf8();
    Upload upload{compose(m_settings.sender, {message.to, message.subject, message.text}), 0};
    // libcurl does not copy this list, the error buffer or the upload: they must stay alive until
    // the transfer has ended. The strings passed as options are copied.
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // TLS is required, not just tried: a server without STARTTLS fails with CURLE_USE_SSL_FAILED
    // before login and message are sent. The cast matters because a variadic call does not convert
    // the value to the long libcurl reads.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Keeps libcurl from using signals for its timeouts, which would be a problem in a program
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    if (!certificate.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, certificate.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // Makes libcurl send a mail, taking its content from readMessage.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    QByteArray reply;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchServer);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &reply);
    // Needed for watchServer to be called at all; as it replaces libcurl's own output, nothing is
    // printed.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    const CURLcode code = curl_easy_perform(curl);
    // Switched off before its data pointer is cleared: watchServer writes through that pointer
    // without testing it.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, nullptr);
    // Nothing of this message stays with the handle, which keeps only the connection.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    // The handle outlives this call while `detail`, `upload` and the list do not, so its pointers
    // to them are dropped. `detail` itself keeps its text for explained() below.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_slist_free_all(recipients);
    if (code == CURLE_OK)
        return {};
    // Reached only when the transfer failed; success and the checks at the top leave the flag as
    // it was.
    m_stopsRun = failsEveryMessage(code);
    return explained(code, detail, reply, m_settings, QString::fromUtf8(address(message.to)));
}

} // namespace Mail
