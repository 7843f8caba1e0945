/*
 * Passes a request to the function found in the network module, and returns a failed reply when
 * the lookup fails.
 */
#include "core/tax/StsNetwork.h"

#include "core/Modules.h"

namespace StsNetwork {

Reply post(const Request &request)
{
    using PostFunction = decltype(&zampalogNetworkPost);
    static PostFunction function = nullptr;
    Reply reply;
    // Once found, the function is kept; a failed lookup is repeated next time.
    if (!function) {
        function = reinterpret_cast<PostFunction>(Modules::function(
            QStringLiteral("libzampalog_network.so"), "zampalogNetworkPost", &reply.problem));
    }
    if (!function) {
        reply.failed = true;
        return reply;
    }
    function(request, reply);
    return reply;
}

} // namespace StsNetwork
