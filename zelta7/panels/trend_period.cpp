/*
 * Builds the table of trend sampling periods, from 0.5 s to 5 min, in the order of the enum
 * values. Each row carries its key, its translated caption, its length in seconds and the longest
 * recording length allowed in each of three memory classes. values() hands the rows out through
 * the tagged_enum machinery.
 */
#include "zelta7/panels/trend_period.h"

#include "common/translation.h"

namespace {

trend_period_definition::row period(std::uint32_t value, const char* key, std::string caption,
                                    double seconds, std::uint32_t a, std::uint32_t b,
                                    std::uint32_t c)
{
    trend_period_definition::row r;
    r.value = value;
    r.key = key;
    r.caption = std::move(caption);
    r.seconds = seconds;
    r.a = a;
    r.b = b;
    r.c = c;
    return r;
}

} // namespace

std::vector<trend_period_definition::row> trend_period_definition::build()
{
    // The limits never fall as the period grows: at 0.5 s they are 5, 4 and 4, and at 1 min and 5
    // min all three are 10.
    return {
        period(p500ms, "500ms", tr_utf8("zelta7", "0.5 s"), 0.5, 5, 4, 4),
        period(p1s, "1s", tr_utf8("zelta7", "1 s"), 1, 6, 5, 5),
        period(p2s, "2s", tr_utf8("zelta7", "2 s"), 2, 7, 6, 5),
        period(p5s, "5s", tr_utf8("zelta7", "5 s"), 5, 8, 7, 6),
        period(p10s, "10s", tr_utf8("zelta7", "10 s"), 10, 9, 8, 8),
        period(p30s, "30s", tr_utf8("zelta7", "30 s"), 30, 10, 10, 9),
        period(p1m, "1m", tr_utf8("zelta7", "60 s"), 60, 10, 10, 10),
        period(p5m, "5m", tr_utf8("zelta7", "5 min"), 300, 10, 10, 10),
    };
}

const std::vector<trend_period_definition::row>& trend_period_definition::values()
{
    return tagged_enum_traits<trend_period_definition>::definitions();
}
