// The port page of the modules page: the ports of a link module of the models qx310 (two
// serial ports), qx320 (four serial ports with reply time-outs) and qx410 (one network port),
// each with its channel groups. One object lays the page out for the model shown, keeps the
// line settings enabled only for Modbus ports and, when a port is switched to zelbus, removes
// the analog output groups it cannot carry after asking.
#pragma once

#include "gui/framework/shown_values.h"

#include <QWidget>

#include <array>

namespace Ui {
class modules_editor;
}
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QTableView;
class module_group_delegate;
class modules_editor;
class qx310_module_model;
class qx320_module_model;
class qx410_module_model;
class qxc_module;

class qx310_editor : public QWidget {
    Q_OBJECT
public:
    // form: the modules page's form, whose port page this object works on.
    qx310_editor(modules_editor* page, Ui::modules_editor* form);
    ~qx310_editor() override;

    void load_qx310(qxc_module& m);
    void load_qx320(qxc_module& m);
    void load_qx410(qxc_module& m);
    // The group names always; the settings the user changed since the load. The qx410's edited
    // addresses are read before anything is written: one that is no address refuses the store
    // with a message naming its field, the module unchanged.
    void store_qx310(qxc_module& m);
    void store_qx320(qxc_module& m);
    void store_qx410(qxc_module& m);

    // The handlers of the port combos. Not declared as slots: connected by pointer.
    void update_ctrls(int);
    void update_ctrls();
    // A port switched to zelbus drops its analog output groups once the user agrees; otherwise
    // it goes back to Modbus.
    void correct(QComboBox* net_type, qx310_module_model* model);
    void correct(QComboBox* net_type, qx320_module_model* model);

    // The delegate of a port's group table (0 to 3).
    module_group_delegate* delegate(int port) const { return ports_[static_cast<std::size_t>(port)].delegate; }

private:
    struct port {
        QGroupBox* box;
        QComboBox* net_type;
        QComboBox* baud;
        QComboBox* parity;
        QComboBox* stopbits;
        QComboBox* dev_type;
        QDoubleSpinBox* timeout;
        QTableView* chans;
        module_group_delegate* delegate;
    };

    void correct_port(int port);
    // A new model of each port's groups on the first ports' tables, whose delegates offer the
    // configuration's groups.
    template <class Model, std::size_t N, class Names>
    void install_models(std::array<Model*, N>& models, const Names& names_of_port);
    void forget_models();
    QList<QWidget*> field_widgets() const;

    modules_editor* page_;
    Ui::modules_editor* form_;
    std::array<port, 4> ports_ {};
    bool qx310_ = false;
    bool qx320_ = false;
    std::array<qx310_module_model*, 2> qx310_models_ {};
    std::array<qx320_module_model*, 4> qx320_models_ {};
    qx410_module_model* qx410_model_ = nullptr;
    shown_values shown_;
};
