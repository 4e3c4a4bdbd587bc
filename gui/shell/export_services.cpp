/*
 * Gives the main window one object for its dialogs, reports, exports and imports. current()
 * returns the implementation handed to install() when there is one. Otherwise it returns a
 * function-local file_export_services, whose every method forwards its arguments to the free
 * function of the same name and returns that function's result unchanged. install() only stores
 * the pointer: it neither owns nor deletes the object, and passing null brings the file-based one
 * back. Because current() reads the pointer on each call, a reference taken before install() keeps
 * pointing at the earlier implementation.
 */
#include "gui/shell/export_services.h"

#include "export/address_map.h"
#include "export/channel_conf.h"
#include "export/excel_report.h"
#include "export/old_report.h"
#include "gui/dialogs/export_usb_all_dlg.h"
#include "gui/dialogs/export_usb_dlg.h"

namespace {

// The reports, exports and imports themselves; the window's calls map one to one.
class file_export_services : public export_services {
public:
    std::optional<usb_export_choice> run_export_usb_dlg(QWidget* parent, zelta7* root, module_unit* current,
                                                        const QString& dir) override
    {
        // The :: prefix is needed because inside the class the bare name finds this member itself,
        // which would then call itself without end.
        return ::run_export_usb_dlg(parent, root, current, dir);
    }
    std::optional<usb_export_all_choice> run_export_usb_all_dlg(QWidget* parent, zelta7* root,
                                                                const QString& dir) override
    {
        return ::run_export_usb_all_dlg(parent, root, dir);
    }

    // Each report writer's bool passes through exactly as returned. Nothing here checks the path
    // or the groups.
    bool write_ai_html(const analog_input_groups& groups, const std::string& path) override
    {
        return report::write_ai_html(groups, path);
    }
    bool write_di_html(const discrete_input_groups& groups, const std::string& path) override
    {
        return report::write_di_html(groups, path);
    }
    bool write_ao_html(const analog_output_groups& groups, const std::string& path) override
    {
        return report::write_ao_html(groups, path);
    }
    bool write_do_html(const discrete_output_groups& groups, const std::string& path) override
    {
        return report::write_do_html(groups, path);
    }
    bool write_regs_html(const regulator_list& regs, const std::string& path) override
    {
        return report::write_regs_html(regs, path);
    }
    bool write_tbls_html(const std::string& path) override { return report::write_tbls_html(path); }

    // The old-format writers mirror the five above one to one, group type for group type.
    bool write_old_ai_html(const analog_input_groups& groups, const std::string& path) override
    {
        return report::write_old_ai_html(groups, path);
    }
    bool write_old_di_html(const discrete_input_groups& groups, const std::string& path) override
    {
        return report::write_old_di_html(groups, path);
    }
    bool write_old_ao_html(const analog_output_groups& groups, const std::string& path) override
    {
        return report::write_old_ao_html(groups, path);
    }
    bool write_old_do_html(const discrete_output_groups& groups, const std::string& path) override
    {
        return report::write_old_do_html(groups, path);
    }
    bool write_old_regs_html(const regulator_list& regs, const std::string& path) override
    {
        return report::write_old_regs_html(regs, path);
    }

    // quit is handed on unchanged; its meaning is left to the free generate_xls.
    void generate_xls(const std::string& path, const std::vector<report_page>& pages, bool quit) override
    {
        ::generate_xls(path, pages, quit);
    }

    // Exports fill storage from the groups under the filter. The groups and root are passed as
    // const, so only storage changes.
    void export_conf_ai(s11n::storage& storage, const analog_input_groups& groups, const zelta7& root,
                        conf_filter filter) override
    {
        ::export_conf_ai(storage, groups, root, filter);
    }
    void export_conf_di(s11n::storage& storage, const discrete_input_groups& groups, const zelta7& root,
                        conf_filter filter) override
    {
        ::export_conf_di(storage, groups, root, filter);
    }
    void export_conf_ao(s11n::storage& storage, const analog_output_groups& groups, const zelta7& root,
                        conf_filter filter) override
    {
        ::export_conf_ao(storage, groups, root, filter);
    }
    void export_conf_do(s11n::storage& storage, const discrete_output_groups& groups, const zelta7& root,
                        conf_filter filter) override
    {
        ::export_conf_do(storage, groups, root, filter);
    }

    // Imports write into the groups and may change root. The returned strings come straight from
    // the free function.
    std::vector<std::string> import_conf_ai(analog_input_groups& groups, const s11n::storage& storage,
                                            zelta7& root) override
    {
        return ::import_conf_ai(groups, storage, root);
    }
    std::vector<std::string> import_conf_di(discrete_input_groups& groups, const s11n::storage& storage,
                                            zelta7& root) override
    {
        return ::import_conf_di(groups, storage, root);
    }
    std::vector<std::string> import_conf_ao(analog_output_groups& groups, const s11n::storage& storage,
                                            zelta7& root) override
    {
        return ::import_conf_ao(groups, storage, root);
    }
    std::vector<std::string> import_conf_do(discrete_output_groups& groups, const s11n::storage& storage,
                                            zelta7& root) override
    {
        return ::import_conf_do(groups, storage, root);
    }
};

// Null until install() is given an object. The pointer does not own it, so the object must outlive
// its installation.
export_services* installed = nullptr;

} // namespace

export_services::~export_services() = default;

export_services& export_services::current()
{
    // Built on the first call and kept until exit. C++ makes that first construction thread-safe.
    static file_export_services real;
    return installed ? *installed : real;
}

void export_services::install(export_services* s)
{
    installed = s;
}
