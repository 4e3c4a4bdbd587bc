// The validator's checks that look into the configuration: the name a message lists its
// object under, and the reference checks that resolve a channel, regulator, stage, task or
// table reference in the root.
#include "common/validator.h"

#include "common/translation.h"
#include "zelta7/cnumber.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/unit.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

namespace {

std::string empty_text(const std::string& name)
{
    return (boost::format(tr_utf8("validator", "%s is empty")) % name).str();
}

std::string not_found_text(const std::string& name, const std::string& what)
{
    return (boost::format(tr_utf8("validator", "%s %s not found")) % name % what).str();
}

std::string disabled_text(const std::string& name, const unit& object)
{
    return (boost::format(tr_utf8("validator", "%s %s is disabled")) % name % object.display_name()).str();
}

// The object a reference of one kind designates; a reference of another kind names none,
// since the lists look their elements up by identifier text.
const unit* find_of_kind(const cnumber& ref, std::uint32_t code, const zelta7* root)
{
    return ref.group == code ? ref.resolve(root) : nullptr;
}

} // namespace

// The name under which a message lists its object. Messages about a mnemonic-scheme element
// or screen name the panel and the screen ("%s - %s"), so that the many elements of one scheme
// list under it.
std::string validator_source_name(const unit& object)
{
    const unit* shown = &object;
    if (dynamic_cast<const msch_element*>(shown) != nullptr && shown->parent() != nullptr)
        shown = shown->parent();
    if (const auto* screen = dynamic_cast<const msch_screen*>(shown)) {
        if (const panel* p = find_parent_panel(*screen))
            return (boost::format("%s - %s") % p->display_name() % screen->number_title()).str();
    }
    return shown->display_name();
}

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
        return add(false, (boost::format(tr_utf8("validator", "%s is unknown: %s")) % name % ref.to_text()).str(),
                   object, field, kind);
    }
}

bool validator::check_channel_ref(const cnumber& ref, const unit* object, const std::string& name,
                                  int field, int kind)
{
    if (ref.is_empty())
        return add(false, empty_text(name), object, field, kind);
    if (!ref.is_valid())
        return add(false, (boost::format(tr_utf8("validator", "%s %s is invalid")) % name % ref.to_text()).str(),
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
    // Stages are looked up by their identifier, as the program text names them.
    const unit* found = ref.group == cnumber::stage_code && root ? root->stages.find(ref.to_text()) : nullptr;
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
