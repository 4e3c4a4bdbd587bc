/*
 * Adapts a panel's mnemonic schemes when its type changes between a small panel and panel_1601.
 * For a smaller target it first checks that the schemes fit the older limits, and names every
 * reason when they do not. It then asks how to treat background images and elements, converts each
 * chosen scheme on a copy, and writes back only the backgrounds and the element positions. Helpers
 * test the schemes for images and elements and clamp element positions into the new canvas.
 */
#include "gui/pages/devices/panel_screen_adaptation.h"

#include "common/translation.h"
#include "gui/dialogs/radio_dlg.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/pages/schemes/temp_png.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/converter.h"
#include "zelta7/schemes/msch_screen.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The most elements a scheme of a version below 80 holds, and the most names a value
// element's list has there.
constexpr std::size_t old_version_elements = 100;
constexpr std::uint32_t old_version_value_names = 8;

// The new place of one side of an element: inside [0, limit] when the element is smaller than
// the canvas, inside [limit, 0] when it is not.
std::int32_t fitted(std::int64_t position, std::int64_t limit)
{
    // Example: canvas 800 and element 100 give limit 700, so 750 becomes 700 and -20 becomes 0.
    // Element 900 gives limit -100, so 50 becomes 0 and -200 becomes -100.
    const std::int64_t placed = limit > 0 ? std::clamp<std::int64_t>(position, 0, limit)
                                          : std::clamp<std::int64_t>(position, limit, 0);
    return static_cast<std::int32_t>(placed);
}

} // namespace

bool any_scheme_has_image(const msch_screens& schemes)
{
    // A scheme counts as having an image when its bg_image is not empty.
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
        // The arithmetic is done in 64 bits: padding moves the element right and cropping moves it
        // left. For example, left 10 with pad_x 100 and crop_x 0 gives 110.
        const std::int64_t x = std::int64_t { e.left } + offsets.pad_x - offsets.crop_x;
        // The limit is the canvas width minus the element's width, so the right edge stays inside
        // the canvas when the element fits.
        e.left = fitted(x, std::int64_t { width } - e.width);
        const std::int64_t y = std::int64_t { e.top } + offsets.pad_y - offsets.crop_y;
        e.top = fitted(y, std::int64_t { height } - e.height);
    }
}

bool check_old_panel_version(const panel& p)
{
    std::string reasons;
    const msch_screens& schemes = p.screens.mschs();
    // Faces alone refuse the change; when there are faces, the scheme checks are not made.
    if (p.screens.faces().size() > 0) {
        reasons = tr_utf8("panel", " - Faces there is. \n");
    } else {
        // Too many elements is reported once, however many schemes exceed 100.
        const bool crowded = std::any_of(
            schemes.begin(), schemes.end(), [](const msch_screen& s) { return s.size() > old_version_elements; });
        if (crowded)
            reasons += tr_format("panel", " - Mnemo max elements count %d exceeded. \n", static_cast<int>(old_version_elements));
        for (const msch_screen& s : schemes) {
            // Only the first mnemo button of each scheme is named. The value check below works the
            // same way.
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
    // The warning has a single OK button. The panel is left unchanged and the change is refused.
    ask(nullptr, QMessageBox::Warning, QString(),
        to_qstring(tr_utf8("panel", "Can't to change to old panel version:\n") + reasons), { QStringLiteral("OK") }, 0, 0);
    return false;
}

bool is_small_panel(std::uint32_t type)
{
    // Only these two codes count as small panels.
    return type == device_code::panel_1553 || type == device_code::panel_1585;
}

namespace {

// Translates a dialog text in the "msch_screens" context.
QString text(const char* source)
{
    return to_qstring(tr_utf8("msch_screens", source));
}

// A file of the converter's input, removed however the conversion ends.
class temp_file {
public:
    explicit temp_file(std::string path) : path_(std::move(path)) {}
    ~temp_file()
    {
        // An empty path means there was no file, so nothing is removed.
        if (!path_.empty())
            QFile::remove(QString::fromStdString(path_));
    }
    // Not copyable, so the file is removed exactly once.
    temp_file(const temp_file&) = delete;
    temp_file& operator=(const temp_file&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

bool adapt_panel_screens(QWidget* parent, panel& p, std::uint32_t source_type, std::uint32_t target_type, int scheme)
{
    msch_screens& schemes = p.screens.mschs();
    const bool images = schemes.size() > 0 && any_scheme_has_image(schemes);
    const bool elements = any_scheme_has_elements(schemes);
    const bool faces = p.screens.faces().size() > 0;
    // With nothing to adapt, the change is accepted as it is.
    if (!images && !elements && !faces)
        return true;
    const bool up = is_small_panel(source_type) && target_type == device_code::panel_1601;
    const bool down = is_small_panel(target_type) && source_type == device_code::panel_1601;
    // Any pair of types other than small to panel_1601 or panel_1601 to small is accepted without
    // changes.
    if (!up && !down)
        return true;
    // A smaller target that fails the check refuses the change before any dialog is shown.
    if (down && !check_old_panel_version(p))
        return false;

    QStringList canvas_choices;
    if (images)
        canvas_choices = up ? QStringList { text(QT_TRANSLATE_NOOP("msch_screens", "Move to center")),
                                  text(QT_TRANSLATE_NOOP("msch_screens", "Move to (0, 0)")),
                                  text(QT_TRANSLATE_NOOP("msch_screens", "Scale")) }
                            : QStringList { text(QT_TRANSLATE_NOOP("msch_screens", "Move to center and cut")),
                                  text(QT_TRANSLATE_NOOP("msch_screens", "Move to (0, 0) and cut")),
                                  text(QT_TRANSLATE_NOOP("msch_screens", "Scale")) };
    QStringList element_choices;
    if (elements)
        element_choices = up ? QStringList { text(QT_TRANSLATE_NOOP("msch_screens", "Move to center")),
                                   text(QT_TRANSLATE_NOOP("msch_screens", "Move to (0, 0)")) }
                             : QStringList { text(QT_TRANSLATE_NOOP("msch_screens", "Move to center and move elems")),
                                   text(QT_TRANSLATE_NOOP("msch_screens", "Move to (0, 0) and move elems")) };
    radio_dlg dialog(parent, QMessageBox::Question, text(QT_TRANSLATE_NOOP("msch_screens", "Image opening")),
        up ? text(QT_TRANSLATE_NOOP("msch_screens", "Panel size goes UP"))
           : text(QT_TRANSLATE_NOOP("msch_screens", "Panel size goes DOWN")),
        text(QT_TRANSLATE_NOOP("msch_screens", "Choose canvas action:")), canvas_choices,
        text(QT_TRANSLATE_NOOP("msch_screens", "Choose elements action:")), element_choices);
    // Cancelling refuses the change, and no scheme has been touched yet.
    if (run_dialog(dialog) != QDialog::Accepted)
        return false;
    // Canvas choice 0 moves to the center, 1 moves to (0, 0), and any other value scales. Element
    // choice 0 centers; any other value uses default offsets.
    const int canvas_choice = dialog.checked_index(dialog.radio_group());
    const int element_choice = dialog.checked_index(dialog.radio_group_2());

    // width and height are the old canvas; new_width and new_height are the target's.
    const std::uint32_t width = up ? msch_canvas_size::width : msch_canvas_size::large_width;
    const std::uint32_t height = up ? msch_canvas_size::height : msch_canvas_size::large_height;
    const std::uint32_t new_width = up ? msch_canvas_size::large_width : msch_canvas_size::width;
    const std::uint32_t new_height = up ? msch_canvas_size::large_height : msch_canvas_size::height;

    // Every scheme is converted on a copy and the copies are taken together at the end: a
    // conversion that fails leaves all the panel's schemes as they were.
    std::vector<std::pair<msch_screen*, msch_screen>> converted;
    for (msch_screen& s : schemes) {
        // -1 converts every scheme; any other value converts only the scheme with that index.
        if (scheme != -1 && s.index() != scheme)
            continue;
        msch_screen copy(s);
        if (!copy.bg_image.empty()) {
            // A background that does not decode was told about and stays as it is.
            const temp_file file(save_image_to_temp_png(copy.bg_image));
            if (!file.path().empty()) {
                std::vector<std::uint8_t> background;
                // The cases follow the order of canvas_choices. The last argument of load_scaled
                // is the only difference between center and (0, 0).
                switch (canvas_choice) {
                case 0: converter::load_scaled(file.path(), new_width, new_height, background, 1); break;
                case 1: converter::load_scaled(file.path(), new_width, new_height, background, 0); break;
                default: converter::convert(file.path(), new_width, new_height, background); break;
                }
                copy.bg_image = std::move(background);
            }
        }
        if (copy.size() > 0) {
            // Only choice 0 computes centering offsets from the old and new canvas sizes.
            const converter::offsets offsets = element_choice == 0
                ? converter::center_offsets(1, width, height, new_width, new_height)
                : converter::offsets();
            shift_scheme_elements(copy, offsets, new_width, new_height);
        }
        // Each pair keeps a pointer to the original scheme next to its converted copy.
        converted.emplace_back(&s, std::move(copy));
    }
    // Only bg_image and each element's left and top are taken from the copy. The copy was made
    // from the same scheme, so its elements match the original's index by index.
    for (auto& c : converted) {
        msch_screen& target = *c.first;
        target.bg_image = std::move(c.second.bg_image);
        for (std::size_t i = 0; i < target.size(); ++i) {
            target.at(i).left = c.second.at(i).left;
            target.at(i).top = c.second.at(i).top;
        }
    }
    return true;
}
