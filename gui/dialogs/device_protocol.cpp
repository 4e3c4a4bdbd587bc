/*
 * Builds device protocols through a replaceable maker kept in a function-local static, falling
 * back to make_protocol while no maker is installed.
 */
#include "gui/dialogs/device_protocol.h"

#include "comm/protocol_factory.h"
#include "common/exception.h"
#include "common/translation.h"

namespace {

protocol_maker& installed_maker()
{
    static protocol_maker maker;
    return maker;
}

} // namespace

std::unique_ptr<protocol> make_device_protocol(zelta7* root, const exch_params& params)
{
    // An empty maker means make_protocol; either way a null result throws.
    std::unique_ptr<protocol> p = installed_maker() ? installed_maker()(root, params) : make_protocol(root, params);
    if (!p)
        THROW_LOGGED(exception(tr_utf8("comm", "Unknown protocol type")));
    return p;
}

void install_protocol_maker(protocol_maker maker)
{
    installed_maker() = std::move(maker);
}
