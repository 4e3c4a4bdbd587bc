#include "common/validator.h"

#include "zelta7/cnumber.h"
#include "zelta7/unit.h"

#include <boost/format.hpp>

#include <cmath>

namespace {

std::string tr(const char* text) { return tr_utf8("validator", text); }

std::string empty_text(const std::string& name)
{
    return (boost::format(tr("%s is empty")) % name).str();
}

std::string not_found_text(const std::string& name, const std::string& what)
{
    return (boost::format(tr("%s %s not found")) % name % what).str();
}

std::string disabled_text(const std::string& name, const unit& object)
{
    return (boost::format(tr("%s %s is disabled")) % name % object.display_name()).str();
}

// The name under which a message lists its object. Messages about a mnemonic-scheme element
// or screen name the panel and the screen ("%s - %s"); those objects are not part of the
// configuration yet, so every object is listed by its display name for now.
std::string source_of(const unit& object) { return object.display_name(); }

// The object a reference of one kind designates; a reference of another kind names none,
// since the lists look their elements up by identifier text.
const unit* find_of_kind(const cnumber& ref, std::uint32_t code, const zelta7* root)
{
    return ref.group == code ? ref.resolve(root) : nullptr;
}

// r(x) = floor(x / s + 0.5) with s = 1 / 10^5, all in single precision.
float grid(float x)
{
    const float step = 1.0f / 100000.0f;
    return std::floor(x / step + 0.5f);
}

} // namespace

std::size_t validator::error_count() const
{
    return count_errors(messages.begin(), messages.end());
}

std::size_t validator::warning_count() const
{
    return count_warnings(messages.begin(), messages.end());
}

bool validator::add(bool ok, const std::string& text, const unit* object, int field, int kind,
                    const std::string& symbol)
{
    if (ok)
        return true;
    validator_message m;
    m.kind = static_cast<std::uint32_t>(kind);
    m.text = text;
    m.object = object;
    m.source = object ? source_of(*object) : std::string();
    m.field = field;
    m.symbol = symbol;
    messages.push_back(std::move(m));
    return false;
}

void validator::unique()
{
    if (messages.size() >= unique_limit)
        return;
    messages_type kept;
    for (validator_message& m : messages) {
        bool repeat = false;
        for (const validator_message& k : kept)
            if (k == m) {
                repeat = true;
                break;
            }
        if (!repeat)
            kept.push_back(std::move(m));
    }
    messages.swap(kept);
}

bool validator::check(const scope& s, bool ok, const std::string& text)
{
    if (!s.store)
        return ok;
    const std::string message =
        s.prefix.empty() ? text : (boost::format("%s: %s") % s.prefix % text).str();
    return s.store->add(ok, message, s.object, -1, error);
}

bool validator::scope::check(bool ok, const std::string& text) const
{
    return validator::check(*this, ok, text);
}

validator::debug_guard::debug_guard(validator& store, bool on) : store_(&store)
{
    if (on)
        store_->debug_mode = true;
}

validator::debug_guard::~debug_guard() { store_->debug_mode = false; }

// ---- reference checks ----------------------------------------------------------------------

bool validator::check_ref(const cnumber& ref, const unit* object, const std::string& name,
                          int field, int kind, bool must_exist)
{
    if (ref.is_empty())
        return add(false, empty_text(name), object, field, kind);
    if (ref.is_channel())
        return check_channel_ref(ref, object, name, field, kind);
    switch (ref.group) {
    case cnumber::regulator_code: return check_regulator_ref(ref, object, name, field, kind);
    case cnumber::stage_code: return check_stage_ref(ref, object, name, field, kind);
    case cnumber::table_code: return check_table_ref(ref, object, name, field, kind, must_exist);
    case cnumber::task_code: return check_task_ref(ref, object, name, field, kind);
    case cnumber::argument_code:
    case cnumber::subprogram_code: return true;
    default:
        return add(false, (boost::format(tr("%s is unknown: %s")) % name % ref.to_text()).str(),
                   object, field, kind);
    }
}

bool validator::check_channel_ref(const cnumber& ref, const unit* object, const std::string& name,
                                  int field, int kind)
{
    if (ref.is_empty())
        return add(false, empty_text(name), object, field, kind);
    if (!ref.is_valid())
        return add(false, (boost::format(tr("%s %s is invalid")) % name % ref.to_text()).str(),
                   object, field, kind);
    // A valid reference to something other than a channel designates no channel; the caller
    // asked for one, so it fails, but it is not a fault of the text to report here.
    if (!ref.is_channel())
        return false;
    const unit* found = ref.resolve(root);
    if (!found)
        return add(false, not_found_text(name, ref.to_display_text()), object, field, kind);
    if (!ref.is_enabled(root))
        return add(false, disabled_text(name, *found), object, field, kind);
    return true;
}

bool validator::check_regulator_ref(const cnumber& ref, const unit* object, const std::string& name,
                                    int field, int kind)
{
    if (!ref.is_valid())
        return add(false, empty_text(name), object, field, kind);
    const unit* found = find_of_kind(ref, cnumber::regulator_code, root);
    if (!found)
        return add(false, not_found_text(name, ref.to_display_text()), object, field, kind);
    // A disabled regulator is only a warning, whatever the caller asked for.
    if (!ref.is_enabled(root))
        return add(false, disabled_text(name, *found), object, field, warning);
    return true;
}

bool validator::check_stage_ref(const cnumber& ref, const unit* object, const std::string& name,
                                int field, int kind)
{
    if (!ref.is_valid())
        return add(false, empty_text(name), object, field, kind);
    const unit* found = find_of_kind(ref, cnumber::stage_code, root);
    if (!found)
        return add(false, not_found_text(name, ref.to_text()), object, field, kind);
    if (!ref.is_enabled(root))
        return add(false, disabled_text(name, *found), object, field, kind);
    return true;
}

bool validator::check_task_ref(const cnumber& ref, const unit* object, const std::string& name,
                               int field, int kind)
{
    if (!ref.is_valid())
        return add(false, empty_text(name), object, field, kind);
    const unit* found = find_of_kind(ref, cnumber::task_code, root);
    return add(found != nullptr, not_found_text(name, ref.to_text()), object, field, kind);
}

bool validator::check_table_ref(const cnumber& ref, const unit* object, const std::string& name,
                                int field, int kind, bool must_exist)
{
    if (!ref.is_valid())
        return add(false, empty_text(name), object, field, kind);
    if (!must_exist)
        return true;
    const unit* found = find_of_kind(ref, cnumber::table_code, root);
    return add(found != nullptr, not_found_text(name, ref.to_text()), object, field, kind);
}

bool validator::check_range(const std::pair<float, float>& range, const unit* object, float value,
                            const std::string& name, int field)
{
    const float v = grid(value);
    const bool ok = v - grid(range.first) >= 0.0f && grid(range.second) - v >= 0.0f;
    if (ok)
        return true;
    const std::string text = (boost::format(tr("%s must be in [%0.1f .. %0.1f]")) % name
                              % range.first % range.second)
                                 .str();
    return add(false, text, object, field, error);
}
