#include "gui/pages/devices/panel_screen_adaptation.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/prompt.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/converter.h"
#include "zelta7/schemes/msch_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The most elements a scheme of a version below 80 holds, and the most names a value
// element's list has there.
constexpr std::size_t old_version_elements = 100;
constexpr std::uint32_t old_version_value_names = 8;

// The new place of one side of an element: inside [0, limit] when the element is smaller than
// the canvas, inside [limit, 0] when it is not.
std::int32_t fitted(std::int64_t position, std::int64_t limit)
{
    const std::int64_t placed = limit > 0 ? std::clamp<std::int64_t>(position, 0, limit)
                                          : std::clamp<std::int64_t>(position, limit, 0);
    return static_cast<std::int32_t>(placed);
}

} // namespace

bool any_scheme_has_image(const msch_screens& schemes)
{
    return std::any_of(schemes.begin(), schemes.end(), [](const msch_screen& s) { return !s.bg_image.empty(); });
}

bool any_scheme_has_elements(const msch_screens& schemes)
{
    return std::any_of(schemes.begin(), schemes.end(), [](const msch_screen& s) { return s.size() > 0; });
}

void shift_scheme_elements(msch_screen& scheme, const converter::offsets& offsets, std::uint32_t width,
    std::uint32_t height)
{
    for (msch_element& e : scheme) {
        const std::int64_t x = std::int64_t { e.left } + offsets.pad_x - offsets.crop_x;
        e.left = fitted(x, std::int64_t { width } - e.width);
        const std::int64_t y = std::int64_t { e.top } + offsets.pad_y - offsets.crop_y;
        e.top = fitted(y, std::int64_t { height } - e.height);
    }
}

bool check_old_panel_version(const panel& p)
{
    std::string reasons;
    const msch_screens& schemes = p.screens.mschs();
    if (p.screens.faces().size() > 0) {
        reasons = tr_utf8("panel", " - Faces there is. \n");
    } else {
        const bool crowded = std::any_of(
            schemes.begin(), schemes.end(), [](const msch_screen& s) { return s.size() > old_version_elements; });
        if (crowded)
            reasons += tr_format("panel", " - Mnemo max elements count %d exceeded. \n", static_cast<int>(old_version_elements));
        for (const msch_screen& s : schemes) {
            const auto button = std::find_if(s.begin(), s.end(), [](const msch_element& e) {
                return e.type.value() == msch_element_definition::button && e.has_mnemo_button();
            });
            if (button != s.end())
                reasons += tr_format("panel", " - %s: Eleement %s Mnemo button there is. \n", s.number_title(),
                    button->id_text());
        }
        for (const msch_screen& s : schemes) {
            const auto value = std::find_if(s.begin(), s.end(), [](const msch_element& e) {
                return e.type.value() == msch_element_definition::value
                    && e.value_items.count > old_version_value_names;
            });
            if (value != s.end())
                reasons += tr_format("panel", " - %s: Value element %s has too much args. \n", s.number_title(),
                    value->id_text());
        }
    }
    if (reasons.empty())
        return true;
    ask(nullptr, QMessageBox::Warning, QString(),
        to_qstring(tr_utf8("panel", "Can't to change to old panel version:\n") + reasons), { QStringLiteral("OK") }, 0, 0);
    return false;
}

bool adapt_panel_screens(QWidget*, panel&, std::uint32_t, std::uint32_t, int)
{
    return true;
}
