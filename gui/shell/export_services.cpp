#include "gui/shell/export_services.h"

namespace {

export_services* installed = nullptr;

} // namespace

export_services::~export_services() = default;

export_services& export_services::current()
{
    static no_export_services inert;
    return installed ? *installed : inert;
}

void export_services::install(export_services* s)
{
    installed = s;
}

bool no_export_services::available() const
{
    return false;
}

std::optional<usb_export_choice> no_export_services::run_export_usb_dlg(QWidget*, zelta7*, module_unit*,
                                                                        const QString&)
{
    return std::nullopt;
}

std::optional<usb_export_all_choice> no_export_services::run_export_usb_all_dlg(QWidget*, zelta7*, const QString&)
{
    return std::nullopt;
}

bool no_export_services::write_ai_html(const analog_input_groups&, const std::string&)
{
    return false;
}

bool no_export_services::write_di_html(const discrete_input_groups&, const std::string&)
{
    return false;
}

bool no_export_services::write_ao_html(const analog_output_groups&, const std::string&)
{
    return false;
}

bool no_export_services::write_do_html(const discrete_output_groups&, const std::string&)
{
    return false;
}

bool no_export_services::write_regs_html(const regulator_list&, const std::string&)
{
    return false;
}

bool no_export_services::write_tbls_html(const std::string&)
{
    return false;
}

bool no_export_services::write_old_ai_html(const analog_input_groups&, const std::string&)
{
    return false;
}

bool no_export_services::write_old_di_html(const discrete_input_groups&, const std::string&)
{
    return false;
}

bool no_export_services::write_old_ao_html(const analog_output_groups&, const std::string&)
{
    return false;
}

bool no_export_services::write_old_do_html(const discrete_output_groups&, const std::string&)
{
    return false;
}

bool no_export_services::write_old_regs_html(const regulator_list&, const std::string&)
{
    return false;
}

void no_export_services::generate_xls(const std::string&, const std::vector<report_page>&, bool) {}

void no_export_services::export_conf_ai(s11n::storage&, const analog_input_groups&, const zelta7&, conf_filter) {}

void no_export_services::export_conf_di(s11n::storage&, const discrete_input_groups&, const zelta7&, conf_filter) {}

void no_export_services::export_conf_ao(s11n::storage&, const analog_output_groups&, const zelta7&, conf_filter) {}

void no_export_services::export_conf_do(s11n::storage&, const discrete_output_groups&, const zelta7&, conf_filter) {}

std::vector<std::string> no_export_services::import_conf_ai(analog_input_groups&, const s11n::storage&, zelta7&)
{
    return {};
}

std::vector<std::string> no_export_services::import_conf_di(discrete_input_groups&, const s11n::storage&, zelta7&)
{
    return {};
}

std::vector<std::string> no_export_services::import_conf_ao(analog_output_groups&, const s11n::storage&, zelta7&)
{
    return {};
}

std::vector<std::string> no_export_services::import_conf_do(discrete_output_groups&, const s11n::storage&, zelta7&)
{
    return {};
}
