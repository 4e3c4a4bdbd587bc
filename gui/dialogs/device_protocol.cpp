#include "gui/dialogs/device_protocol.h"

#include "comm/protocol_factory.h"

namespace {

protocol_maker& installed_maker()
{
    static protocol_maker maker;
    return maker;
}

} // namespace

std::unique_ptr<protocol> make_device_protocol(zelta7* root, const exch_params& params)
{
    if (installed_maker())
        return installed_maker()(root, params);
    return make_protocol(root, params);
}

void install_protocol_maker(protocol_maker maker)
{
    installed_maker() = std::move(maker);
}
