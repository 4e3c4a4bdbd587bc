// The reports, exports and imports as the window calls them: the USB export dialogs, the HTML
// address-map writers of both layouts, the workbook, and the channel configuration exporters
// and importers. The window reaches all of them through this one interface, so that tests can
// put a recording set in place of the real one and see every call.
#pragma once

#include "export/channel_conf.h"
#include "export/excel_report.h"
#include "gui/dialogs/export_usb_types.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class analog_input_groups;
class analog_output_groups;
class discrete_input_groups;
class discrete_output_groups;
class module_unit;
class regulator_list;
class zelta7;
namespace s11n {
class storage;
}

class export_services {
public:
    virtual ~export_services();

    // ---- USB export dialogs ---------------------------------------------------------------
    // Runs the dialog modally (through run_dialog); empty when it was not accepted. current
    // is the processor or a panel of root; dir the folder it starts with.
    virtual std::optional<usb_export_choice> run_export_usb_dlg(QWidget* parent, zelta7* root, module_unit* current,
                                                                const QString& dir)
        = 0;
    virtual std::optional<usb_export_all_choice> run_export_usb_all_dlg(QWidget* parent, zelta7* root,
                                                                        const QString& dir)
        = 0;

    // ---- Modbus address maps ----------------------------------------------------------------
    // Each writes its whole file at path (UTF-8) and answers whether its table holds at least
    // one row; a file without rows is written all the same. A file that cannot be written is
    // the program's exception naming the path.
    virtual bool write_ai_html(const analog_input_groups& groups, const std::string& path) = 0;
    virtual bool write_di_html(const discrete_input_groups& groups, const std::string& path) = 0;
    virtual bool write_ao_html(const analog_output_groups& groups, const std::string& path) = 0;
    virtual bool write_do_html(const discrete_output_groups& groups, const std::string& path) = 0;
    virtual bool write_regs_html(const regulator_list& regs, const std::string& path) = 0;
    virtual bool write_tbls_html(const std::string& path) = 0;
    // The older layout; it has no tables page.
    virtual bool write_old_ai_html(const analog_input_groups& groups, const std::string& path) = 0;
    virtual bool write_old_di_html(const discrete_input_groups& groups, const std::string& path) = 0;
    virtual bool write_old_ao_html(const analog_output_groups& groups, const std::string& path) = 0;
    virtual bool write_old_do_html(const discrete_output_groups& groups, const std::string& path) = 0;
    virtual bool write_old_regs_html(const regulator_list& regs, const std::string& path) = 0;

    // ---- workbook ----------------------------------------------------------------------------
    // One sheet per page, in list order, saved at path; with quit false the workbook is then
    // opened for the user.
    virtual void generate_xls(const std::string& path, const std::vector<report_page>& pages, bool quit) = 0;

    // ---- channel configuration files ---------------------------------------------------------
    // Each fills an empty storage root with its root element ("ainputs", "dinputs", "aoutputs",
    // "doutputs") and one element per channel the filter lets through.
    virtual void export_conf_ai(s11n::storage& storage, const analog_input_groups& groups, const zelta7& root,
                                conf_filter filter)
        = 0;
    virtual void export_conf_di(s11n::storage& storage, const discrete_input_groups& groups, const zelta7& root,
                                conf_filter filter)
        = 0;
    virtual void export_conf_ao(s11n::storage& storage, const analog_output_groups& groups, const zelta7& root,
                                conf_filter filter)
        = 0;
    virtual void export_conf_do(s11n::storage& storage, const discrete_output_groups& groups, const zelta7& root,
                                conf_filter filter)
        = 0;
    // Each acts only when the storage's root element is its own, and then all or nothing: an
    // error leaves every channel as it was. The result names what the file held but could not
    // be applied (empty when everything was, or when the file was another kind's).
    virtual std::vector<std::string> import_conf_ai(analog_input_groups& groups, const s11n::storage& storage,
                                                    zelta7& root)
        = 0;
    virtual std::vector<std::string> import_conf_di(discrete_input_groups& groups, const s11n::storage& storage,
                                                    zelta7& root)
        = 0;
    virtual std::vector<std::string> import_conf_ao(analog_output_groups& groups, const s11n::storage& storage,
                                                    zelta7& root)
        = 0;
    virtual std::vector<std::string> import_conf_do(discrete_output_groups& groups, const s11n::storage& storage,
                                                    zelta7& root)
        = 0;

    // The services in use: the real ones unless another set was installed.
    static export_services& current();
    // Installs s (not owned); null restores the real services.
    static void install(export_services* s);
};
