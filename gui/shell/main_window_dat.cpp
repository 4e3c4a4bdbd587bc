// Device image files: a processor's or a panel's memory image opened into the configuration.
#include "gui/shell/main_window.h"

#include "gui/framework/gui_helpers.h"

#include "comm/datfile_name_rule.h"
#include "comm/image_file.h"
#include "common/exception.h"
#include "common/translation.h"
#include "common/validator.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/validator_editor.h"
#include "zelta7/devices/list_rebuild.h"
#include "zelta7/devices/version.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <QApplication>
#include <QCursor>
#include <QTreeView>

#include <boost/filesystem/path.hpp>

#include <memory>

namespace {

// The processor's part: the lists prepared, the subprograms read afresh with their
// descriptions given back by position, the serial from the file's name.
void dat_read_processor(zelta7& work, protocol& file, std::uint32_t serial)
{
    rebuild_lists(work);
    {
        description_keeper keeper(work.prog);
        work.prog.resize(0);
        work.prog.generated().clear_blocks();
        work.cpu.read(file);
    }
    work.cpu.serial = serial;
}

void dat_read_panel(zelta7& work, protocol& file, const version& image_version, std::uint32_t serial)
{
    if (work.loaded == 0)
        THROW_LOGGED(panel_error());
    const int index = read_panel_number(file, image_version);
    if (index < 0 || static_cast<std::size_t>(index) >= work.panels.size())
        THROW_LOGGED(exception(tr_utf8("main_window", "Invalid panel number")));
    panel& target = work.panels[static_cast<std::size_t>(index)];
    panel fresh;
    fresh.set_version(image_version);
    // How the tool reaches the panel is no part of its image.
    fresh.comm = target.comm;
    target = fresh;
    target.read(file);
    target.serial = serial;
}

} // namespace

void main_window::rebuild_lists(zelta7& root)
{
    ::rebuild_lists(root);
}

void main_window::open_dat(const QString& path)
{
    idle_scope idle(*this);
    busy_cursor cursor;
    try {
        const std::string name = path.toStdString();
        const auto match = comm::match_datfile_name(name);
        if (!match)
            THROW_LOGGED(exception(tr_utf8("main_window", "Invalid .DAT file name")));

        // Everything is read into a copy: a refused or broken file leaves the configuration
        // as it was.
        auto work = std::make_unique<zelta7>(*root_);
        comm::image_file file(work.get(), match->serial, boost::filesystem::path(name));
        version image_version(module_modif(0));
        image_version.read(file);

        switch (module_kind(image_version.modif)) {
        case module_type_definition::processor:
            dat_read_processor(*work, file, match->serial);
            break;
        case module_type_definition::panel:
            dat_read_panel(*work, file, image_version, match->serial);
            break;
        default:
            THROW_LOGGED(exception(tr_utf8("main_window", "Unknown .DAT file")));
        }
        release_configuration();
        *root_ = *work;
    } catch (...) {
        // The trees and pages must never go on showing objects of a root that was replaced,
        // whatever way the open ends.
        rebuild_models();
        throw;
    }
    rebuild_models();
    validation_ = std::make_unique<validator>(root_.get());
    verification_ = std::make_unique<validator>(root_.get());
    setWindowModified(false);
    if (project_proxy_ != nullptr)
        project_tree_->setCurrentIndex(project_proxy_->index(0, 0));
}
