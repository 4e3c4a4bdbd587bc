#include "gui/shell/main_window.h"

#include "common/exception.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/text_encoding.h"
#include "common/validator.h"
#include "gui/framework/editor.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/schemes/msch_screen_editor.h"
#include "gui/shell/prompt.h"
#include "gui/shell/validator_editor.h"
#include "platform/private_temp.h"
#include "zelta7/history/block_store.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeView>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace {

boost::filesystem::path file_path(const QString& path)
{
    return boost::filesystem::path(QFile::encodeName(path).toStdString());
}

// The path without its last component; empty for a bare name.
QString directory_part(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    const int last = native.lastIndexOf(QDir::separator());
    if (last < 0)
        return QString();
    return last == 0 ? native.left(1) : native.left(last);
}

// The time stamp of the auto-save names: the basic ISO 8601 form, 15 characters.
constexpr int stamp_length = 15;

bool is_stamp(const QString& text)
{
    if (text.size() != stamp_length)
        return false;
    for (int i = 0; i < stamp_length; ++i) {
        const bool digit = text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
        if (i == 8 ? text[i] != QLatin1Char('T') : !digit)
            return false;
    }
    return true;
}

// Deletes all but the ten newest backups of this project: base, "_", a time stamp and the
// extension, nothing else, so a project whose name only starts with the same base keeps its
// own backups.
void prune_backups(const boost::filesystem::path& folder, const QString& base, const QString& extension)
{
    namespace fs = boost::filesystem;
    constexpr std::size_t kept = 10;
    const QString prefix = base + QLatin1Char('_');
    std::vector<std::pair<std::time_t, fs::path>> backups;
    boost::system::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const QString name = QFile::decodeName(it->path().filename().string().c_str());
        if (!name.startsWith(prefix) || !name.endsWith(extension)
            || !is_stamp(name.mid(prefix.size(), name.size() - prefix.size() - extension.size())))
            continue;
        boost::system::error_code status_ec;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), status_ec)))
            continue;
        const std::time_t written = fs::last_write_time(it->path(), status_ec);
        if (!status_ec)
            backups.emplace_back(written, it->path());
    }
    // Newest first; backups of one second fall back on their names, whose stamps order them.
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second.filename() > b.second.filename();
    });
    for (std::size_t i = kept; i < backups.size(); ++i)
        fs::remove(backups[i].second, ec);
}

} // namespace

// ---- slots ------------------------------------------------------------------------------

void main_window::on_new_config()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    commit_editor();
    new_config();
}

void main_window::on_open_config()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    commit_editor();
    open_file(QString());
}

void main_window::save_config()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    save_config(current_path_);
}

void main_window::save_config_as()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    save_config(QString());
}

void main_window::on_autosave_timer()
{
    // Not while another operation runs: this timer fires inside its modal dialogs and its
    // event-processing loops too.
    if (!idle_)
        return;
    idle_scope idle(*this);
    busy_cursor busy(true);
    if (prepare_autosave_page())
        auto_save();
    refresh_autosave_page();
}

// ---- new and open -----------------------------------------------------------------------

bool main_window::new_config()
{
    idle_scope idle(*this);
    if (root_ && is_modified()) {
        const int answer = ask(this, QMessageBox::Question, tr("Save confirm"), tr("Save configuration?"),
            { tr("Save"), tr("No"), tr("Cancel") }, 0, 2);
        // A save that did not happen keeps the changes and the configuration that holds them.
        if (answer == 0) {
            if (!save_config(current_path_))
                return false;
        } else if (answer != 1) {
            return false;
        }
    }

    if (root_ && project_proxy_)
        show_current_editor(project_proxy_->index(0, 0));

    auto fresh = std::make_unique<zelta7>();
    block_store::reset();
    replace_root(std::move(fresh));

    const QString folder = current_path_.isEmpty() ? QString() : directory_part(current_path_);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        current_path_ = QDir::toNativeSeparators(QDir(folder).filePath(default_project_name_));
    else
        current_path_ = default_project_name_;

    if (project_proxy_)
        project_tree_->setCurrentIndex(project_proxy_->index(0, 0));
    update_title();
    remember_saved();
    return true;
}

void main_window::replace_root(std::unique_ptr<zelta7> fresh)
{
    release_configuration();
    std::unique_ptr<zelta7> old = std::move(root_);
    root_ = std::move(fresh);
    rebuild_models();
    validation_ = std::make_unique<validator>(root_.get());
    verification_ = std::make_unique<validator>(root_.get());
    // The old root goes only once the models no longer refer to it.
    old.reset();
}

bool main_window::maybe_save()
{
    if (!is_modified())
        return true;
    const int answer = ask(this, QMessageBox::Question, tr("Save confirm"), tr("Save configuration?"),
        { tr("Save"), tr("No") }, 0, 1);
    if (answer == 0)
        return save_config(current_path_);
    return true;
}

bool main_window::open_file(const QString& requested)
{
    idle_scope idle(*this);
    if (!maybe_save())
        return false;

    QString path = requested;
    if (path.isEmpty()) {
        path = QDir::toNativeSeparators(prompt::current().open_file_name(this, tr("Open config"), current_path_,
            QStringLiteral("%1;;%2").arg(project_filter_, data_filter_)));
        if (path.isEmpty())
            return false;
    }

    if (validator_view_)
        validator_view_->clear();

    if (QLatin1Char('.') + QFileInfo(path).suffix().toLower() == data_extension_.toLower()) {
        open_dat(path);
    } else {
        busy_cursor busy(false);
        // Read and load aside: a file that fails leaves the current configuration as it was.
        s11n::storage tree;
        s11n::xml::read_file(file_path(path), tree);
        auto fresh = std::make_unique<zelta7>();
        fresh->load(tree);
        replace_root(std::move(fresh));

        bool active = false;
        bool assigned = false;
        tree.get("is_active_filter", active);
        tree.get("is_assigned_filter", assigned);
        proxy_model::active = active;
        project_proxy_->invalidate();
        proxy_model::assigned = assigned;
        project_proxy_->invalidate();
        active_act_->setChecked(active);
        assigned_act_->setChecked(assigned);
        current_path_ = path;
        setWindowModified(false);
        project_tree_->setCurrentIndex(project_proxy_->index(0, 0));

        if (loaded_file_version < first_unparsed_text_build) {
            upgrade_old_subprograms();
            loaded_file_version = first_unparsed_text_build;
        }
    }

    record_last_file(path);
    update_actions();
    update_title();
    remember_saved();
    return true;
}

void main_window::upgrade_old_subprograms()
{
    view_editor* page = page_for(typeid(subprogram));
    if (!page || !root_)
        return;
    // Each schema of an old file goes once through the page, whose scene lays it out by the
    // rules of old files; its blocks are then rebuilt from the records' text when needed.
    unit* shown = page->bound();
    for (subprogram& s : root_->prog) {
        if (s.type.value() != SUBPROGRAM_USUAL || s.view.value() != SUBPROGRAM_SCHEMA)
            continue;
        page->bind(&s);
        try {
            page->load(s);
            page->store_and_notify(s);
            s.clear_blocks();
        } catch (const exception& e) {
            // The subprogram stays as the file gave it; the others are still upgraded.
            show_error(this, tr("An error occurred"), QString::fromUtf8(e.what()));
        }
    }
    if (shown) {
        page->bind(shown);
        page->load(*shown);
    } else {
        page->unbind();
    }
}

// ---- save -------------------------------------------------------------------------------

bool main_window::save_config(const QString& requested)
{
    idle_scope idle(*this);
    QString path = requested;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        path = QDir::toNativeSeparators(prompt::current().save_file_name(this, tr("Save config"),
            current_path_.isEmpty() ? default_project_name_ : current_path_, project_filter_));
        if (path.isEmpty())
            return false;
    }

    commit_editor();
    show_current_editor();

    {
        busy_cursor busy(false);
        s11n::storage tree;
        tree.put("is_active_filter", proxy_model::active);
        tree.put("is_assigned_filter", proxy_model::assigned);
        root_->save(tree);
        s11n::xml::write_file(file_path(path), tree);
        current_path_ = path;
        setWindowModified(false);
    }

    update_title();
    remember_saved();
    record_last_file(path);
    return true;
}

void main_window::save_backup(const QString& path)
{
    if (path.isEmpty() || !root_)
        return;
    s11n::storage tree;
    root_->save(tree);
    s11n::xml::write_file(file_path(path), tree);
}

// ---- auto-save --------------------------------------------------------------------------

void main_window::auto_save()
{
    idle_scope idle(*this);
    bool left = false;
    try {
        left = commit_editor();
    } catch (...) {
        left = false;
    }
    if (!is_modified() && left)
        return;

    const QString base = QFileInfo(current_path_).baseName();
    const QString name = QStringLiteral("%1_%2").arg(base, clock_().toString(QStringLiteral("yyyyMMdd'T'HHmmss")))
        + project_extension_;

    busy_cursor busy(false);
    try {
        const boost::filesystem::path folder = platform::private_temp_dir();
        if (folder.empty())
            THROW_LOGGED(s11n::xml::write_error());
        const boost::filesystem::path target = folder / file_path(name);
        save_backup(QFile::decodeName(target.string().c_str()));
        // A new file gets the usual mode; backups are the user's alone.
        boost::system::error_code ec;
        boost::filesystem::permissions(target, boost::filesystem::owner_read | boost::filesystem::owner_write, ec);
        prune_backups(folder, base, project_extension_);
    } catch (const s11n::xml::write_error&) {
        show_error(this, tr("An error occurred"), tr("No rights to write backup"));
    } catch (const exception& e) {
        show_error(this, tr("An error occurred"), QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        show_error(this, tr("An error occurred"), QString::fromStdString(system_text_to_utf8(e.what())));
    }
}

// The scheme page of the project tree's current object, when a scheme or faceplate is shown.
static msch_screen_editor* shown_scheme_page(const main_window& w, const unit* current, bool& face)
{
    const auto* scheme = dynamic_cast<const msch_screen*>(current);
    if (scheme == nullptr)
        return nullptr;
    face = scheme->is_face();
    return dynamic_cast<msch_screen_editor*>(w.page_for(typeid(*scheme)));
}

bool main_window::prepare_autosave_page()
{
    // No project file is written while one of the scheme sheet's editors is open; a faceplate
    // sheet is bound again first, so that what it shows is what is saved.
    bool face = false;
    msch_screen_editor* page = shown_scheme_page(*this, current_unit(), face);
    if (page == nullptr)
        return true;
    if (face) {
        page->refresh_props();
        return true;
    }
    return page->is_autosave_allowed();
}

void main_window::refresh_autosave_page()
{
    bool face = false;
    if (msch_screen_editor* page = shown_scheme_page(*this, current_unit(), face))
        page->refresh_props();
}

QString main_window::update_title()
{
    const QString title = tr("%1 - ZELTA-7 configuation").arg(current_path_.isEmpty() ? default_project_name_ : current_path_);
    setWindowTitle(title);
    return title;
}
