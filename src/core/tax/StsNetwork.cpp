#include "core/tax/StsNetwork.h"

#include "core/Modules.h"

#include <QMutex>
#include <QMutexLocker>

namespace StsNetwork {

Reply post(const Request &request)
{
    // Looked for again at the next sending while it is missing.
    static QMutex loading;
    static StsNetworkPlugin *plugin = nullptr;
    Reply reply;
    {
        const QMutexLocker lock(&loading);
        if (!plugin) {
            plugin = qobject_cast<StsNetworkPlugin *>(Modules::plugin(
                QString::fromLatin1(PluginFile), ZAMPALOG_STS_NETWORK_IID, &reply.problem));
        }
    }
    if (!plugin) {
        reply.failed = true;
        return reply;
    }
    plugin->post(request, reply);
    return reply;
}

} // namespace StsNetwork
