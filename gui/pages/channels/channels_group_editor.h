// The page of one channel group: its caption, written into the group while the user types so
// that the project tree follows, and a table of its channels whose columns switch them on and
// off and show them on the panels on the bus.
#pragma once

#include "gui/framework/editor.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class channels_group_editor;
}
class channel_group;

class channels_group_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit channels_group_editor(QWidget* parent = nullptr);
    ~channels_group_editor() override;

    // Characters of a caption that the panels show.
    static constexpr int caption_length = 19;

    void load(unit& u) override;
    // The caption when the user changed it; a caption the field shows shortened stays whole
    // until then.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    // A copy of the bound group with its channels, owned by the caller.
    unit* copy() override;
    // A group of the bound group's channel kind; the page itself pastes nothing.
    bool can_paste(const unit& u) override;
    void paste(const unit&) override {}

    // Handlers of the widgets, connected by the constructor. Not Qt slots: the form's
    // connection by name would take their "on_" names for its own.
    void on_change(const unit& u);
    void on_caption_changed(const QString& text);

private:
    channel_group* group() const;

    std::unique_ptr<Ui::channels_group_editor> ui_;
    QString shown_caption_;
};
