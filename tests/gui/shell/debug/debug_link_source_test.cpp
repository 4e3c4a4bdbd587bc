// The debug session's link as the window lends it to the editors: one kept TCP connection for
// every pass, a serial line opened and let go around each pass, nothing while nothing is
// debugged.
#include "gui/shell/device_fixture.h"

#include "comm/debugger/debug_operations.h"
#include "zelta7/cnumber.h"
#include "zelta7/debugger/watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace device_fixture;

namespace {

// The local ends of the established TCP connections to host:port, as the system lists them.
std::set<std::string> connections_to(const std::string& host, unsigned port)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(host.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    char remote[32];
    std::snprintf(remote, sizeof remote, "%02X%02X%02X%02X:%04X", d, c, b, a, port);
    std::set<std::string> out;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, far, state;
        fields >> slot >> local >> far >> state;
        if (far == remote && state == "01")
            out.insert(local);
    }
    return out;
}

class window_link_source : public window_test, public ::testing::WithParamInterface<test::wire> {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        w_ = std::make_unique<main_window>(QStringList {QStringLiteral("zcfg7")});
        *w_->root() = *installation();
        w_->rebuild_models();
        start(*w_->root(), GetParam());
    }

    void TearDown() override
    {
        w_.reset();
        window_test::TearDown();
    }

    void debugging(bool on)
    {
        w_->root()->debug.target = on ? debug_data::target_device : debug_data::target_none;
        w_->root()->debug.run_state = on ? debug_data::running : debug_data::not_running;
    }

    // One pass that reads a value from the device.
    bool pass()
    {
        return w_->debug_link_source()->lend([](comm::zelbus& link) {
            watch w;
            w.str_f = "AO1.1";
            comm::read_watch(link, w);
        });
    }

    std::unique_ptr<main_window> w_;
};

} // namespace

TEST_P(window_link_source, one_kept_connection_over_tcp_a_line_let_go_after_each_pass)
{
    EXPECT_EQ(w_->debug_link_source(), w_->debug_link_source());
    // Nothing debugged: nothing lent, nothing asked of the device.
    EXPECT_FALSE(pass());
    EXPECT_EQ(sim_->count(), 0u);

    debugging(true);
    std::set<std::string> first;
    for (int i = 0; i < 3; ++i) {
        const unsigned long before = sim_->count();
        EXPECT_TRUE(pass());
        EXPECT_GT(sim_->count(), before) << i;
        if (GetParam() == test::wire::tcp) {
            // The one connection of the first pass serves every pass.
            const std::set<std::string> now = connections_to(sim_->host(), test::zsim_process::zelbus_port);
            EXPECT_EQ(now.size(), 1u) << i;
            if (i == 0)
                first = now;
            EXPECT_EQ(now, first) << i;
        } else {
            // The line is free between passes (it opens exclusively): a link of the test's own
            // reads over it.
            auto own = link_to(cpu_address, w_->root());
            watch w;
            w.str_f = "AO1.1";
            comm::read_watch(*own, w);
        }
    }

    // A pass that fails lets a line it opened go all the same; the error reaches the caller.
    EXPECT_THROW(w_->debug_link_source()->lend([](comm::zelbus&) { throw std::runtime_error("failed"); }),
                 std::runtime_error);
    if (GetParam() == test::wire::serial) {
        auto own = link_to(cpu_address, w_->root());
        watch w;
        w.str_f = "AO1.1";
        comm::read_watch(*own, w);
    }
    EXPECT_TRUE(pass());

    debugging(false);
    EXPECT_FALSE(pass());
}

INSTANTIATE_TEST_SUITE_P(wires, window_link_source, ::testing::Values(test::wire::tcp, test::wire::serial));
