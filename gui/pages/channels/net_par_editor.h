// The network parameters of a channel whose group a communication module serves (qx310 and
// qx320 ports, qx410 IP links): which external device holds the value and where. The
// sub-form decides from the module, its port and the protocol spoken there which fields it
// shows, how it labels them and which ranges they take; for any other module it hides
// itself. Every channel page embeds one.
#pragma once

#include "zelta7/channels/net_par.h"

#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class net_editor;
}
class channel;
class edited_fields;
class link_list;

class net_par_editor : public QWidget {
    Q_OBJECT
public:
    explicit net_par_editor(QWidget* parent = nullptr);
    ~net_par_editor() override;

    // Shows ch's parameters and remembers ch. Nothing is written into ch: a stored address
    // space that the protocol does not offer leaves the combo empty and stays as it is.
    void set_params(channel* ch);
    // The record the widgets show.
    net_par get_params() const;
    // Titles, labels, visibility, enabling and ranges for ch, which is remembered.
    void update_ctrls(channel* ch);

    // The fields the user changed since set_params, into target.
    void take_edited(edited_fields& fields, net_par& target) const;
    // What the widgets show is what the channel now holds: the page stored it.
    void mark_stored() { shown_ = get_params(); }

    // Choosing an IP link writes the user's changes into the channel at once and shows the
    // channel again (the link decides the protocol, and with it the fields). Not a Qt slot:
    // the form's connection by name would take its "on_" name for its own.
    void on_ip_link(int);

public slots:
    void update_ctrls(int);

private:
    // The protocol the channel's port speaks for a device address or link number.
    std::uint32_t protocol_for(std::uint32_t link_number) const;
    void update_ranges(std::uint32_t link_number);
    void fill_links(const link_list& links, int index);

    std::unique_ptr<Ui::net_editor> ui_;
    channel* channel_ = nullptr;
    net_par shown_;
};
