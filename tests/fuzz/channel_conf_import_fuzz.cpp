// Arbitrary bytes as a channel configuration file: the XML reader and the importers must end
// in one of their errors, never a crash, and an import that fails leaves the channels and the
// program identifiers as they were.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "export/channel_conf.h"
#include "zelta7/channels/channels.h"
#include "zelta7/zelta7.h"

#include "export/channel_conf_fixtures.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    s11n::storage tree;
    try {
        s11n::xml::read(in, tree);
    } catch (const std::exception&) {
        return 0;
    }

    using channel_conf_fixtures::channels_state;
    static const std::unique_ptr<zelta7> base = channel_conf_fixtures::make_fixture_config();
    static const channels_state before(*base);
    // One configuration for every run, put back after each import that went through.
    static const std::unique_ptr<zelta7> root = channel_conf_fixtures::make_fixture_config();

    try {
        import_conf_ai(root->chans.analog_inputs(), tree, *root);
        import_conf_di(root->chans.discrete_inputs(), tree, *root);
        import_conf_ao(root->chans.analog_outputs(), tree, *root);
        import_conf_do(root->chans.discrete_outputs(), tree, *root);
    } catch (const std::exception&) {
        // A file holds one kind: the importer that failed was the only one to act.
        if (!(channels_state(*root) == before))
            __builtin_trap();
        return 0;
    }
    root->chans = base->chans;
    root->prog.ids = base->prog.ids;
    return 0;
}
