// A project file with every channel configured: saving the whole configuration into a
// ".zlt7" file and opening it again, beside a bare Expat pass over the same file, which is
// the floor any loading of that file stands on.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/zelta7.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <expat.h>

#include <fstream>
#include <string>

namespace {

namespace fs = boost::filesystem;

// Every channel enabled with a description and a panel caption, the analog ones with limits.
void fill(zelta7& root)
{
    // Goes over group codes 0 to 159, each with the number of channels cnumber::group_size gives
    // it.
    for (std::uint32_t code = 0; code < 160; ++code)
        for (std::uint32_t i = 0; i < cnumber::group_size(code); ++i) {
            channel& ch = *root.chans.find_channel(cnumber(code, i));
            ch.enabled = true;
            ch.set_descr("channel " + std::to_string(code) + "." + std::to_string(i));
            // Only the first panel setting of each channel is enabled and captioned.
            ch.psettings.items[0].enabled = true;
            ch.psettings.items[0].caption = "Caption " + std::to_string(i);
            if (auto* ai = dynamic_cast<analog_input*>(&ch)) {
                // The upper scale bound grows with the index, e.g. index 3 gets -50 to 153, so
                // channels in a group differ.
                ai->scale = {-50.0f, 150.0f + i};
                ai->limits[limit_definition::L] = {true, 10.0f};
                ai->limits[limit_definition::H] = {true, 90.0f};
            } else if (auto* ao = dynamic_cast<analog_output*>(&ch)) {
                ao->formula.text = "AI1.1 * 2";
            }
        }
}

fs::path file_name()
{
    // unique_path replaces each % with a random hex digit; the static keeps one path for the whole
    // run.
    static const fs::path path = fs::temp_directory_path() / fs::unique_path("channels-%%%%%%.zlt7");
    return path;
}

// Removes the file at the end of the run.
struct file_owner {
    fs::path path;
    ~file_owner()
    {
        // The error_code overload reports a failed removal there instead of throwing from a
        // destructor at exit.
        boost::system::error_code ec;
        fs::remove(path, ec);
    }
};

const fs::path& written_file()
{
    // The file is written once, by whichever benchmark first needs it, and owner deletes it at
    // exit.
    static const file_owner owner {[] {
        zelta7 root;
        fill(root);
        s11n::storage tree;
        root.save(tree);
        s11n::xml::write_file(file_name(), tree);
        return file_name();
    }()};
    return owner.path;
}

void save_configuration(benchmark::State& state)
{
    zelta7 root;
    fill(root);
    // The save goes to its own ".out" file, so the file the load and Expat runs read is never
    // rewritten while they use it.
    const fs::path path = file_name().string() + ".out";
    for (auto _ : state) {
        s11n::storage tree;
        root.save(tree);
        s11n::xml::write_file(path, tree);
    }
    // Throughput comes from the final file size times the number of passes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
    fs::remove(path);
}
BENCHMARK(save_configuration)->Unit(benchmark::kMillisecond);

void load_configuration(benchmark::State& state)
{
    const fs::path& path = written_file();
    for (auto _ : state) {
        s11n::storage tree;
        s11n::xml::read_file(path, tree);
        zelta7 root;
        root.load(tree);
        // fill enables every channel, so a disabled 159.7 shows the load did not restore them.
        if (!root.chans.find_channel(cnumber(159, 7))->enabled)
            state.SkipWithError("the channels did not load");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(load_configuration)->Unit(benchmark::kMillisecond);

void XMLCALL count_element(void* data, const XML_Char*, const XML_Char**)
{
    ++*static_cast<std::size_t*>(data);
}
void XMLCALL end_element(void*, const XML_Char*) {}

void expat_pass(benchmark::State& state)
{
    const fs::path& path = written_file();
    const std::uintmax_t size = fs::file_size(path);
    for (auto _ : state) {
        std::ifstream file(path.string(), std::ios::binary);
        std::size_t elements = 0;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(parser, count_element, end_element);
        char chunk[65536];
        bool ok = true;
        while (ok && file) {
            file.read(chunk, sizeof chunk);
            // gcount gives the bytes actually read, which is less than a full chunk only at the
            // end.
            const std::streamsize got = file.gcount();
            // The chunk is final when the read hit end of file or read nothing, which lets Expat
            // check the document is complete.
            ok = XML_Parse(parser, chunk, static_cast<int>(got), got == 0 || !file) != XML_STATUS_ERROR;
        }
        XML_ParserFree(parser);
        if (!ok)
            state.SkipWithError("the file does not parse");
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(expat_pass)->Unit(benchmark::kMillisecond);

} // namespace
