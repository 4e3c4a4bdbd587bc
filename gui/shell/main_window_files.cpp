#include "gui/shell/main_window.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/zelta7.h"

#include <boost/filesystem/path.hpp>

void main_window::on_new_config()
{
    idle_scope idle(*this);
}

void main_window::on_open_config()
{
    idle_scope idle(*this);
}

void main_window::on_last_files()
{
    idle_scope idle(*this);
}

void main_window::save_config()
{
    idle_scope idle(*this);
}

void main_window::save_config_as()
{
    idle_scope idle(*this);
}

void main_window::on_autosave_timer()
{
    idle_scope idle(*this);
}

bool main_window::new_config()
{
    idle_scope idle(*this);
    root_.reset(new zelta7());
    rebuild_models();
    remember_saved();
    return true;
}

bool main_window::open_file(const QString& path)
{
    idle_scope idle(*this);
    return false;
}

bool main_window::maybe_save()
{
    return true;
}

bool main_window::save_config(const QString& path)
{
    idle_scope idle(*this);
    return false;
}

void main_window::save_backup(const QString& path)
{
    if (path.isEmpty() || !root_)
        return;
    s11n::storage tree;
    root_->save(tree);
    s11n::xml::write_file(boost::filesystem::path(path.toStdString()), tree);
}

void main_window::auto_save() {}

QString main_window::update_title()
{
    const QString title = tr("%1 - ZELTA-7 configuation").arg(current_path_.isEmpty() ? default_project_name_ : current_path_);
    setWindowTitle(title);
    return title;
}
