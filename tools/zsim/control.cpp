// The control channel's commands: one line in, one line out.
#include "transports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace zsim {

namespace {

// Succeeds only when the whole word is consumed. Base 0 lets strtoul read decimal, "0x" hex and
// leading-zero octal, and an empty word fails.
bool number(const std::string& text, unsigned long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 0);
    return *end == '\0';
}

// Succeeds only when strtod consumes the whole word. An empty word fails.
bool real(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// An odd length fails and each pair of hex digits becomes one byte: "0aff" gives 0x0a, 0xff. An
// empty word gives no bytes and succeeds, and on failure out holds the bytes read so far.
bool from_hex(const std::string& text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

const char* usage_error = "error usage";

} // namespace

// Writes two lower-case hex digits per byte, and buf has room for them plus the terminator.
std::string to_hex(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        s += buf;
    }
    return s;
}

// Splits the line on whitespace, runs one command and returns the reply: "ok" with any data, or
// "error" with a reason. selected is the caller's current device, kept between lines, and only
// "device" changes it.
std::string control_command(simulator& sim, device*& selected, const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    if (w.empty())
        return "error empty";
    const std::string& cmd = w[0];
    // Holds the simulator's mutex until the reply is built, so every command below runs under it.
    std::lock_guard<std::mutex> lock(sim.lock());
    unsigned long a = 0, b = 0, c = 0;
    double v = 0;

    // _Exit ends the process at once, without destructors or atexit handlers, so buffered output
    // is flushed first. No reply is returned.
    if (cmd == "quit") {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (cmd == "fault") {
        // Up to three words after "fault" are joined with ":" into one spec: "fault a b c" gives
        // "a:b:c". Further words are ignored.
        std::string spec = w.size() > 1 ? w[1] : "";
        if (w.size() > 2)
            spec += ":" + w[2];
        if (w.size() > 3)
            spec += ":" + w[3];
        return sim.faults().add(spec) ? "ok" : "error fault";
    }
    if (cmd == "clear") {
        sim.faults().clear();
        sim.clear_counts();
        return "ok";
    }
    if (cmd == "count") {
        // Without a number the reply is the total request count. With one, from 0 to 255, it is
        // the count for that byte value.
        if (w.size() == 1)
            return "ok " + std::to_string(sim.request_count());
        if (!number(w[1], a) || a > 0xFF)
            return usage_error;
        return "ok " + std::to_string(sim.request_count(static_cast<std::uint8_t>(a)));
    }
    if (cmd == "last")
        return "ok " + to_hex(sim.last_request().data(), sim.last_request().size());
    if (cmd == "device") {
        // The address must fit in one byte and name a device the simulator knows.
        if (w.size() != 2 || !number(w[1], a) || a > 0xFF || sim.find(static_cast<std::uint8_t>(a)) == nullptr)
            return "error device";
        selected = sim.find(static_cast<std::uint8_t>(a));
        return "ok";
    }
    // Every command below works on the selected device.
    if (selected == nullptr)
        return "error no device";
    device& d = *selected;
    if (cmd == "peek") {
        // Reads up to 65536 bytes at the address. The image's read refuses ranges it does not
        // hold, giving "error range".
        if (w.size() != 3 || !number(w[1], a) || !number(w[2], b) || b > 65536)
            return usage_error;
        std::vector<std::uint8_t> data(b);
        if (!d.image().read(static_cast<std::uint32_t>(a), data.data(), static_cast<std::uint32_t>(b)))
            return "error range";
        return "ok " + to_hex(data.data(), data.size());
    }
    if (cmd == "poke") {
        std::vector<std::uint8_t> data;
        if (w.size() != 3 || !number(w[1], a) || !from_hex(w[2], data))
            return usage_error;
        if (!d.image().write(static_cast<std::uint32_t>(a), data.data(), static_cast<std::uint32_t>(data.size())))
            return "error range";
        return "ok";
    }
    if (cmd == "block") {
        // The optional word after the value defaults to 0, because b starts at 0.
        if (w.size() < 3 || !number(w[1], a) || !real(w[2], v) || (w.size() > 3 && !number(w[3], b)))
            return usage_error;
        d.debug().blocks[static_cast<std::uint16_t>(a)] = {v, static_cast<std::uint32_t>(b)};
        return "ok";
    }
    if (cmd == "channel") {
        // The pair of the first two numbers keys the entry. The value is stored as float, and the
        // optional word defaults to 0.
        if (w.size() < 4 || !number(w[1], a) || !number(w[2], b) || !real(w[3], v)
            || (w.size() > 4 && !number(w[4], c)))
            return usage_error;
        d.debug().channels[{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)}] = {
            static_cast<float>(v), static_cast<std::uint16_t>(c)};
        return "ok";
    }
    if (cmd == "table") {
        if (w.size() != 4 || !number(w[1], a) || !number(w[2], b) || !number(w[3], c))
            return usage_error;
        d.debug().table_words[{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)}] =
            static_cast<std::uint32_t>(c);
        return "ok";
    }
    if (cmd == "regulators") {
        std::vector<std::uint8_t> data;
        // The bytes must fit in the regulator area from offset a: with an area of 16 bytes, offset
        // 14 takes at most 2.
        if (w.size() != 3 || !number(w[1], a) || !from_hex(w[2], data)
            || a + data.size() > d.debug().regulators.size())
            return usage_error;
        std::memcpy(d.debug().regulators.data() + a, data.data(), data.size());
        return "ok";
    }
    if (cmd == "stop") {
        // Sets the stop position, and any non-zero second number means running.
        if (w.size() != 3 || !number(w[1], a) || !number(w[2], b))
            return usage_error;
        d.debug().position = static_cast<std::uint16_t>(a);
        d.debug().running = b != 0;
        return "ok";
    }
    if (cmd == "debug") {
        std::string points;
        // Each debug point is listed as pointN=hex after the count.
        for (const auto& p : d.debug().points)
            points += " point" + std::to_string(p.first) + "=" + to_hex(p.second.data(), p.second.size());
        return "ok running=" + std::to_string(d.debug().running ? 1 : 0)
            + " position=" + std::to_string(d.debug().position)
            + " steps=" + std::to_string(d.debug().steps)
            + " points=" + std::to_string(d.debug().points.size()) + points;
    }
    if (cmd == "log") {
        const service_log& l = d.log();
        return "ok restarts=" + std::to_string(l.restarts) + " last_restart=" + std::to_string(l.last_restart)
            + " d1=" + std::to_string(l.d1) + " d3=" + std::to_string(l.d3)
            + " saved=" + std::to_string(l.saved_modules) + " archives=" + std::to_string(l.cleared_archives)
            + " trends=" + to_hex(l.cleared_trends.data(), l.cleared_trends.size())
            + " stats=" + to_hex(l.cleared_stats.data(), l.cleared_stats.size());
    }
    if (cmd == "clock") {
        const auto t = d.now();
        char buf[64];
        // Fields are zero-padded, so month 3 prints as 03.
        std::snprintf(buf, sizeof buf, "ok %04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
        return buf;
    }
    if (cmd == "setclock") {
        // setclock YEAR MONTH DAY HOUR MINUTE SECOND (any values: tests drive invalid dates).
        if (w.size() != 7)
            return usage_error;
        int f[6];
        for (int i = 0; i < 6; ++i) {
            // All six fields must be numbers, and each is narrowed to int.
            if (!number(w[static_cast<std::size_t>(i) + 1], a))
                return usage_error;
            f[i] = static_cast<int>(a);
        }
        d.set_clock({f[0], f[1], f[2], f[3], f[4], f[5]});
        return "ok";
    }
    if (cmd == "rawclock") {
        // rawclock HEX: the clock reads these bytes; rawclock - goes back to the clock.
        std::vector<std::uint8_t> data;
        // For "-" data stays empty, which is what sends the clock back to its normal reading.
        if (w.size() != 2 || (w[1] != "-" && !from_hex(w[1], data)))
            return usage_error;
        d.clock_override = data;
        return "ok";
    }
    if (cmd == "id") {
        // id FIRST TYPE VERSION LETTER (numbers; letters as their codes)
        if (w.size() != 5 || !number(w[1], a) || !number(w[2], b) || !number(w[3], c))
            return usage_error;
        unsigned long letter = 0;
        // The letter is given as its number, read like the other three fields.
        if (!number(w[4], letter))
            return usage_error;
        d.id().first = static_cast<std::uint8_t>(a);
        d.id().type = static_cast<std::uint16_t>(b);
        d.id().version = static_cast<std::uint8_t>(c);
        d.id().letter = static_cast<std::uint8_t>(letter);
        return "ok";
    }
    if (cmd == "flash") {
        if (w.size() != 3 || !number(w[1], a) || !number(w[2], b))
            return usage_error;
        d.flash_size = static_cast<int>(a);
        d.flash_kind = static_cast<int>(b);
        return "ok";
    }
    if (cmd == "modstat") {
        std::vector<std::uint8_t> data;
        if (w.size() != 2 || !from_hex(w[1], data))
            return usage_error;
        // The hex bytes replace the whole module status.
        d.module_stat() = data;
        return "ok";
    }
    // Any other word, including commands that need a device, falls through to here only after a
    // device is selected.
    return "error unknown command";
}

} // namespace zsim
