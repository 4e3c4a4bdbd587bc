// The processor's page, shown in the modules page's detail pane for the processor row: its
// software version, program blocking and power check, the RS-485 protocol of its serial port
// (with the switch of a device back to zelbus), time synchronisation, and the network
// interfaces of the main and the reserve controller and the virtual ones. Which fields take
// input follows the processor's type, its version and the other fields.
#pragma once

#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QWidget>

#include <memory>

namespace Ui {
class processor_editor;
}
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class processor;
struct line_combos;
class zelta7;

class processor_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit processor_editor(QWidget* parent = nullptr);
    ~processor_editor() override;

    // u must be a processor (std::bad_cast otherwise).
    void load(unit& u) override;
    // Writes the fields the user changed since load (or since the last store). The edited
    // addresses and MACs are read first: one that is no address refuses the whole store with
    // a message naming its field, the processor unchanged.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    // A processor made from the widgets, owned by the caller.
    unit* copy() override;
    bool can_paste(const unit& u) override;
    // Shows the record as load does; the version and both serial numbers stay those of the
    // configuration's processor.
    void paste(const unit& u) override;
    // 0 the address, 1 the main LAN1 IP address, 2 the SNTP address.
    QWidget* field_widget(int field) override;

    // Fills every widget from r, the version list first, and ends with update_ctrls.
    void fill_versions(const processor& r);
    // A processor built from the widgets on a new processor's defaults; a field that holds no
    // address throws as store does.
    std::unique_ptr<processor> make_processor() const;

    // The handlers. Not declared as slots: the form's by-name connection would take the "on_"
    // names for its own and complain.
    void update_ctrls();
    void net_type_changed(int);
    void on_serial_exchange();
    // A version older than the stored one from 'S' on is refused while a stage uses an action
    // of a regulator's mode that older versions lack.
    void change_version(int);
    // Asks for the exchange parameters of a Modbus link to the device and switches its RS-485
    // port to zelbus; neither the page nor the configuration changes.
    void set_zelbus();
    // Stores the page at once, so that the stored reserve flag follows the box, then tells the
    // modules page.
    void on_reserve_clicked();

    // True when no stage parameter of a regulator uses a mode action that versions before 'S'
    // lack; otherwise says which do and returns false.
    static bool check_downgrade(QWidget* parent, const zelta7& root);

signals:
    void reserve_clicked();

private:
    processor* bound_processor() const;
    line_combos line() const;
    // The configuration's processor, whose version and serials the page shows.
    const processor* root_processor() const;
    QList<QWidget*> field_widgets() const;

    std::unique_ptr<Ui::processor_editor> ui_;
    QAction* exchange_ = nullptr;
    shown_values shown_;
};
