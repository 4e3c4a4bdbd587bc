// A small configuration with one channel of each kind set off its defaults, and the channel
// configuration files it gives, byte for byte. Shared by the export and import tests and the
// import's fuzz target (whose seeds are these files).
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace channel_conf_fixtures {

// Writes the tree with s11n::xml::write into a string. The tests compare the result byte for byte
// with the fixture strings below, so the writer's layout is pinned too, including the \r\n line
// ends and two-space indent those strings hold.
inline std::string file_text(const s11n::storage& tree)
{
    std::ostringstream out;
    s11n::xml::write(out, tree);
    return out.str();
}

// Parses text into a fresh storage, the form an importer receives; any read error comes from
// s11n::xml::read itself.
inline s11n::storage read_text(const std::string& text)
{
    std::istringstream in(text);
    s11n::storage tree;
    s11n::xml::read(in, tree);
    return tree;
}

// Everything an import may change: the records of all channels and the program identifiers.
struct channels_state {
    // The saved records of all channels, under a root named "channels".
    s11n::storage records;
    // The program identifiers as they stood at construction, compared in order.
    std::vector<prog_id> ids;

    // Both snapshots of a comparison name their root the same way before the channels save into
    // it, so the root name cannot make two equal configurations differ.
    explicit channels_state(const zelta7& root) : ids(root.prog.ids)
    {
        records.name() = "channels";
        root.chans.save(records);
    }
    // Two states are equal only when the records match by same_as and the identifier lists match
    // element by element, so a reordered identifier list counts as a change.
    friend bool operator==(const channels_state& a, const channels_state& b)
    {
        return a.records.same_as(b.records) && a.ids == b.ids;
    }
};

// Takes a zero-based group and index: AI3.5 is channel_ref(channel_type_definition::ai, 2, 4), as
// used below.
inline cnumber channel_ref(std::uint32_t kind, std::uint32_t group, std::uint32_t index)
{
    return cnumber(cnumber::group_code(group, kind), index);
}

// Panels 3 and 1 in the module list, in that order; AI3.5, DI2.16, AO40.8 and DO7.10 enabled
// and filled, with program identifiers; AI3.6 disabled with an identifier.
inline std::unique_ptr<zelta7> make_fixture_config()
{
    auto root = std::make_unique<zelta7>();
    // The order of these two modules sets the order of the panel keys in every fixture string: all
    // panel3_ keys come before the panel1_ keys.
    root->modules.make_module(1553, false).address = 43;
    root->modules.make_module(1601, false).address = 41;
    // The filtered import test relies on this group: its conf_assigned export of analog inputs
    // holds exactly the eight channels AI3.1 to AI3.8.
    root->modules.make_module(401, false).set_group(channel_type_definition::ai, "AI3");

    // Items are zero-based, so item(2).item(4) is AI3.5.
    analog_input& ai = root->chans.analog_inputs().item(2).item(4);
    ai.enabled = true;
    ai.set_descr("Flow");
    ai.del_on = 0.5f;
    ai.del_off = 2.0f;
    ai.arch = true;
    ai.type = analog_input_kind(analog_input_definition::cur);
    ai.curr_calibr_ = curr_calibr(curr_calibr_definition::m4_20);
    ai.oversize = {-1.0f, 1.5f};
    ai.square = true;
    // The export writes about six significant digits, so 1234567 appears as sc_high="1.23457e+06"
    // in ai_fixture.
    ai.scale = {0.000015f, 1234567.0f};
    // Only the LL and H limits leave their defaults: ai_fixture shows LLenab="1"
    // LLvalue="-3.14159" and Hedit="1" Hvalue="12345.7", with zeros for the rest.
    ai.limits[limit_definition::LL].enabled = true;
    ai.limits[limit_definition::LL].value = -3.14159265f;
    ai.limits[limit_definition::H].editable = true;
    ai.limits[limit_definition::H].value = 12345.678f;
    // The partial_keys import case checks that an import keeps this value at 4.
    ai.limits[limit_definition::H].tbl_num = 4; // not in the file
    ai.m = -5;
    ai.n = 7;
    ai.net_par.dev_addr = 7;
    ai.net_par.par_addr = 300;
    // Channels that leave this alone export is_name_eq="1", as the other three fixture strings
    // show.
    ai.psettings.name_eq = false;
    // Panel items are zero-based: items[2] gives the panel3_ keys and items[0] the panel1_ keys.
    // The alarm flag is written under the key panel3_alaram.
    ai.psettings.items[2].enabled = true;
    ai.psettings.items[2].set_caption("Flow in");
    ai.psettings.items[2].set_eu("m3/h");
    ai.psettings.items[2].alarm = true;
    ai.psettings.items[2].screen = "S1";
    // No panel2_ key is written for it, and the partial_keys case checks that an import leaves
    // this item as it is.
    ai.psettings.items[1].enabled = true; // panel 2 is not in the module list
    ai.psettings.items[1].set_caption("Hidden");
    root->prog.set_prog_id(channel_ref(channel_type_definition::ai, 2, 4), "FLOW1");
    // AI3.6 stays disabled, so the active export leaves it out, yet its identifier survives an
    // import that does not name it.
    root->prog.set_prog_id(channel_ref(channel_type_definition::ai, 2, 5), "FLOWOFF");

    // DI2.16, zero-based as above; its contact type goes out as contact="nz".
    discrete_input& di = root->chans.discrete_inputs().item(1).item(15);
    di.enabled = true;
    di.contact = tagged_enum<contact_type_definition>(contact_type_definition::nz);
    di.limit.enabled = true;
    // The limit code is written by its name, lim_type="HH", and the limit value is a text rather
    // than a number.
    di.limit.type = limit_code(limit_definition::HH);
    di.limit.value = "AB";
    di.break_ = true;
    di.bounce = 0.25f;
    di.psettings.items[0].enabled = true;
    di.psettings.items[0].arch = true;
    root->prog.set_prog_id(channel_ref(channel_type_definition::di, 1, 15), "DOOR");

    // AO40.8 gets no program identifier, so ao_fixture carries program_id="" rather than leaving
    // the key out.
    analog_output& ao = root->chans.analog_outputs().item(39).item(7);
    ao.enabled = true;
    // Holds all five XML special characters, which ao_fixture shows as entities inside the
    // attribute.
    ao.set_descr("Valve <&\"'>");
    ao.scale = {4.0f, 20.0f};
    ao.limits[limit_definition::HH].enabled = true;
    ao.limits[limit_definition::HH].value = 19.5f;
    ao.formula.text = "AI1.1 * 2";
    ao.has_init_value = true;
    ao.init_value = 4.0f;
    // Exported as single_poll="1"; every other fixture channel shows "0".
    ao.net_par.single_poll = true;

    discrete_output& dout = root->chans.discrete_outputs().item(6).item(9);
    dout.enabled = true;
    dout.set_descr("Pump");
    dout.inv = true;
    // The formula text goes out unchanged as the fml attribute.
    dout.fml.set_str("AND(DI1.1; ~AI1.1H)");
    dout.break_up_len = 0.75f;
    root->prog.set_prog_id(channel_ref(channel_type_definition::do_, 6, 9), "PUMP");
    return root;
}

// What make_fixture_config exports with conf_active, one file per kind.
const char* const ai_fixture =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<ainputs>\r\n"
    "  <ainput name=\"AI3.5\" program_id=\"FLOW1\" enabled=\"1\" descr=\"Flow\" del_on=\"0.5\""
    " del_off=\"2\" arch=\"1\" is_name_eq=\"0\" type=\"cur\" uni=\"1\" m=\"-5\" n=\"7\" adc=\"0\" filter=\"0\""
    " hyster=\"0\" hyster_value=\"0\" edited_hot=\"1\" break=\"0\" calibr=\"m4_20\" square=\"1\""
    " zero_value=\"0\" LLenab=\"1\" LLvalue=\"-3.14159\" LLedit=\"0\" Lenab=\"0\" Lvalue=\"0\" Ledit=\"0\""
    " LTenab=\"0\" LTvalue=\"0\" LTedit=\"0\" HTenab=\"0\" HTvalue=\"0\" HTedit=\"0\" Henab=\"0\""
    " Hvalue=\"12345.7\" Hedit=\"1\" HHenab=\"0\" HHvalue=\"0\" HHedit=\"0\" sc_low=\"2e-05\""
    " sc_high=\"1.23457e+06\" dev_addr=\"7\" data_space=\"0x3\" data_size=\"REAL\" single_poll=\"0\""
    " reverse_analog=\"Order1\" par_addr=\"300\" panel3_enabled=\"1\" panel3_caption=\"Flow in\""
    " panel3_eu=\"m3/h\" panel3_arch=\"0\" panel3_alaram=\"1\" panel3_screen=\"S1\""
    " panel1_enabled=\"0\" panel1_arch=\"0\" panel1_alaram=\"0\">\r\n"
    "    <oversize_ low=\"-1\" high=\"1.5\"/>\r\n"
    "  </ainput>\r\n"
    "</ainputs>\r\n";

// Network keys left alone export as dev_addr="1" and par_addr="1", where AI3.5 shows the 7 and 300
// set on it.
const char* const di_fixture =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<dinputs>\r\n"
    "  <dinput name=\"DI2.16\" program_id=\"DOOR\" enabled=\"1\" del_on=\"0\" del_off=\"0\" arch=\"0\""
    " is_name_eq=\"1\" contact=\"nz\" break=\"1\" bounce=\"0.25\" lim_enab=\"1\" lim_type=\"HH\""
    " lim_value=\"AB\" dev_addr=\"1\" data_space=\"0x3\" data_size=\"REAL\" single_poll=\"0\""
    " reverse_analog=\"Order1\" par_addr=\"1\" panel3_enabled=\"0\" panel3_arch=\"0\""
    " panel3_alaram=\"0\" panel1_enabled=\"1\" panel1_arch=\"1\" panel1_alaram=\"0\"/>\r\n"
    "</dinputs>\r\n";

// Apart from the keys set above, the values here, such as break_value="save", volt_calibr="v0_10"
// and out_type="curr", are what an untouched analog output exports.
const char* const ao_fixture =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<aoutputs>\r\n"
    "  <aoutput name=\"AO40.8\" program_id=\"\" enabled=\"1\""
    " descr=\"Valve &lt;&amp;&quot;&apos;&gt;\" del_on=\"0\" del_off=\"0\" arch=\"0\" is_name_eq=\"1\""
    " m=\"0\" n=\"0\" hyster=\"0\" hyster_value=\"0\" edited_hot=\"1\" use_phys=\"0\" has_init_value=\"1\""
    " init_value=\"4\" is_hand=\"0\" break_value=\"save\" zero_value=\"0\" volt_calibr=\"v0_10\""
    " curr_calibr=\"m4_20\" out_type=\"curr\" LLenab=\"0\" LLvalue=\"0\" LLedit=\"0\" Lenab=\"0\""
    " Lvalue=\"0\" Ledit=\"0\" LTenab=\"0\" LTvalue=\"0\" LTedit=\"0\" HTenab=\"0\" HTvalue=\"0\""
    " HTedit=\"0\" Henab=\"0\" Hvalue=\"0\" Hedit=\"0\" HHenab=\"1\" HHvalue=\"19.5\" HHedit=\"0\""
    " sc_low=\"4\" sc_high=\"20\" dev_addr=\"1\" data_space=\"0x3\" data_size=\"REAL\" single_poll=\"1\""
    " reverse_analog=\"Order1\" par_addr=\"1\" panel3_enabled=\"0\" panel3_arch=\"0\""
    " panel3_alaram=\"0\" panel1_enabled=\"0\" panel1_arch=\"0\" panel1_alaram=\"0\"/>\r\n"
    "</aoutputs>\r\n";

// The formula keeps its semicolon and tilde as they are. Empty texts such as break_chan and
// off_fml still get a key.
const char* const do_fixture =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<doutputs>\r\n"
    "  <doutput name=\"DO7.10\" program_id=\"PUMP\" enabled=\"1\" descr=\"Pump\" del_on=\"0\""
    " del_off=\"0\" arch=\"0\" is_name_eq=\"1\" type=\"signal\" inv=\"1\" pvmin=\"0\" pvmax=\"100\""
    " freq=\"720\" use_phys=\"0\" force_off=\"0\" break_type=\"light\" is_clear_confirm=\"1\""
    " break_chan=\"\" is_continues_break=\"0\" break_up_len=\"0.75\" break_down_len=\"0.5\""
    " is_hand=\"0\" has_init_value=\"0\" init_value=\"0\" break_state=\"save\""
    " fml=\"AND(DI1.1; ~AI1.1H)\" is_dsc_reg=\"0\" off_priority=\"0\" off_fml=\"\" is_mem=\"0\""
    " mem_cell=\"0\" mem_reset=\"DO1.1\" dev_addr=\"1\" data_space=\"0x3\" data_size=\"REAL\""
    " single_poll=\"0\" reverse_analog=\"Order1\" par_addr=\"1\" panel3_enabled=\"0\" panel3_arch=\"0\""
    " panel3_alaram=\"0\" panel1_enabled=\"0\" panel1_arch=\"0\" panel1_alaram=\"0\"/>\r\n"
    "</doutputs>\r\n";

} // namespace channel_conf_fixtures
