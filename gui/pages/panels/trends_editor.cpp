/*
 * Shows a trend list in a table over a trends model and sets how many trends are in use, in steps
 * of 24, from a combo box. load binds the list and must come first: copy, paste and the count
 * handler do nothing while no list is bound. A count choice sets the model's count, raises the
 * model's expand signal with the list, then refreshes the flash-size label. load also fills that
 * label, from the panel that is the list's parent. Paste overwrites the bound list and notifies
 * the emitter.
 */
#include "gui/pages/panels/trends_editor.h"

#include "ui_trends_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/trends_model.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/trend.h"

#include <QHeaderView>
#include <QMainWindow>

namespace {

// The trend flash of a 1601 panel has one size whatever its size code says.
constexpr const char* flash_size_1601 = "1250";
// Panels from this software version have a chosen trend flash size.
constexpr std::uint8_t flash_size_version = 71;
// Step between count items: item i stands for 24 × (i + 1) trends, so item 0 gives 24 and item 2
// gives 72.
constexpr std::uint32_t trends_per_item = 24;

} // namespace

trends_editor::trends_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::trends_editor>())
{
    ui_->setupUi(this);
    ui_->trends->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_->trends->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui_->max_trends_count, QOverload<int>::of(&QComboBox::activated), this,
            &trends_editor::max_trends_count_changed);
    // Row activation goes to the main window's on_activate, and only when the page sits under a
    // main window.
    if (QMainWindow* window = main_window_of(this))
        connect(ui_->trends, SIGNAL(activated(QModelIndex)), window, SLOT(on_activate(QModelIndex)));
}

trends_editor::~trends_editor() = default;

void trends_editor::load(unit& u)
{
    list_ = &dynamic_cast<trend_list&>(u);
    set_view_model(ui_->trends, new trends_model(ui_->trends, list_));
    // Count to item index: 48 trends give 48 / 24 − 1 = 1. A count below 24 gives −1, which leaves
    // the combo with no current item.
    ui_->max_trends_count->setCurrentIndex(static_cast<int>(list_->get_count() / trends_per_item) - 1);
    update_flash_size();
}

unit* trends_editor::copy()
{
    return list_ != nullptr ? list_->clone() : nullptr;
}

bool trends_editor::can_paste(const unit& u)
{
    return list_ != nullptr && dynamic_cast<const trend_list*>(&u) != nullptr;
}

void trends_editor::paste(const unit& u)
{
    // The cast comes before the null check, so a unit that is not a trend list throws
    // std::bad_cast even when no list is bound.
    const auto& pasted = dynamic_cast<const trend_list&>(u);
    if (list_ == nullptr)
        return;
    *list_ = pasted;
    emitter().notify(*list_, 2);
}

void trends_editor::max_trends_count_changed(int index)
{
    auto* model = qobject_cast<trends_model*>(ui_->trends->model());
    if (list_ == nullptr || model == nullptr || index < 0)
        return;
    // Item index 2 sets 24 × 3 = 72 trends.
    model->set_count(trends_per_item * static_cast<std::uint32_t>(index + 1));
    // Raised only after the count is set, so its receivers see the new count.
    emit model->expand(*list_);
    update_flash_size();
}

void trends_editor::update_flash_size()
{
    // Only a list whose parent is a panel updates the label; otherwise the label keeps its
    // previous text.
    const auto* p = list_ != nullptr ? dynamic_cast<const panel*>(list_->parent()) : nullptr;
    if (p == nullptr)
        return;
    const std::string size
        = p->ver.modif.value() == device_code::panel_1601 ? std::string(flash_size_1601) : p->flash_size.caption();
    ui_->flash_size->setText(to_qstring(tr_format("panel", "Flash size: %s", size)));
    // The label is greyed out for panels whose software version is below 71.
    ui_->flash_size->setEnabled(p->ver.modpo >= flash_size_version);
}
