// The reports, exports and imports as the window calls them: the USB export dialogs, the HTML
// address-map writers of both layouts, the workbook, and the channel configuration exporters
// and importers. The window reaches all of them through this one interface, so that the
// subsystem that writes them can be swapped in whole and tests can record every call.
//
// Until that subsystem is installed, the interface in use is the inert one: it reports itself
// unavailable (the window keeps the five actions that lead here disabled), its dialogs are
// cancelled, its writers write nothing and answer "no rows", and its importers change nothing.
#pragma once

#include "export/excel_report.h"
#include "gui/dialogs/password_fields.h"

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

// What the one-device USB export dialog gives as its `directory`: the serial number and the
// folder as typed (no trimming, no separator conversion).
struct usb_export_dest {
    std::uint32_t serial = 0;
    std::u16string dir;
};

// One chosen device of the all-devices USB export dialog; the processor, when chosen, comes
// first, then the panels in the order of their modules.
struct usb_export_target {
    module_unit* device = nullptr;
    std::uint32_t serial = 0;
    std::u16string dir;
    std::optional<password_field> pass;
    std::optional<password_field> admin_pass;
};

// What an accepted one-device USB export dialog holds: `module`, `directory` and
// `passwords(false)` / `passwords(true)`.
struct usb_export_choice {
    module_unit* module = nullptr;
    usb_export_dest dest;
    std::optional<password_field> pass;
    std::optional<password_field> admin_pass;
};

// What an accepted all-devices USB export dialog holds: `targets` and `directory`.
struct usb_export_all_choice {
    std::vector<usb_export_target> targets;
    std::u16string dir;
};

// The channels the channel exporters take: conf_active for those the "&Active" filter shows,
// conf_assigned for those the "&Assigned" filter shows; both, one or neither.
using conf_filter = int;
constexpr conf_filter conf_active = 1;
constexpr conf_filter conf_assigned = 2;

class export_services {
public:
    virtual ~export_services();

    // False until the reports and exports exist; the window's five actions that lead here
    // are enabled only while it is true.
    virtual bool available() const = 0;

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

    // The services in use: the inert ones unless another set was installed.
    static export_services& current();
    // Installs s (not owned); null restores the inert services.
    static void install(export_services* s);
};

// The services before the reports and exports exist: unavailable, and every call does
// nothing.
class no_export_services : public export_services {
public:
    bool available() const override;
    std::optional<usb_export_choice> run_export_usb_dlg(QWidget* parent, zelta7* root, module_unit* current,
                                                        const QString& dir) override;
    std::optional<usb_export_all_choice> run_export_usb_all_dlg(QWidget* parent, zelta7* root,
                                                                const QString& dir) override;
    bool write_ai_html(const analog_input_groups& groups, const std::string& path) override;
    bool write_di_html(const discrete_input_groups& groups, const std::string& path) override;
    bool write_ao_html(const analog_output_groups& groups, const std::string& path) override;
    bool write_do_html(const discrete_output_groups& groups, const std::string& path) override;
    bool write_regs_html(const regulator_list& regs, const std::string& path) override;
    bool write_tbls_html(const std::string& path) override;
    bool write_old_ai_html(const analog_input_groups& groups, const std::string& path) override;
    bool write_old_di_html(const discrete_input_groups& groups, const std::string& path) override;
    bool write_old_ao_html(const analog_output_groups& groups, const std::string& path) override;
    bool write_old_do_html(const discrete_output_groups& groups, const std::string& path) override;
    bool write_old_regs_html(const regulator_list& regs, const std::string& path) override;
    void generate_xls(const std::string& path, const std::vector<report_page>& pages, bool quit) override;
    void export_conf_ai(s11n::storage& storage, const analog_input_groups& groups, const zelta7& root,
                        conf_filter filter) override;
    void export_conf_di(s11n::storage& storage, const discrete_input_groups& groups, const zelta7& root,
                        conf_filter filter) override;
    void export_conf_ao(s11n::storage& storage, const analog_output_groups& groups, const zelta7& root,
                        conf_filter filter) override;
    void export_conf_do(s11n::storage& storage, const discrete_output_groups& groups, const zelta7& root,
                        conf_filter filter) override;
    std::vector<std::string> import_conf_ai(analog_input_groups& groups, const s11n::storage& storage,
                                            zelta7& root) override;
    std::vector<std::string> import_conf_di(discrete_input_groups& groups, const s11n::storage& storage,
                                            zelta7& root) override;
    std::vector<std::string> import_conf_ao(analog_output_groups& groups, const s11n::storage& storage,
                                            zelta7& root) override;
    std::vector<std::string> import_conf_do(discrete_output_groups& groups, const s11n::storage& storage,
                                            zelta7& root) override;
};
