#include "core/Mail.h"

#include "core/Settings.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace {

const QString Group = QStringLiteral("posta/");

// A header's text in UTF-8 words (RFC 2047) when it is not plain ASCII.
QByteArray headerText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const bool plain =
        std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return c >= 0x20 && c < 0x7f; });
    if (plain)
        return utf8;
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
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

struct Upload
{
    QByteArray data;
    qsizetype sent = 0;
};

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

QString explained(CURLcode code, const char *detail, const MailSettings &settings)
{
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
        // The library's own words are English: only the server's reply code is kept.
        const QRegularExpressionMatch reply =
            QRegularExpression(QStringLiteral("\\b([45]\\d\\d)\\b"))
                .match(QString::fromUtf8(detail));
        if (reply.hasMatch())
            reason += QStringLiteral(" (risposta del server: %1)").arg(reply.captured(1));
        break;
    }
    }
    return reason;
}

} // namespace

QString MailSettings::missing() const
{
    if (server.trimmed().isEmpty())
        return QStringLiteral("Manca il server di posta nelle impostazioni");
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
    settings.port = file->value(Group + QStringLiteral("porta"), 587).toInt();
    settings.security = file->value(Group + QStringLiteral("sicurezza")).toString().toUpper() ==
                                QLatin1String("SSL")
                            ? MailSettings::Security::Ssl
                            : MailSettings::Security::StartTls;
    settings.user = file->value(Group + QStringLiteral("utente")).toString();
    settings.password = file->value(Group + QStringLiteral("password")).toString();
    settings.sender = file->value(Group + QStringLiteral("mittente")).toString();
    settings.subject = defaultSubject();
    settings.text = defaultText();
    settings.certificate = file->value(Group + QStringLiteral("certificato")).toString();
    return settings;
}

bool save(const MailSettings &settings)
{
    const std::unique_ptr<QSettings> file = Settings::open();
    file->setValue(Group + QStringLiteral("server"), settings.server);
    file->setValue(Group + QStringLiteral("porta"), settings.port);
    file->setValue(Group + QStringLiteral("sicurezza"),
                   settings.security == MailSettings::Security::Ssl ? QStringLiteral("SSL")
                                                                    : QStringLiteral("STARTTLS"));
    file->setValue(Group + QStringLiteral("utente"), settings.user);
    file->setValue(Group + QStringLiteral("password"), settings.password);
    file->setValue(Group + QStringLiteral("mittente"), settings.sender);
    file->setValue(Group + QStringLiteral("certificato"), settings.certificate);
    return Settings::saveOwnerOnly(*file);
}

QByteArray compose(const QString &from, const Message &message)
{
    QByteArray body = message.text.toUtf8();
    body.replace("\r\n", "\n");
    body.replace('\n', "\r\n");
    const QByteArray encoded = body.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + "\r\n";
    const QByteArray domain = address(from).mid(address(from).indexOf('@') + 1);
    return "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8() +
           "\r\nFrom: <" + address(from) + ">\r\nTo: <" + address(message.to) +
           ">\r\nSubject: " + headerText(QString(message.subject).remove(QLatin1Char('\n'))) +
           "\r\nMessage-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "@" +
           domain +
           ">\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           lines;
}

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
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (ready)
        m_handle->curl = curl_easy_init();
}

Session::~Session() = default;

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
    const QByteArray url = (ssl ? "smtps://" : "smtp://") + m_settings.server.trimmed().toUtf8() +
                           ':' + QByteArray::number(m_settings.port);
    const QByteArray from = '<' + address(m_settings.sender) + '>';
    const QByteArray to = '<' + address(message.to) + '>';
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray certificate = m_settings.certificate.toUtf8();
    Upload upload{compose(m_settings.sender, {message.to, message.subject, message.text}), 0};
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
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
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    const CURLcode code = curl_easy_perform(curl);
    // Nothing of this message stays with the handle, which keeps only the connection.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_slist_free_all(recipients);
    if (code == CURLE_OK)
        return {};
    return explained(code, detail, m_settings);
}

} // namespace Mail
