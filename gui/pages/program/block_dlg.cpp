/*
 * Edits block_, a copy of the scene item, in a property sheet that binds the copy through its own
 * schema_scene. accept checks the copy's name against the scene's other blocks and, when the block
 * was renamed, against the program's name records before it closes the dialog. The window geometry
 * and the width of the sheet's first column are read from the settings in the constructor and
 * written back only when the dialog is accepted.
 */
#include "gui/pages/program/block_dlg.h"

#include "ui_block_dlg.h"

#include "common/exception.h"
#include "common/string_case.h"
#include "common/translation.h"
#include "gui/framework/object_props.h"
#include "gui/pages/program/prog_blocks_props_editor.h"
#include "gui/pages/program/schema_scene.h"
#include "gui/shell/main_window.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QSettings>
#include <QTreeWidget>

namespace {

const QString settings_group = QStringLiteral("schema_block_dlg");

// The dialog's parent is the widget that owns the scene. It is null without a scene or when the
// scene's parent is not a widget.
QWidget* scene_widget(const program_scene* scene)
{
    return scene ? qobject_cast<QWidget*>(scene->parent()) : nullptr;
}

} // namespace

block_dlg::block_dlg(program_scene* scene, program_block* item)
    : QDialog(scene_widget(scene), Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::block_dlg>()),
      scene_(scene),
      block_(*item),
      item_(item)
{
    ui_->setupUi(this);
    props_ = new object_props(this);
    props_->reset_manager();
    auto* sheet = new prog_blocks_props_editor(props_, true);
    ui_->verticalLayout->insertWidget(0, props_);
    // Kept as a member because the sheet stays bound to this scene for the dialog's whole life.
    sheet_scene_ = std::make_unique<schema_scene>(nullptr);
    // The copy takes the item's stacking order so that the sheet shows it the same way.
    block_.setZValue(item->zValue());
    sheet->load_scene(sheet_scene_.get(), &block_, true);
    install_wheel_filters(this);
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(settings_group);
    if (s.contains(QStringLiteral("geometry")))
        restoreGeometry(s.value(QStringLiteral("geometry")).toByteArray());
    // Without a stored width the name column starts 100 pixels wide.
    props_->tree_widget()->setColumnWidth(0, s.value(QStringLiteral("splitter"), 100).toInt());
}

block_dlg::~block_dlg() = default;

prog_blocks_props_editor* block_dlg::sheet() const
{
    return dynamic_cast<prog_blocks_props_editor*>(props_->current());
}

void block_dlg::accept()
{
    // Names are compared upper-cased, so "Pump" and "PUMP" clash. The item itself is skipped, so
    // an unchanged name passes.
    const std::string wanted = to_upper(block_.name);
    for (const program_block* other : scene_->blocks())
        if (other != item_ && to_upper(other->name) == wanted)
            THROW_LOGGED(exception(tr_format("program_scene", "Block: name %s duplication", block_.name)));
    // An unchanged name skips the lookup in the program's name records.
    if (block_.name != item_->name) {
        const ::subprogram* sub = scene_->subprogram();
        const zelta7* root = sub ? sub->root() : nullptr;
        if (root && root->prog.find_name_record(block_.name, std::string()))
            THROW_LOGGED(exception(tr_format("program_scene", "Block: name %s duplication", block_.name)));
    }
    // The settings are written only after both checks pass; a throw leaves them as they were and
    // keeps the dialog open.
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(settings_group);
    s.setValue(QStringLiteral("geometry"), saveGeometry());
    s.setValue(QStringLiteral("splitter"), props_->tree_widget()->columnWidth(0));
    QDialog::accept();
}
