#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One HTTP POST to the Sistema Tessera Sanitaria's web services. Qt Network, with the
// libraries it brings (Kerberos, proxies), lives in a module of its own loaded at the first
// sending (StsNetworkModule.cpp), so that the program does not load it at every start.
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
    // The network failed, or the status is an error; `problem` says how, in Qt's words (or that
    // the module could not be loaded).
    bool failed = false;
    QString problem;
    QByteArray body;
};

// Sends the request and waits for the whole reply, or for the time limit.
Reply post(const Request &request);

} // namespace StsNetwork

// The module's one function, looked up by this name.
extern "C" void zampalogNetworkPost(const StsNetwork::Request &request, StsNetwork::Reply &reply);
