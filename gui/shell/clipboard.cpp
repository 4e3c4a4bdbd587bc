#include "gui/shell/clipboard.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/translation.h"
#include "gui/shell/prompt.h"
#include "platform/private_temp.h"
#include "zelta7/devices/node.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/trend.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_records.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <boost/core/demangle.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include <cctype>
#include <memory>
#include <vector>

namespace {

// The object's place in a copy of its configuration: the same child positions from the root
// down; the valves, which travel with the root without being its children, map onto the
// copy's valves. Null when the object is not inside root.
unit* clipboard_counterpart(zelta7& copy, const zelta7& root, const unit& object)
{
    std::vector<const unit*> chain;
    const unit* u = &object;
    for (; u != nullptr && u != &root; u = u->parent())
        chain.push_back(u);
    if (u != &root)
        return nullptr;
    unit* twin = &copy;
    const unit* real = &root;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const unit* child = *it;
        std::size_t i = 0;
        while (i < real->child_count() && &real->child(i) != child)
            ++i;
        if (i < real->child_count())
            twin = &twin->child(i);
        else if (real == &root && child == &root.valves)
            twin = &copy.valves;
        else
            return nullptr;
        real = child;
    }
    return twin;
}

// The panel limits, checked on the object loaded in the copy; false after the refusal's
// message.
bool clipboard_within_limits(unit& loaded, QWidget* parent)
{
    const panel* p = panel_of(&loaded);
    if (p == nullptr)
        return true;
    if (dynamic_cast<trend*>(&loaded) != nullptr) {
        if (100.0 - p->trends.memory_percent(p->ver) < -clipboard_trend_tolerance) {
            show_trends_memory_exceeded();
            return false;
        }
        return true;
    }
    if (const auto* scheme = dynamic_cast<const msch_screen*>(&loaded)) {
        const std::uint32_t limit = max_msch_elements(p);
        // Panels with the larger limit share it among all their schemes (or faceplates); on
        // the others it holds for each scheme alone.
        if (limit != max_msch_elements(nullptr)) {
            const std::uint32_t total
                = scheme->is_face() ? p->screens.faces().total_elements() : p->screens.mschs().total_elements();
            if (total > limit) {
                show_total_blocks_exceeded(parent);
                return false;
            }
        } else if (scheme->size() > limit) {
            show_mnemo_blocks_exceeded(parent);
            return false;
        }
    }
    return true;
}

// Captions name one object; a pasted copy must not take its source's. The emptied caption
// of a process object is linked again by its list, which turns it into the default caption
// as opening the project would: the page, the tree and the file then show the same caption.
void clipboard_reset_identity(unit& object)
{
    bool relink = true;
    if (auto* s = dynamic_cast<stage*>(&object))
        s->caption.clear();
    else if (auto* r = dynamic_cast<regulator*>(&object))
        r->caption.clear();
    else if (auto* t = dynamic_cast<table*>(&object))
        t->caption.clear();
    else if (auto* task = dynamic_cast<prog_task*>(&object))
        task->caption.clear();
    else {
        relink = false;
        if (auto* sub = dynamic_cast<subprogram*>(&object))
            sub->set_caption((boost::format("%s %d") % tr_utf8("program", "Subprogram") % (sub->index() + 1)).str());
    }
    if (relink && object.parent() != nullptr && object.index() >= 0)
        object.parent()->link_child(static_cast<std::size_t>(object.index()));
}

void show_clipboard_refusal(QWidget* parent, QMessageBox::Icon icon, const std::string& title, const std::string& text)
{
    ask(parent, icon, QString::fromStdString(title), QString::fromStdString(text),
        QStringList { QString::fromStdString(tr_utf8("main_window", "Cancel")) }, 0, 0);
}

} // namespace

std::string clipboard_class_key(std::type_index type)
{
    std::string name = boost::core::demangle(type.name());
    const std::string::size_type colon = name.rfind("::");
    if (colon != std::string::npos && name.find('<') == std::string::npos)
        name.erase(0, colon + 2);
    // The key names the file's root element and is part of a file name.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            c = '_';
    return name;
}

boost::filesystem::path clipboard_path(const std::string& key)
{
    if (key.empty())
        return boost::filesystem::path();
    const boost::filesystem::path folder = platform::private_temp_dir();
    if (folder.empty())
        return folder;
    return folder / (boost::format("%s_paste.log") % key).str();
}

unit* find_unit_by_class(unit& object, std::type_index type)
{
    for (std::size_t i = 0; i < object.child_count(); ++i) {
        unit& child = object.child(i);
        if (std::type_index(typeid(child)) == type)
            return &child;
        if (unit* found = find_unit_by_class(child, type))
            return found;
    }
    return nullptr;
}

panel* panel_of(unit* object)
{
    for (unit* u = object; u != nullptr; u = u->parent())
        if (typeid(*u) == typeid(panel))
            return static_cast<panel*>(u);
    return nullptr;
}

void show_total_blocks_exceeded(QWidget* parent)
{
    show_clipboard_refusal(parent, QMessageBox::Critical, tr_utf8("main_window", "Checking"),
        tr_utf8("main_window", "Total block's counts exceeded"));
}

void show_mnemo_blocks_exceeded(QWidget* parent)
{
    show_clipboard_refusal(parent, QMessageBox::Critical, tr_utf8("main_window", "Checking"),
        tr_utf8("main_window", "Mnemo block counts exceeded"));
}

void show_trends_memory_exceeded()
{
    show_clipboard_refusal(nullptr, QMessageBox::Critical, tr_utf8("main_window", "Checking memory"),
        tr_utf8("main_window", "Memory of trends exceeded"));
}

double trend_memory_after(const panel& p, const std::function<void(panel&)>& change)
{
    const auto scratch = std::make_unique<zelta7>();
    panel& trial = scratch->panels[0];
    trial = p;
    if (change)
        change(trial);
    return trial.trends.memory_percent(trial.ver);
}

void copy_to_clipboard(const unit& object, const std::string& key, const panel* version_panel)
{
    const boost::filesystem::path path = clipboard_path(key);
    if (path.empty())
        THROW_LOGGED(s11n::xml::write_error());
    s11n::storage tree;
    tree.name() = key;
    object.save(tree);
    if (version_panel != nullptr)
        version_panel->ver.save(tree);
    s11n::xml::write_file(path, tree);
}

paste_outcome paste_from_clipboard(unit& object, const std::string& key, std::type_index key_class,
    QWidget* parent)
{
    paste_outcome outcome;
    const boost::filesystem::path path = clipboard_path(key);
    if (path.empty())
        return outcome;
    boost::filesystem::ifstream in(path, std::ios::binary);
    if (!in)
        return outcome;
    s11n::storage tree;
    s11n::xml::read(in, tree);

    zelta7* root = object.root();
    if (root == nullptr)
        return outcome;
    if (find_unit_by_class(*root, key_class) == nullptr && std::type_index(typeid(root->valves)) != key_class
        && find_unit_by_class(root->valves, key_class) == nullptr)
        return outcome;

    // A program's load renews the process-wide subprogram captions; the trial must not.
    const std::vector<std::string> names = subprogram_names();
    try {
        zelta7 trial(*root);
        unit* twin = clipboard_counterpart(trial, *root, object);
        if (twin == nullptr) {
            subprogram_names() = names;
            return outcome;
        }
        twin->load(tree);
        subprogram_names() = names;
        if (!clipboard_within_limits(*twin, parent)) {
            outcome.result = paste_outcome::refused;
            return outcome;
        }
    } catch (...) {
        subprogram_names() = names;
        throw;
    }

    node* as_node = dynamic_cast<node*>(&object);
    const auto kept_address = as_node ? as_node->address : boost::asio::ip::address_v4();
    const boost::filesystem::path kept_config = as_node ? as_node->config : boost::filesystem::path();

    // The same load went through on the copy; should it still fail here, the object gets its
    // own state back.
    s11n::storage backup;
    object.save(backup);
    try {
        object.load(tree);
    } catch (...) {
        try {
            object.load(backup);
        } catch (...) {
        }
        throw;
    }
    clipboard_reset_identity(object);
    if (as_node) {
        as_node->address = kept_address;
        as_node->config = kept_config;
    } else if (auto* scheme = dynamic_cast<msch_screen*>(&object); scheme != nullptr && !scheme->is_face()) {
        if (panel* p = panel_of(&object)) {
            version source;
            source.load(tree);
            outcome.scheme_panel = p;
            outcome.source_type = source.modif.value();
            outcome.scheme_index = scheme->index();
        }
    }
    outcome.result = paste_outcome::pasted;
    return outcome;
}
