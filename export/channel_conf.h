// Channel configuration files: the settings of every channel of one kind as an XML file
// ("conf_ai.xml", "conf_di.xml", "conf_ao.xml", "conf_do.xml") that other tools read and
// that can be read back into the channels, of this configuration or another one.
//
// A file is one storage tree: a root element named after the kind ("ainputs", "dinputs",
// "aoutputs", "doutputs") holding one element per channel. An element holds the channel's
// name ("AI1.1") and program identifier, then the channel's own project-file record with the
// nested children taken out and their content laid flat beside the other keys: the limits as
// "LLenab", "LLvalue", "LLedit" ... "HHedit", the scale as "sc_low" and "sc_high", the
// discrete limit as "lim_enab", "lim_type", "lim_value", the network parameters under their
// own keys, and the settings of every operator panel of the module list under "panel<n>_"
// (n = bus address - 40). Other tools read these files by those exact keys, misspellings
// ("alaram", "is_continues_break") included.
//
// The exporters fill a tree and write no file; the importers take a tree read from one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace s11n {
class storage;
}
class analog_input_groups;
class analog_output_groups;
class discrete_input_groups;
class discrete_output_groups;
class discrete_limit;
class limit_param;
class zelta7;
struct scale;

// Which channels an export takes: 0 every channel; conf_active those that are enabled,
// conf_assigned those whose group a module carries; with both bits a channel passing either
// test.
using conf_filter = int;
constexpr conf_filter conf_active = 1;
constexpr conf_filter conf_assigned = 2;

// ---- export ----------------------------------------------------------------------------------

// Each names storage (an empty root) after its kind and appends one element per channel the
// filter takes, group by group and within a group in channel order. Errors are the model's
// exceptions; storage may then hold part of the elements.
void export_conf_ai(s11n::storage& storage, const analog_input_groups& groups, const zelta7& root,
                    conf_filter filter);
void export_conf_di(s11n::storage& storage, const discrete_input_groups& groups, const zelta7& root,
                    conf_filter filter);
void export_conf_ao(s11n::storage& storage, const analog_output_groups& groups, const zelta7& root,
                    conf_filter filter);
void export_conf_do(s11n::storage& storage, const discrete_output_groups& groups, const zelta7& root,
                    conf_filter filter);

// The six limits of an analog channel, LL to HH, through save_conf_limit.
void save_conf_limits(s11n::storage& node, const std::array<limit_param, 6>& limits);
// The code's key followed by "enab", "value" and "edit": the limit's enabled flag, value and
// editable flag. code is a limit_definition value.
void save_conf_limit(s11n::storage& node, std::uint32_t code, const limit_param& limit);
// "lim_enab", "lim_type" (the code's key), "lim_value" (kept also when empty).
void save_conf_discrete_limit(s11n::storage& node, const discrete_limit& limit);
// "sc_low", "sc_high".
void save_conf_scale(s11n::storage& node, float low, float high);

// ---- import ----------------------------------------------------------------------------------

// Each acts only on a tree whose root is its own kind's ("ainputs" ...) and that has
// children; for any other tree it changes nothing and returns nothing.
//
// Every child of the root is a channel element, applied to the channel whose name
// ("AI1.1", exact letter case) its "name" key holds, wherever it stands in the file; of two
// elements of one name the first is applied. The result lists, in file order, the elements
// not applied: their names, or "#<position>" (1-based among the root's children) for an
// element without a name.
//
// All or nothing: the elements are applied to a copy of the group list, and only when every
// one went through are the matched channels and their program identifiers replaced. An
// error (a key that does not convert, an unknown enumeration key) is the model's exception
// and leaves the configuration as it was.
//
// A matched channel takes its program identifier from "program_id" (absent or empty: none),
// its own record through its loader, the limit, scale and discrete-limit keys and the
// network parameters that are present (the absent ones keep the channel's values), and the
// settings of every operator panel of the module list (absent keys clear them; panels not in
// the module list keep theirs).
std::vector<std::string> import_conf_ai(analog_input_groups& groups, const s11n::storage& storage, zelta7& root);
std::vector<std::string> import_conf_di(discrete_input_groups& groups, const s11n::storage& storage, zelta7& root);
std::vector<std::string> import_conf_ao(analog_output_groups& groups, const s11n::storage& storage, zelta7& root);
std::vector<std::string> import_conf_do(discrete_output_groups& groups, const s11n::storage& storage,
                                        zelta7& root);

// The keys of save_conf_limit for code into limit, each only when present; a decimal comma
// counts as a point.
void load_conf_limit(const s11n::storage& node, limit_param& limit, std::uint32_t code);
// "sc_low" and "sc_high" into s, each only when present.
void load_conf_scale(const s11n::storage& node, scale& s);
// "lim_enab", "lim_type" (a limit code's key in any letter case) and "lim_value" into limit,
// each only when present.
void load_conf_discrete_limit(const s11n::storage& node, discrete_limit& limit);
