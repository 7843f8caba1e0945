#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// One HTTP POST to the Sistema Tessera Sanitaria's web services. Qt Network, with the
// libraries it brings (Kerberos, proxies), lives in a plugin of its own (StsNetworkModule.cpp),
// loaded at the first sending: the core links QtCore and QtSql alone, and the start does not
// load Qt Network.
namespace StsNetwork {

struct Request
{
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    // The whole Authorization header's value.
    QByteArray authorization;
    int timeoutSeconds = 0;
};

struct Reply
{
    // The HTTP status, 0 when none came.
    int status = 0;
    bool timedOut = false;
    // The network failed, or the status is an error; `problem` says how, in Italian (or that
    // the plugin could not be loaded).
    bool failed = false;
    QString problem;
    QByteArray body;
};

// Sends the request and waits for the whole reply, or for the time limit.
Reply post(const Request &request);

// The plugin's file, in the program's folder or the installed modules' folder (Modules).
inline constexpr char PluginFile[] = "libzampalog_network.so";

} // namespace StsNetwork

// What the network plugin gives. Its id carries the version of Request and Reply: a change to
// either changes the version, so that a plugin of another version is refused, never called.
class StsNetworkPlugin
{
public:
    virtual ~StsNetworkPlugin() = default;
    virtual void post(const StsNetwork::Request &request, StsNetwork::Reply &reply) = 0;

protected:
    StsNetworkPlugin() = default;
    StsNetworkPlugin(const StsNetworkPlugin &) = default;
    StsNetworkPlugin &operator=(const StsNetworkPlugin &) = default;
};

#define ZAMPALOG_STS_NETWORK_IID "it.zampalog.Zampalog.StsNetwork/1.0"
Q_DECLARE_INTERFACE(StsNetworkPlugin, ZAMPALOG_STS_NETWORK_IID)
