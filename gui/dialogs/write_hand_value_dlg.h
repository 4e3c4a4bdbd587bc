// The value an engineer forces on an output channel while the program is debugged: a number
// for an analog output, on or off for a discrete one. The dialog only collects the value; the
// window clamps, rounds and sends it.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/cnumber.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class write_hand_value_dlg;
}

// The choice for a discrete output; captions in the context "watch_editor", as the watch
// table writes a discrete value.
struct do_value_definition {
    TAGGED_ENUM_NAME(do_value_definition);
    enum : std::uint32_t { on = 0, off = 1 };
    static std::vector<tagged_enum_row> build();
};
using do_value = tagged_enum<do_value_definition>;

class write_hand_value_dlg : public QDialog {
    Q_OBJECT
public:
    // value: the channel's value as the watch table shows it; name: the label's text.
    write_hand_value_dlg(QWidget* parent, const cnumber& channel, const QString& value, const QString& name);
    ~write_hand_value_dlg() override;

    // The analog output's number (the user's locale), 1 for "on" and 0 for "off" of a
    // discrete output, 0 for any other channel.
    float value() const;
    const cnumber& channel() const { return channel_; }

    // The Write button's handler. Not declared as a slot: the form's by-name connection
    // would take its "on_" name for its own and complain.
    void on_write();

private:
    cnumber channel_;
    std::unique_ptr<Ui::write_hand_value_dlg> ui_;
};
