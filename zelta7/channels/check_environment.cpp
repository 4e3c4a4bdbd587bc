/*
 * Answers the configuration questions the checks ask, reading a zelta7 root directly. A missing
 * root or an out-of-range index gives null, 0, -1 or a default view. A single file-level pointer
 * holds an environment put in place by scoped_override, and current() falls back to a built-in
 * instance when none is set. The free config_ functions route every question through current().
 */
#include "zelta7/channels/check_environment.h"

#include "zelta7/devices/node.h"
#include "zelta7/zelta7.h"

namespace {

// The environment a scoped_override put in place; null when none is active.
const check_environment* installed = nullptr;

} // namespace

check_environment::~check_environment() = default;

channels* check_environment::config_channels(const zelta7* root) const
{
    // chans is a member of the root; const is cast away so callers get a channel container they
    // can change.
    return root ? &const_cast<zelta7*>(root)->chans : nullptr;
}

const program* check_environment::config_program(const zelta7* root) const
{
    return root ? &root->prog : nullptr;
}

std::size_t check_environment::table_count(const zelta7* root) const
{
    return root ? root->tables.size() : 0;
}

std::size_t check_environment::table_value_count(const zelta7* root, std::size_t i) const
{
    // An out-of-range i and a missing root both give 0.
    return root && i < root->tables.size() ? root->tables.at(i).count() : 0;
}

std::size_t check_environment::regulator_count(const zelta7* root) const
{
    return root ? root->regs.size() : 0;
}

regulator_view check_environment::regulator(const zelta7* root, std::size_t i) const
{
    regulator_view view;
    // A missing root or an out-of-range index gives the default view: disabled, not cascade, type
    // 0, default references.
    if (!root || i >= root->regs.size())
        return view;
    const ::regulator& r = root->regs.at(i);
    view.enabled = r.enabled;
    view.casc = r.casc;
    view.type = r.type.value();
    view.output = r.output;
    view.out_plus = r.out_plus;
    view.out_min = r.out_min;
    return view;
}

std::vector<cnumber> check_environment::node_groups(const zelta7* root) const
{
    std::vector<cnumber> groups;
    if (root)
        for (const node& n : root->nodes)
            for (const node_item& item : n)
                groups.push_back(item.own);
    return groups;
}

int check_environment::find_channel_node(const zelta7* root, const std::string& group_id) const
{
    return root ? root->nodes.find_channel_node(group_id) : -1;
}

const check_environment& check_environment::current()
{
    // The default environment, built on first use, reads the root directly.
    static const check_environment own;
    return installed ? *installed : own;
}

check_environment::scoped_override::scoped_override(const check_environment& env)
    : previous_(installed)
{
    installed = &env;
}

check_environment::scoped_override::~scoped_override() { installed = previous_; }

channels* config_channels(const zelta7* root)
{
    return check_environment::current().config_channels(root);
}

const program* config_program(const zelta7* root)
{
    return check_environment::current().config_program(root);
}

std::size_t config_table_count(const zelta7* root)
{
    return check_environment::current().table_count(root);
}

std::size_t config_table_value_count(const zelta7* root, std::size_t i)
{
    return check_environment::current().table_value_count(root, i);
}

std::size_t config_regulator_count(const zelta7* root)
{
    return check_environment::current().regulator_count(root);
}

regulator_view config_regulator(const zelta7* root, std::size_t i)
{
    return check_environment::current().regulator(root, i);
}

bool config_regulator_is_cascade_slave(const zelta7* root, std::size_t i)
{
    // Oddness is tested first, so i - 1 never underflows. For example, i = 3 is a slave when there
    // are at least four regulators and regulator 2 has casc set; i = 0 or 2 never is.
    return i % 2 == 1 && i < config_regulator_count(root) && config_regulator(root, i - 1).casc;
}

std::vector<cnumber> config_node_groups(const zelta7* root)
{
    return check_environment::current().node_groups(root);
}

int config_find_channel_node(const zelta7* root, const std::string& group_id)
{
    // An empty text gets -1 without asking the environment.
    if (group_id.empty())
        return -1;
    return check_environment::current().find_channel_node(root, group_id);
}

std::string config_node_caption(int index) { return node_caption(index); }
