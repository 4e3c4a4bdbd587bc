// The rights texts the screen, regulator, stage, statistics and channel editors show: which
// users of a panel may see or change an object.
#include "zelta7/panels/rig_list.h"

#include "common/translation.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/stage.h"
#include "zelta7/zelta7.h"

#include <algorithm>

namespace {

// Whether the panel shows the object the area and index name at all.
bool rights_object_exists(const panel& p, int area, int index)
{
    const panel_screens& s = p.screens;
    const zelta7* root = p.root();
    // The panel's position selects one of eight per-panel settings that regulators and stages
    // keep, so a position outside 0 to 7 means the object is not shown.
    const int position = p.index();
    switch (area) {
    // For the screen areas only whether the panel has any screen of that kind counts; the index is
    // not checked here.
    case rig_area_mnemos: return s.mschs().child_count() > 0;
    case rig_area_bars: return s.bars().child_count() > 0;
    case rig_area_trends: return s.trends().child_count() > 0;
    case rig_area_infos: return s.infos().child_count() > 0;
    case rig_area_states: return s.states().child_count() > 0;
    case rig_area_regs:
        // A regulator counts only when the index lies within the root's regulators and the
        // position within the eight flags; a panel without a root has none.
        if (root == nullptr || index < 0 || static_cast<std::size_t>(index) >= root->regs.size() || position < 0
            || position >= 8)
            return false;
        return root->regs.at(static_cast<std::size_t>(index)).panel.panel_enabled[static_cast<std::size_t>(position)];
    case rig_area_cycle:
        if (root == nullptr || index < 0 || static_cast<std::size_t>(index) >= root->stages.size() || position < 0
            || position >= 8)
            return false;
        return root->stages.at(static_cast<std::size_t>(index)).psettings[static_cast<std::size_t>(position)].enabled;
    // Areas 7 to 10 always exist, and any other area number gives false.
    default: return area >= rig_area_curr_err && area <= rig_area_time;
    }
}

} // namespace

std::string rig_list::users_with_rights(const panel& p, int area, int index,
                                        std::initializer_list<std::uint32_t> levels)
{
    // Level 0 is dropped, so a user whose level is 0 is never listed, even when 0 is passed.
    std::vector<std::uint32_t> wanted;
    for (std::uint32_t l : levels)
        if (l != 0)
            wanted.push_back(l);
    std::string text;
    if (rights_object_exists(p, area, index)) {
        // Screen areas (0 to 4) keep one level per screen index, and the other areas keep a single
        // level at position 0.
        const std::size_t position = area <= rig_area_states ? static_cast<std::size_t>(index) : 0;
        for (const rig& user : p.rigs) {
            if (!user.enabled)
                continue;
            // A negative index in a screen area has no level, so no user matches. For example,
            // trends with index -1 gives "None".
            const access_level* level = area <= rig_area_states && index < 0 ? nullptr : user.level(area, position);
            if (level != nullptr && std::find(wanted.begin(), wanted.end(), level->value()) != wanted.end())
                text += user.display_name() + "; ";
        }
    }
    // When no enabled user matches, or the object does not exist, the result is the translated
    // "None". Otherwise each user's name ends with "; ".
    return text.empty() ? tr_utf8("rig", "None") : text;
}

std::string rig_list::rights_text(std::uint8_t modpo, const panel& p, int area, int index)
{
    // Panels before software version 71, and panels whose users list is switched off, get no
    // rights text.
    if (modpo < 71 || !p.rigs.enabled)
        return std::string();
    switch (area) {
    case rig_area_bars:
    case rig_area_states:
    case rig_area_curr_err:
    // These areas only list viewers (level 1). In the other areas the view line takes levels 1 and
    // 2, so editors also count as viewers.
    case rig_area_hoz: return tr_format("rig", "View: %s", users_with_rights(p, area, index, { 1 }));
    default:
        return tr_format("rig", "View: %s \nEdit: %s", users_with_rights(p, area, index, { 1, 2 }),
                         users_with_rights(p, area, index, { 2 }));
    }
}

std::string rig_list::object_rights_text(const panel& p, int area, int index)
{
    switch (area) {
    case rig_area_regs:
        return tr_format("rig", "regVIEW: %s \nregEDIT: %s \nregCONTROL: %s", users_with_rights(p, area, index, { 1, 2, 3 }),
                         users_with_rights(p, area, index, { 2, 3 }),
                         p.config.reg_setup ? users_with_rights(p, area, index, { 3 }) : tr_utf8("rig", "None"));
    case rig_area_cycle:
        return tr_format("rig", "VIEW: %s \nSTART_STOP: %s \nPAUSE: %s", users_with_rights(p, area, index, { 1, 2 }),
                         users_with_rights(p, area, index, { 2 }), users_with_rights(p, area, index, { 2 }));
    case rig_area_lims:
        return tr_format("rig", "VIEW: %s \nEDIT: %s", users_with_rights(p, area, index, { 1, 2 }),
                         users_with_rights(p, area, index, { 2 }));
    default: return std::string();
    }
}

std::string rig_list::channel_rights_text(const std::vector<const panel*>& panels, int area, int index)
{
    std::string text;
    for (const panel* p : panels) {
        // Null panels, panels below version 71 and panels with the list off are skipped. Each
        // remaining panel adds its name, its rights and a blank line.
        if (p == nullptr || p->ver.modpo < 71 || !p->rigs.enabled)
            continue;
        text += tr_format("rig", "%s: \n%s \n", p->display_name(), object_rights_text(*p, area, index));
        text += "\n";
    }
    return text;
}
