// The project file of the most complete configuration: opening it (XML into the storage
// tree, the tree into a new root) beside a raw Expat pass over the same file, and saving it
// (the root into a tree, the tree into the file) beside an atomic replace of the same bytes.
// After the runs it prints the two ratios and the peak memory of one load, measured in a
// fresh child process of this program, each on one line with its goal.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "platform/registry_store.h"
#include "platform/replace_file.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/temp_dir.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <expat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = boost::filesystem;

// The folder of the run: the project file, the saves and the registry of the configuration.
test::temp_dir& folder()
{
    static test::temp_dir dir("zcfg7-bench");
    return dir;
}

fs::path project_path()
{
    return folder().path() / "full.zlt7";
}

void use_own_registry()
{
    platform::registry_store::set_folder(folder().path() / "registry");
}

const std::string& project_bytes()
{
    static const std::string bytes = [] {
        const std::unique_ptr<zelta7> root = test::make_full_config();
        s11n::storage tree;
        root->save(tree);
        s11n::xml::write_file(project_path(), tree);
        std::ifstream in(project_path().string(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }();
    return bytes;
}

// ---- load ---------------------------------------------------------------------------------

// What opening a project does: the file into a tree, the tree into a new root.
void load_once(const fs::path& path)
{
    s11n::storage tree;
    s11n::xml::read_file(path, tree);
    zelta7 root;
    root.load(tree);
    benchmark::DoNotOptimize(root.loaded);
}

void project_load(benchmark::State& state)
{
    project_bytes();
    for (auto _ : state)
        load_once(project_path());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * project_bytes().size()));
}

struct expat_counts {
    std::size_t elements = 0;
    std::size_t attributes = 0;
    std::size_t text = 0;
};

void XMLCALL expat_start(void* data, const XML_Char*, const XML_Char** attributes)
{
    auto& counts = *static_cast<expat_counts*>(data);
    ++counts.elements;
    for (; attributes[0] != nullptr; attributes += 2)
        ++counts.attributes;
}
void XMLCALL expat_end(void*, const XML_Char*) {}
void XMLCALL expat_text(void* data, const XML_Char*, int length)
{
    static_cast<expat_counts*>(data)->text += static_cast<std::size_t>(length);
}

// The floor of any load: the same file read and parsed by Expat with the handlers a reader
// needs, building nothing.
expat_counts expat_once(const fs::path& path)
{
    expat_counts counts;
    std::ifstream file(path.string(), std::ios::binary);
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, expat_start, expat_end);
    XML_SetCharacterDataHandler(parser, expat_text);
    std::vector<char> chunk(1 << 16);
    bool ok = true;
    for (;;) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = file.gcount();
        const bool last = got < static_cast<std::streamsize>(chunk.size());
        ok = XML_Parse(parser, chunk.data(), static_cast<int>(got), last) != XML_STATUS_ERROR;
        if (!ok || last)
            break;
    }
    XML_ParserFree(parser);
    if (!ok)
        counts.elements = 0;
    return counts;
}

void expat_pass(benchmark::State& state)
{
    project_bytes();
    expat_counts counts;
    for (auto _ : state) {
        counts = expat_once(project_path());
        if (counts.elements == 0)
            state.SkipWithError("the project file does not parse");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * project_bytes().size()));
    state.counters["elements"] = static_cast<double>(counts.elements);
    state.counters["attributes"] = static_cast<double>(counts.attributes);
}

// The two halves of a load apart, for the CPU time each takes beside the Expat pass: the file
// into a tree (freed with it), and a tree into a new root (the tree read before each run,
// outside the time, since loading turns a tree's attributes into nodes).
void load_file_to_tree(benchmark::State& state)
{
    project_bytes();
    for (auto _ : state) {
        s11n::storage tree;
        s11n::xml::read_file(project_path(), tree);
        benchmark::DoNotOptimize(tree.size());
    }
}

void load_tree_to_root(benchmark::State& state)
{
    project_bytes();
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<s11n::storage>();
        s11n::xml::read_file(project_path(), *tree);
        state.ResumeTiming();
        {
            zelta7 root;
            root.load(*tree);
            benchmark::DoNotOptimize(root.loaded);
        }
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

// ---- save ---------------------------------------------------------------------------------

// What saving a project does: the root into a tree, the tree into the file.
void save_once(const zelta7& root, const fs::path& path)
{
    s11n::storage tree;
    root.save(tree);
    s11n::xml::write_file(path, tree);
}

void project_save(benchmark::State& state)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    const fs::path path = folder().path() / "saved.zlt7";
    for (auto _ : state)
        save_once(*root, path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

// The two halves of a save apart, for the CPU time each takes beside the file's floor: the
// root into a tree, and the tree into its text (written into a stream that keeps nothing).
void save_model_to_tree(benchmark::State& state)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    for (auto _ : state) {
        s11n::storage tree;
        root->save(tree);
        benchmark::DoNotOptimize(tree.size());
    }
}

class counting_buffer : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override
    {
        ++bytes;
        return traits_type::not_eof(c);
    }
};

void save_tree_to_text(benchmark::State& state)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    s11n::storage tree;
    root->save(tree);
    for (auto _ : state) {
        counting_buffer buffer;
        std::ostream out(&buffer);
        s11n::xml::write(out, tree);
        benchmark::DoNotOptimize(buffer.bytes);
    }
}

// The floor of any save: the same bytes through the same temporary file, flush and rename.
void atomic_replace(benchmark::State& state)
{
    const std::string& bytes = project_bytes();
    const fs::path path = folder().path() / "replaced.zlt7";
    for (auto _ : state)
        if (platform::replace_file(path, bytes.data(), bytes.size()) != 0)
            state.SkipWithError("the file could not be replaced");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The repetitions run interleaved in random order (see main), so that a busy machine slows
// both sides of a ratio alike.
BENCHMARK(expat_pass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(project_load)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(atomic_replace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(project_save)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(save_model_to_tree)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(save_tree_to_text)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(load_file_to_tree)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(load_tree_to_root)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- peak memory --------------------------------------------------------------------------

// The process's peak resident size so far, in bytes (VmHWM).
long peak_resident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6)) * 1024;
    return -1;
}

// Child process: the state of a running program before it opens a file (a new root
// exists), then one load or one Expat pass. Prints the growth of the peak resident size.
// "save" builds the most complete configuration and saves it once to the path (the growth
// past the built configuration); a profiler run of one load or one save starts here too.
int child_main(const std::string& what, const fs::path& path)
{
    use_own_registry();
    zelta7 current;
    const long before = peak_resident();
    if (what == "load") {
        load_once(path);
    } else if (what == "tree") {
        s11n::storage tree;
        s11n::xml::read_file(path, tree);
    } else if (what == "save") {
        const std::unique_ptr<zelta7> root = test::make_full_config();
        const long built = peak_resident();
        save_once(*root, path);
        std::printf("%ld\n", peak_resident() - built);
        return 0;
    } else if (what == "root") {
        zelta7 other;
        benchmark::DoNotOptimize(other.loaded);
    } else {
        expat_once(path);
    }
    std::printf("%ld\n", peak_resident() - before);
    return 0;
}

// Runs this program as a child for one measurement; -1 when it fails.
long child_peak(const std::string& what)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string option = "--peak-child=" + what;
    std::string file = project_path().string();
    char* argv[] = {self.data(), option.data(), file.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; rc == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::stol(text);
}


void print_ratio(const char* what, double measured, double floor, const char* floor_name, double goal)
{
    if (measured <= 0 || floor <= 0) {
        std::printf("%s: not measured\n", what);
        return;
    }
    const double ratio = measured / floor;
    std::printf("%s: %.2fx %s (%.2f ms against %.2f ms), goal <= %.1fx: %s\n", what, ratio, floor_name,
                measured, floor, goal, ratio <= goal ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strncmp(argv[1], "--peak-child=", 13) == 0)
        return child_main(argv[1] + 13, argv[2]);

    use_own_registry();
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double size = static_cast<double>(project_bytes().size());
    std::printf("project file: %.2f MB\n", size / 1e6);
    print_ratio("project file load", reporter.median["project_load"], reporter.median["expat_pass"],
                "a raw Expat pass", 1.5);
    print_ratio("project file save", reporter.median["project_save"], reporter.median["atomic_replace"],
                "an atomic replace of the same bytes", 2.0);
    // The replace is bound by the flush to disk, whose time varies from run to run; the CPU
    // times of the save's own work say what the program spends.
    std::printf("project file save apart (CPU time, median): the root into a tree %.2f ms, the tree into text "
                "%.2f ms, the whole save %.2f ms; an atomic replace %.2f ms (%.2f ms real)\n",
                reporter.cpu_median["save_model_to_tree"], reporter.cpu_median["save_tree_to_text"],
                reporter.cpu_median["project_save"], reporter.cpu_median["atomic_replace"],
                reporter.median["atomic_replace"]);
    std::printf("project file load apart (CPU time, median): the file into a tree %.2f ms (freed with it), the tree "
                "into a new root %.2f ms, the whole load %.2f ms; a raw Expat pass %.2f ms\n",
                reporter.cpu_median["load_file_to_tree"], reporter.cpu_median["load_tree_to_root"],
                reporter.cpu_median["project_load"], reporter.cpu_median["expat_pass"]);
    const long load_peak = child_peak("load");
    const long expat_peak = child_peak("expat");
    const long tree_peak = child_peak("tree");
    const long root_peak = child_peak("root");
    if (load_peak < 0) {
        std::printf("project file load peak memory: not measured\n");
    } else {
        const double ratio = static_cast<double>(load_peak) / size;
        std::printf("project file load peak memory: %.2fx the file size (%.1f MB above the empty process; "
                    "the file into a tree alone %.1f MB, a new root %.1f MB, an Expat pass %.1f MB), goal <= 3.0x: %s\n",
                    ratio, load_peak / 1e6, tree_peak / 1e6, root_peak / 1e6, expat_peak / 1e6,
                    ratio <= 3.0 ? "met" : "NOT MET");
    }
    return 0;
}
