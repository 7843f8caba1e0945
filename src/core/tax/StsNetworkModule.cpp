// The network plugin: built apart from the program with Qt Network, and loaded by
// StsNetwork::post at the first sending.

#include "core/tax/StsNetwork.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

class StsNetworkModule : public QObject, public StsNetworkPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZAMPALOG_STS_NETWORK_IID)
    Q_INTERFACES(StsNetworkPlugin)

public:
    void post(const StsNetwork::Request &request, StsNetwork::Reply &reply) override;
};

void StsNetworkModule::post(const StsNetwork::Request &request, StsNetwork::Reply &reply)
{
    QNetworkRequest sent(request.url);
    sent.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    sent.setRawHeader("SOAPAction", "\"\"");
    // Pre-emptive: the service does not ask for the credentials first.
    sent.setRawHeader("Authorization", request.authorization);
    sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager manager;
    QNetworkReply *answer = manager.post(sent, request.body);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&reply, answer] {
        reply.timedOut = true;
        answer->abort();
    });
    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(request.timeoutSeconds * 1000);
    if (!answer->isFinished())
        loop.exec();
    limit.stop();
    reply.status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.body = answer->readAll();
    reply.failed = answer->error() != QNetworkReply::NoError;
    reply.problem = answer->errorString();
    answer->deleteLater();
}

#include "StsNetworkModule.moc"
