// A device's whole image written into data files instead of the wire, for USB media and the
// emulator.
#include "gui/shell/main_window.h"

#include "gui/framework/gui_helpers.h"

#include "comm/datfile.h"
#include "comm/datfile_location.h"
#include "gui/dialogs/progress_dlg.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/processor_image.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstdint>

namespace {

// The two flash bytes of the data-file header for a panel's flash size; -1 leaves the header
// as the data-file creator makes it.
struct flash_codes {
    int size = -1;
    int kind = -1;
};

flash_codes flash_codes_of(const module_unit& device)
{
    if (module_kind(device.ver.modif) == module_type_definition::processor)
        return {};
    const auto* pn = dynamic_cast<const panel*>(&device);
    if (pn == nullptr)
        return {};
    switch (pn->flash_size.value()) {
    case 0:
        return {3, 2};
    case 1:
        return {4, 2};
    case 2:
        return {0, 3};
    default:
        return {0, 0};
    }
}

// The processors take a device password from this firmware letter on; older ones have no
// slot for one.
constexpr std::uint8_t first_password_letter = 'P';
// The panels 1553 and 1585 keep a second password from this letter on.
constexpr std::uint8_t second_password_letter = 'G';

bool has_second_panel_password(const module_unit& device)
{
    const std::uint32_t type = device.type_code();
    return ((type == device_code::panel_1553 || type == device_code::panel_1585)
            && device.ver.modpo >= second_password_letter)
        || type == device_code::panel_1601;
}

// The password bytes live no longer than the write that needs them.
class wiped_password {
public:
    explicit wiped_password(const std::string& text)
    {
        std::copy_n(text.begin(), std::min(text.size(), field_.size()), field_.begin());
    }
    ~wiped_password()
    {
        volatile std::uint8_t* p = field_.data();
        for (std::size_t i = 0; i < field_.size(); ++i)
            p[i] = 0;
    }
    wiped_password(const wiped_password&) = delete;
    wiped_password& operator=(const wiped_password&) = delete;

    const device_password& field() const { return field_; }

private:
    device_password field_ {};
};

} // namespace

void main_window::write_image_files(module_unit& device, const comm::datfile_location& target,
                                    const std::optional<std::string>& first_password,
                                    const std::string& second_password, bool cold_load)
{
    idle_scope idle(*this);
    const flash_codes codes = flash_codes_of(device);
    comm::datfile file(root_.get(), target, device.ver.pack(), codes.size, codes.kind);

    if (first_password) {
        if (module_kind(device.ver.modif) == module_type_definition::processor) {
            if (device.ver.modpo >= first_password_letter) {
                const wiped_password field(*first_password);
                write_device_password(file, field.field());
            }
        } else if (const auto* pn = dynamic_cast<const panel*>(&device)) {
            write_panel_password(file, *first_password, *pn, 0);
            if (has_second_panel_password(device))
                write_panel_password(file, second_password, *pn, 1);
        }
    }

    const busy_cursor cursor;
    progress_dlg dlg(this);
    dlg.setWindowTitle(to_qstring(device.display_name()));
    dlg.setModal(true);
    dlg.show();
    file.set_hook(&dlg);
    const block_history_hook_guard current(&dlg);

    root_->set_cold_restart(cold_load);
    device.write(file);
    dlg.close();
}
