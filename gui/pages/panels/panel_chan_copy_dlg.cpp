/*
 * Copies per-panel records between two operator panels of the project root. The constructor fills
 * both panel combos from the root's panels. It wires the kind checkboxes and the combos to
 * update_controls, which enables Copy only when a kind is checked and the two selections differ.
 * on_copy walks the checked kinds, overwriting the record at the To index with the record at the
 * From index, then closes the dialog.
 */
#include "gui/pages/panels/panel_chan_copy_dlg.h"

#include "ui_panel_chan_copy_dlg.h"

#include "gui/framework/gui_helpers.h"
#include "gui/shell/main_window.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/zelta7.h"

#include <QCheckBox>

namespace {

// The channel kinds in the order they are copied, by their place among the root's channel
// lists (0 discrete inputs, 1 analog inputs, 2 discrete outputs, 3 analog outputs).
constexpr std::size_t analog_inputs = 1;
constexpr std::size_t discrete_inputs = 0;
constexpr std::size_t analog_outputs = 3;
constexpr std::size_t discrete_outputs = 2;

// groups is one channel kind's list: its children are groups, and theirs are channels. Each
// channel's psettings.items is indexed by panel, so entry 'to' takes a copy of entry 'from'. The
// reference dynamic_cast throws std::bad_cast for a child that is not a channel.
void copy_channel_settings(unit& groups, std::size_t from, std::size_t to)
{
    for (std::size_t g = 0; g < groups.child_count(); ++g) {
        unit& group = groups.child(g);
        for (std::size_t i = 0; i < group.child_count(); ++i) {
            auto& items = dynamic_cast<channel&>(group.child(i)).psettings.items;
            items[to] = items[from];
        }
    }
}

} // namespace

panel_chan_copy_dlg::panel_chan_copy_dlg(QWidget* parent, zelta7* root)
    : QDialog(parent), ui_(std::make_unique<Ui::panel_chan_copy_dlg>()), root_(root)
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Fixes the dialog at its laid-out size, grown to the minimum size hint where that is larger.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    if (root_ != nullptr)
        for (std::size_t i = 0; i < root_->panels.child_count(); ++i) {
            const QString name = to_qstring(root_->panels.child(i).display_name());
            ui_->lpanels->addItem(name);
            ui_->rpanels->addItem(name);
        }
    // With no root both combos stay empty at index -1; the equal indexes keep Copy disabled.
    ui_->lpanels->setCurrentIndex(ui_->lpanels->count() > 0 ? 0 : -1);
    ui_->rpanels->setCurrentIndex(ui_->rpanels->count() > 0 ? 0 : -1);

    connect(ui_->copy, &QPushButton::clicked, this, &panel_chan_copy_dlg::on_copy);
    // activated passes the row, so it reaches the int overload, which ignores it.
    for (QComboBox* panels : { ui_->lpanels, ui_->rpanels })
        connect(panels, QOverload<int>::of(&QComboBox::activated), this,
                QOverload<int>::of(&panel_chan_copy_dlg::update_controls));
    for (QCheckBox* kind : { ui_->di, ui_->ai, ui_->do_2, ui_->ao, ui_->regs, ui_->cyclo })
        connect(kind, &QCheckBox::clicked, this, QOverload<>::of(&panel_chan_copy_dlg::update_controls));
    connect(ui_->cancel, &QPushButton::clicked, this, &QDialog::close);

    install_wheel_filters(this);
    update_controls();
}

panel_chan_copy_dlg::~panel_chan_copy_dlg() = default;

void panel_chan_copy_dlg::update_controls(int)
{
    update_controls();
}

void panel_chan_copy_dlg::update_controls()
{
    bool any = false;
    for (const QCheckBox* kind : { ui_->di, ui_->ai, ui_->do_2, ui_->ao, ui_->regs, ui_->cyclo })
        any = any || kind->isChecked();
    ui_->copy->setEnabled(any && ui_->lpanels->currentIndex() != ui_->rpanels->currentIndex());
}

void panel_chan_copy_dlg::on_copy()
{
    const int from_row = ui_->lpanels->currentIndex();
    const int to_row = ui_->rpanels->currentIndex();
    constexpr int records = static_cast<int>(panel_settings::panel_count);
    // The per-panel arrays hold panel_settings::panel_count entries, so a row at or past that
    // count has no record and nothing is copied.
    if (root_ == nullptr || from_row == to_row || from_row < 0 || to_row < 0 || from_row >= records || to_row >= records)
        return;
    const auto from = static_cast<std::size_t>(from_row);
    const auto to = static_cast<std::size_t>(to_row);
    // Pairs each checkbox with its list's place among root_->chans' children, e.g. ai with child
    // 1.
    const std::pair<QCheckBox*, std::size_t> kinds[] = {
        { ui_->ai, analog_inputs },
        { ui_->di, discrete_inputs },
        { ui_->ao, analog_outputs },
        { ui_->do_2, discrete_outputs },
    };
    for (const auto& kind : kinds)
        if (kind.first->isChecked())
            copy_channel_settings(root_->chans.child(kind.second), from, to);
    // For every regulator, the To panel's enabled flag takes the From panel's value.
    if (ui_->regs->isChecked())
        for (std::size_t i = 0; i < root_->regs.size(); ++i) {
            auto& enabled = root_->regs.at(i).panel.panel_enabled;
            enabled[to] = enabled[from];
        }
    // Each stage's psettings is indexed by panel too; the whole From record replaces the To
    // record.
    if (ui_->cyclo->isChecked())
        for (std::size_t i = 0; i < root_->stages.size(); ++i) {
            auto& settings = root_->stages.at(i).psettings;
            settings[to] = settings[from];
        }
    close();
}
