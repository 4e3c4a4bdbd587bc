// The page of one link: the IPv4 address of the remote node, the protocol spoken with it and
// the device address there, whose range follows the protocol (1..31 for zelbus, 1..255 for
// Modbus).
#pragma once

#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QWidget>

#include <memory>

namespace Ui {
class link_editor;
}

class link_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit link_editor(QWidget* parent = nullptr);
    ~link_editor() override;

    // u must be a link (std::bad_cast otherwise).
    void load(unit& u) override;
    // Writes the fields the user changed since load, the address read first: a text that is
    // no address refuses the whole store with its message and the link stays as it was.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    // The address range of the chosen protocol; another protocol leaves it as it is.
    void update_ctrls(int);
    void update_ctrls();

private:
    QList<QWidget*> field_widgets() const;
    // The address range of a protocol value.
    void set_range(std::uint32_t protocol);

    std::unique_ptr<Ui::link_editor> ui_;
    shown_values shown_;
};
