// The user's interrupt of a device operation, from the progress dialog or the protocol, as
// the window's slots tell it from a failure.
#pragma once

#include "comm/protocol.h"
#include "zelta7/unit.h"

#include <utility>

// Runs f; true when the user's interrupt ended it. Any other error passes on.
template <typename F>
bool interrupted_by(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const unit::interrupt_exception&) {
        return true;
    } catch (const protocol::terminated&) {
        return true;
    }
    return false;
}
