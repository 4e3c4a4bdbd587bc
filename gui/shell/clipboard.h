// Whole configuration objects copied into files and pasted back. There is one file per object
// class in the user's private folder, so a copy outlives the program and can go into another
// project; the file stays until the next copy of that class replaces it. The main window
// decides which object and which class; this is the work on the object and on the file.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>

class QWidget;
class panel;
class unit;

// The name of a configuration class as the clipboard keys it ("regulator", "msch_face").
std::string clipboard_class_key(std::type_index type);

// "<key>_paste.log" in the private per-user folder; empty for an empty key, or when the
// folder cannot be used.
boost::filesystem::path clipboard_path(const std::string& key);

// Depth first below the object (children in index order, each child before its own children):
// the first object of exactly the class, not of a subclass; null when none.
unit* find_unit_by_class(unit& object, std::type_index type);
// The nearest object of exactly the class panel, from the object itself up its parents.
panel* panel_of(unit* object);

// The refusals of a paste that would overfill a panel, through the prompt.
void show_total_blocks_exceeded(QWidget* parent);
void show_mnemo_blocks_exceeded(QWidget* parent);
// The refusal of every change that would make a panel's trends outgrow its flash (a paste, a
// flash size, a panel type, a trend): one critical box without a parent window, so each of
// those places shows the same box whatever window it comes from.
void show_trends_memory_exceeded();

// A paste (of trends, or a flash size) may bring a panel's trend memory this far above 100
// percent and still fit.
constexpr double clipboard_trend_tolerance = 0.099;

// The share of its trend flash, in percent, that the panel's trends in use would take after
// change: computed on a copy of the panel inside a scratch configuration, as the panel's own
// sits in one, so the panel itself stays as it is.
double trend_memory_after(const panel& p, const std::function<void(panel&)>& change);

// Writes what the object saves under a root node named key, followed by the version record of
// version_panel when one is given, replacing the key's file as a whole. Errors of the writer
// (also a missing private folder) pass to the caller.
void copy_to_clipboard(const unit& object, const std::string& key, const panel* version_panel);

struct paste_outcome {
    enum kind { nothing, refused, pasted };
    kind result = nothing;
    // A scheme pasted into a panel: that panel, the type code of the panel the copy was taken
    // from and the scheme's position among the panel's schemes, for the adaptation to the
    // panel's screen size. A faceplate has its own size and needs none.
    panel* scheme_panel = nullptr;
    std::uint32_t source_type = 0;
    int scheme_index = -1;
};

// Pastes the clipboard file of key onto the object, whose configuration must hold an object
// of exactly key_class. A missing or unreadable file, or no such object, does nothing. The
// file is first loaded into the object's counterpart in a copy of the whole configuration,
// where the panel limits are checked; the object itself is loaded only when that load went
// through and no limit refused it, so a broken file or a refusal leaves it as it was. Then the
// fields that must stay unique are reset by class (a stage, regulator, table or programmed
// task takes its default caption, as its list gives an empty one), and a node keeps its
// address and project file. Errors of the reader and of the load pass to the caller.
paste_outcome paste_from_clipboard(unit& object, const std::string& key, std::type_index key_class,
    QWidget* parent);
