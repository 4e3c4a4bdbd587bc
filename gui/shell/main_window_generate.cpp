// "&Generate configuration...": replaces the project by a generated test configuration.
#include "gui/shell/main_window.h"

#include "common/validator.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/config_generator.h"
#include "zelta7/zelta7.h"

#include <QMessageBox>
#include <QTreeView>

#include <memory>

void main_window::on_generate_conf()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    commit_editor();

    prompt_box box;
    box.icon = QMessageBox::Question;
    box.title = tr("Genarating configuration");
    box.text = tr("Configuration will be cleared");
    box.buttons = QStringList { tr("Continue"), tr("Cancel") };
    box.default_button = 0;
    box.escape_button = 1;
    if (prompt::current().message(nullptr, box) != 0)
        return;

    release_configuration();
    on_begin_reset_model();
    generate_config(*root_);
    on_end_reset_model();
    // The generator deletes most objects of the root: nothing that still points at them (the
    // navigation history, search hits, the validation messages) may stay reachable.
    rebuild_models();
    validation_ = std::make_unique<validator>(root_.get());
    verification_ = std::make_unique<validator>(root_.get());
    if (project_proxy_ != nullptr)
        project_tree_->setCurrentIndex(project_proxy_->index(0, 0));
    show_current_editor();
}
