/*
 * Builds the catalogue tables of module kinds, modifications, communication sub-modules and bus
 * device kinds. Each modif_sources row goes through make_module_modif_record, which keys the row
 * by its hexadecimal code and captions it with the translated description filled with the display
 * count. The row's channels array holds the count at the index of its channel type, and
 * module_type_group_slot and module_channel_count read the slot and the count back from that
 * array. Each values() returns the definitions held by tagged_enum_traits for its definition type.
 */
#include "zelta7/devices/module_catalogue.h"

#include "common/text_encoding.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/unit.h"

#include <QtGlobal>

#include <boost/format.hpp>

namespace {

using ct = channel_type_definition;
using mt = module_type_definition;

// count is the number of channels stored in the record. display_count only fills the caption's
// "%d".
struct modif_source {
    std::uint32_t value;
    std::uint32_t module_type;
    std::uint32_t channel_type;
    std::uint8_t count;
    const char* description;
    int display_count;
};

// The display count is what the caption shows; 355 shows 4 although it brings 8 channels.
const modif_source modif_sources[] = {
    { 0, mt::none, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "none"), 0 },
    { 273, mt::input, ct::di, 16, QT_TRANSLATE_NOOP("module_modif", "Discrete input module, %d channels"), 16 },
    { 274, mt::input, ct::di, 16, QT_TRANSLATE_NOOP("module_modif", "Discrete input module contact, %d channels"), 16 },
    { 275, mt::input, ct::di, 16, QT_TRANSLATE_NOOP("module_modif", "Discrete input module contact 220, %d channels"), 16 },
    { 289, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Termopairs input module, %d channels"), 8 },
    { 305, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Termoresistors input module, %d channels"), 8 },
    { 306, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Termoconv resistors input module, %d channels"), 8 },
    { 337, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Universal input module, %d channels"), 8 },
    { 353, mt::input, ct::pi, 8, QT_TRANSLATE_NOOP("module_modif", "Pulse module (contact, volt), %d channels"), 8 },
    { 354, mt::input, ct::pi, 8, QT_TRANSLATE_NOOP("module_modif", "Pulse module contact, %d channels"), 8 },
    { 355, mt::input, ct::pi, 8, QT_TRANSLATE_NOOP("module_modif", "Freq - pulse module, %d channels"), 4 },
    { 385, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Const current input module, %d channels"), 8 },
    { 401, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Current input module, %d channels"), 8 },
    { 402, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Active current input module, %d channels"), 8 },
    { 404, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Current input module with g, %d channels"), 8 },
    { 408, mt::input, ct::ai, 8, QT_TRANSLATE_NOOP("module_modif", "Active current/volt input module, %d channels"), 8 },
    { 529, mt::output, ct::do_, 5, QT_TRANSLATE_NOOP("module_modif", "Discrete output module, %d channels"), 5 },
    { 530, mt::output, ct::do_, 10, QT_TRANSLATE_NOOP("module_modif", "Discrete output module, %d channels"), 10 },
    { 545, mt::output, ct::do_, 10, QT_TRANSLATE_NOOP("module_modif", "Simistor output module, %d channels"), 10 },
    { 561, mt::output, ct::do_, 10, QT_TRANSLATE_NOOP("module_modif", "Discrete current output module, %d channels"), 10 },
    { 593, mt::output, ct::do_, 10, QT_TRANSLATE_NOOP("module_modif", "Transistor output module, %d channels"), 10 },
    { 594, mt::output, ct::do_, 10, QT_TRANSLATE_NOOP("module_modif", "Transistor output module with control line, %d keys"), 10 },
    { 641, mt::output, ct::ao, 8, QT_TRANSLATE_NOOP("module_modif", "Volt output module, %d channels"), 8 },
    { 657, mt::output, ct::ao, 8, QT_TRANSLATE_NOOP("module_modif", "Current output module, %d channels"), 8 },
    { 664, mt::output, ct::ao, 8, QT_TRANSLATE_NOOP("module_modif", "Current/volt output module, %d channels"), 8 },
    { 785, mt::processor, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "Universal processor module"), 0 },
    { 801, mt::processor, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "Universal processor module 520"), 0 },
    { 1041, mt::link, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "Receiver Link module, RS-485"), 0 },
    { 1042, mt::link, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "Transmitter Link module, RS-485"), 0 },
    { 1057, mt::link, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "Up Link module, RS-485"), 0 },
    { 1073, mt::link, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "Down Link module, RS-485"), 0 },
    { 1074, mt::link, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "Down Link module, RS-485"), 0 },
    { 1089, mt::link, ct::err, 0, QT_TRANSLATE_NOOP("module_modif", "Down Link module, Ethernet"), 0 },
    { 1169, mt::link, ct::ai, 64, QT_TRANSLATE_NOOP("module_modif", "Comm Link module"), 64 },
    { 1553, mt::panel, ct::di, 4, QT_TRANSLATE_NOOP("module_modif", "Universal Panel module"), 4 },
    { 1585, mt::panel, ct::di, 4, QT_TRANSLATE_NOOP("module_modif", "KVR Panel module"), 4 },
    { 1601, mt::panel, ct::di, 4, QT_TRANSLATE_NOOP("module_modif", "Big Panel module"), 4 },
};

// The description filled with the display count; a description without "%d" drops the
// count. A translation whose format does not parse falls back to the source text.
std::string describe(const char* description, int display_count)
{
    // The description is looked up in the "module_modif" translation context, the same context the
    // QT_TRANSLATE_NOOP markers use.
    const std::string translated = tr_utf8("module_modif", description);
    // The translated text is tried first and the untranslated source second. The first one that
    // parses wins.
    for (const std::string& text : { translated, std::string(description) }) {
        try {
            boost::format f;
            // With the argument-count bits cleared, a text without "%d" accepts the extra argument
            // and just drops it. Malformed directives still throw format_error, which moves on to
            // the next text.
            f.exceptions(boost::io::all_error_bits
                & ~(boost::io::too_many_args_bit | boost::io::too_few_args_bit));
            f.parse(text);
            // For 355: "Freq - pulse module, %d channels" with 4 gives "Freq - pulse module, 4
            // channels", although the record counts 8 channels.
            return (f % display_count).str();
        } catch (const boost::io::format_error&) {
        }
    }
    // This is reached only when both texts fail to parse; the raw description is returned
    // unfilled.
    return description;
}

} // namespace

// ---- module kinds -------------------------------------------------------------------------

std::vector<tagged_enum_row> module_type_definition::build()
{
    // The keys are fixed strings; only the captions depend on the current translation.
    return {
        { none, "none", tr_utf8("module_type", QT_TRANSLATE_NOOP("module_type", "No module")) },
        { input, "input", tr_utf8("module_type", QT_TRANSLATE_NOOP("module_type", "Input module")) },
        { output, "output", tr_utf8("module_type", QT_TRANSLATE_NOOP("module_type", "Output module")) },
        { processor, "processor", tr_utf8("module_type", QT_TRANSLATE_NOOP("module_type", "Processor")) },
        { link, "link", tr_utf8("module_type", QT_TRANSLATE_NOOP("module_type", "Link")) },
        { panel, "panel", tr_utf8("module_type", QT_TRANSLATE_NOOP("module_type", "Panel")) },
    };
}

const std::vector<tagged_enum_row>& module_type_definition::values()
{
    return tagged_enum_traits<module_type_definition>::definitions();
}

// ---- modifications ------------------------------------------------------------------------

module_modif_record::module_modif_record(std::uint32_t value, const std::string& key,
    const std::string& caption, std::uint32_t module_type, std::uint32_t channel_type, std::uint8_t count)
    : tagged_enum_row { value, key, caption }
    , module_type(module_type)
    , channels {}
{
    // channels starts all zero. A channel type of err (6) falls outside the six slots, so rows
    // such as processors and most links bring no channels.
    if (channel_type < channels.size())
        channels[channel_type] = count;
}

std::vector<module_modif_record> module_modif_definition::build()
{
    std::vector<module_modif_record> rows;
    // This is one row per source entry, in table order.
    rows.reserve(std::size(modif_sources));
    for (const modif_source& s : modif_sources)
        rows.push_back(make_module_modif_record(s.value, s.module_type, s.channel_type, s.count,
            s.description, s.display_count));
    return rows;
}

module_modif_record make_module_modif_record(std::uint32_t value, std::uint32_t module_type,
    std::uint32_t channel_type, std::uint8_t count, const char* description, int display_count)
{
    // The key is the code in hexadecimal. For example, 1169 gives the key "491" and the caption
    // "491 - Comm Link module", with the count dropped because the description has no "%d".
    const std::string key = hex_string(value, 0);
    return module_modif_record(value, key, key + " - " + describe(description, display_count),
        module_type, channel_type, count);
}

const std::vector<module_modif_record>& module_modif_definition::values()
{
    return tagged_enum_traits<module_modif_definition>::definitions();
}

std::uint32_t module_type_group_slot(const module_modif_record& row)
{
    // The constructor sets at most one slot, so this returns the channel_type the row was built
    // with, or err when the count was 0 or the type was err. For 1169 (ai, 64) the result is 1.
    for (std::uint32_t type = 0; type < row.channels.size(); ++type)
        if (row.channels[type] != 0)
            return type;
    return channel_type_definition::err;
}

std::uint32_t module_type_group_slot(module_modif modif)
{
    // find() resolves the modification to its catalogue row. For "none", all counts are 0, so the
    // result is err.
    return module_type_group_slot(modif.find());
}

std::uint8_t module_channel_count(const module_modif_record& row)
{
    const std::uint32_t slot = module_type_group_slot(row);
    // The bounds test turns err into a count of 0 instead of reading past the array.
    return slot < row.channels.size() ? row.channels[slot] : 0;
}

std::uint32_t module_kind(module_modif modif)
{
    return modif.find().module_type;
}

// ---- sub-modules of the communication module ------------------------------------------------

rvm_module_record::rvm_module_record(std::uint32_t value, const std::string& key, const std::string& caption,
    std::uint32_t channels, std::uint32_t groups)
    : tagged_enum_row { value, key, caption }
    , channels(channels)
    , groups(groups)
{
}

std::vector<rvm_module_record> rvm_module_definition::build()
{
    std::vector<rvm_module_record> rows;
    // Each group covers eight inputs: in8 carries one group name and in16 carries two.
    rows.emplace_back(none, "none", tr_utf8("rvm_module", QT_TRANSLATE_NOOP("rvm_module", "No module")), 0, 0);
    rows.emplace_back(in8, "in8", tr_utf8("rvm_module", QT_TRANSLATE_NOOP("rvm_module", "8 inputs")), 8, 1);
    rows.emplace_back(in16, "in16", tr_utf8("rvm_module", QT_TRANSLATE_NOOP("rvm_module", "16 inputs")), 16, 2);
    return rows;
}

const std::vector<rvm_module_record>& rvm_module_definition::values()
{
    return tagged_enum_traits<rvm_module_definition>::definitions();
}

// ---- bus device kinds -----------------------------------------------------------------------

std::vector<tagged_enum_row> qx_bus_dev_type_definition::build()
{
    // The key "Convertors" is what appears in stored files; only the caption is spelt
    // "Converters".
    return {
        { convertors, "Convertors", tr_utf8("qx310_editor", QT_TRANSLATE_NOOP("qx310_editor", "Converters")) },
        { controllers, "Controllers", tr_utf8("qx310_editor", QT_TRANSLATE_NOOP("qx310_editor", "Controllers")) },
    };
}

const std::vector<tagged_enum_row>& qx_bus_dev_type_definition::values()
{
    return tagged_enum_traits<qx_bus_dev_type_definition>::definitions();
}
