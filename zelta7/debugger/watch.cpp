/*
 * Writes a watch's saved fields to a storage node as keyed values and reads them back. run_index
 * and run_flag are neither written nor read, so a load leaves their in-memory values as they were.
 */
#include "zelta7/debugger/watch.h"

#include <locale>
#include <sstream>
#include <utility>

namespace {

// printf's "%.9g" whatever the process locale says: the file always has a point.
std::string watch_value_file_text(float value)
{
    // The classic locale keeps the decimal point whatever the process locale is. Precision 9 in
    // the default float format matches "%.9g", so the unread value 987654336 is written as
    // "987654336".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(9);
    out << static_cast<double>(value);
    return out.str();
}

} // namespace

void watch::save(s11n::storage& node) const
{
    node.put("type_f", type_f, true);
    node.put("type_s", static_cast<int>(type_s));
    node.put("str_f", str_f, true);
    node.put("str_s", static_cast<int>(str_s));
    node.put("value", watch_value_file_text(value), true);
    node.put("status", static_cast<std::uint32_t>(status));
    node.put("bname", bname, true);
    node.put("is_readed", is_readed);
}

void watch::load(const s11n::storage& node)
{
    // Reads into a copy so that a get that throws leaves *this untouched; keys missing from the
    // node keep the copy's current values.
    watch loaded(*this);
    node.get("type_f", loaded.type_f);
    node.get("type_s", loaded.type_s);
    node.get("str_f", loaded.str_f);
    node.get("str_s", loaded.str_s);
    node.get("value", loaded.value);
    // status is saved as unsigned, so an unread -1 is stored as 4294967295 and comes back as -1
    // through this cast.
    std::uint32_t status_word = 0;
    if (node.get("status", status_word))
        loaded.status = static_cast<std::int32_t>(status_word);
    node.get("bname", loaded.bname);
    node.get("is_readed", loaded.is_readed);
    *this = std::move(loaded);
}
