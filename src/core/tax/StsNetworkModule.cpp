// The network plugin: built apart from the program with Qt Network, and loaded by
// StsNetwork::post at the first sending.

#include "core/tax/StsNetwork.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// What went wrong, in Italian: Qt's own texts are English.
QString problemOf(QNetworkReply::NetworkError error, int status)
{
    // Errors that a user would handle alike share one text. An HTTP error status has no case of
    // its own and falls to the lines after the switch.
    switch (error) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connessione rifiutata");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("il server ha chiuso la connessione");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("server non trovato");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("tempo di connessione scaduto");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("operazione interrotta");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("il certificato HTTPS del server non è valido");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("rete non disponibile");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("il server rimanda a un altro indirizzo");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("errore del proxy");
    default:
        break;
    }
    // An answer of 500 is reported by its HTTP status. When no answer came, the status is 0 and
    // Qt's own error number is shown.
    return status > 0 ? QStringLiteral("il server ha risposto con l'errore HTTP %1").arg(status)
                      : QStringLiteral("errore di rete %1").arg(int(error));
}

} // namespace

// Q_INTERFACES is what lets the qobject_cast in StsNetwork::post find the interface; without it
// the cast gives null.
class StsNetworkModule : public QObject, public StsNetworkPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZAMPALOG_STS_NETWORK_IID)
    Q_INTERFACES(StsNetworkPlugin)

public:
    void post(const StsNetwork::Request &request, StsNetwork::Reply &reply) override;
};

// Blocks the caller with a local event loop, so other events of the calling thread are still
// handled during the wait.
void StsNetworkModule::post(const StsNetwork::Request &request, StsNetwork::Reply &reply)
{
    QNetworkRequest sent(request.url);
    sent.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    sent.setRawHeader("SOAPAction", "\"\"");
    // Pre-emptive: the service does not ask for the credentials first.
    sent.setRawHeader("Authorization", request.authorization);
    // A redirect is not followed, so the credentials are not sent on to another address: a 302
    // comes back with that status.
    sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager manager;
    QNetworkReply *answer = manager.post(sent, request.body);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // abort() makes the answer emit finished, which ends the loop; the error then reads as a
    // cancelled operation, and timedOut tells it from others.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&reply, answer] {
        reply.timedOut = true;
        answer->abort();
    });
    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Seconds to milliseconds: 30 gives 30000. A limit left at 0 expires as soon as the loop runs.
    limit.start(request.timeoutSeconds * 1000);
    // If finished had already been emitted, nothing would end the loop.
    if (!answer->isFinished())
        loop.exec();
    limit.stop();
    reply.status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Read even after an error, so the body of a 500 reaches the caller. It must happen before
    // manager, the answer's parent, is destroyed.
    reply.body = answer->readAll();
    reply.failed = answer->error() != QNetworkReply::NoError;
    reply.problem = problemOf(answer->error(), reply.status);
    answer->deleteLater();
}

#include "StsNetworkModule.moc"
