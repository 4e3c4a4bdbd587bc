// A device's whole image written into data files instead of the wire, for USB media and the
// emulator.
#include "gui/shell/main_window.h"

#include "comm/datfile_location.h"

void main_window::write_image_files(module_unit& device, const comm::datfile_location& target,
                                    const std::optional<std::string>& first_password,
                                    const std::string& second_password, bool cold_load)
{
    idle_scope idle(*this);
    (void)device;
    (void)target;
    (void)first_password;
    (void)second_password;
    (void)cold_load;
}
