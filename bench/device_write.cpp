// The most complete configuration written into the simulated processor over zelbus TCP from
// the main window: its write of one device with the progress dialog as the protocol's hook, the
// 10 ms event pump running and the written copy remembered afterwards. Beside it the
// processor's own write on the same kind of protocol with a hook that does nothing. Both run
// against the same simulator; after the runs the ratio of the two is printed with its goal.
#include "bench_zsim.h"

#include "comm/exch_params.h"
#include "comm/process_hook.h"
#include "comm/protocol_factory.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/shell/main_window.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/quiet_hook.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const bench_host = "127.0.0.205";

// The processor's identification at zelbus address 1, as the configuration carries it.
std::vector<std::string> processor_device(const processor& cpu)
{
    const std::vector<std::uint8_t> id = cpu.ver.pack();
    return {"--port", std::to_string(zelbus_tcp_port), "--device",
            "1:" + std::to_string(cpu.ver.modif.value()) + ":" + std::to_string(id[2]) + ":" + std::to_string(id[3])};
}

// The frames both writes sent, so that a write that reached no device is not taken for a
// fast one.
std::uint64_t frames_sent = 0;

// Adds its frames to frames_sent when the protocol lets it go.
class tallying_link : public bench::counting_link {
public:
    using bench::counting_link::counting_link;
    ~tallying_link() override { frames_sent += frames; }
};

// The protocol both writes use: zelbus on a fresh TCP link to the simulator, the program's
// time-outs, the device address of the exchange settings.
std::unique_ptr<comm::zelbus> simulator_protocol(zelta7* root, std::uint8_t address)
{
    auto link = std::make_unique<tallying_link>(new comm::tcp_link(bench_host, zelbus_tcp_port));
    auto p = std::make_unique<comm::zelbus>(root, link.get(), address);
    link.release();
    return p;
}

void count_frames(benchmark::State& state, std::uint64_t before, std::uint64_t passes)
{
    if (passes > 0)
        state.counters["frames_per_write"] = static_cast<double>(frames_sent - before) / static_cast<double>(passes);
}

using silent_hook = test::quiet_hook;

QtMessageHandler previous_handler = nullptr;

// The offscreen platform complains at every fixed-size dialog (the progress dialog of each
// write); the complaint says nothing about the work measured.
void quiet_size_hints(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (previous_handler)
        previous_handler(type, context, message);
}

// Set up by main: the window holding the project, and the simulator of its processor.
main_window* window = nullptr;

void window_write(benchmark::State& state)
{
    zelta7* root = window->root();
    const std::uint64_t before = frames_sent;
    std::uint64_t passes = 0;
    for (auto _ : state) {
        try {
            // As the window's write starts its pump just before the device write.
            QTimer pump(window);
            QObject::connect(&pump, &QTimer::timeout, window, &main_window::on_timer);
            pump.start(10);
            const std::uint64_t start = frames_sent;
            window->write_module(&root->cpu, std::nullopt);
            if (frames_sent == start) {
                state.SkipWithError("the window's write sent nothing to the device");
                break;
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        ++passes;
    }
    count_frames(state, before, passes);
}

void processor_write(benchmark::State& state)
{
    zelta7* root = window->root();
    silent_hook hook;
    const std::uint64_t before = frames_sent;
    std::uint64_t passes = 0;
    for (auto _ : state) {
        try {
            const std::unique_ptr<comm::zelbus> p = simulator_protocol(root, root->cpu.comm.addr);
            p->hook = &hook;
            root->cpu.write(*p);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        ++passes;
    }
    count_frames(state, before, passes);
}

// Wall time: both mostly wait on the device, whose commands the protocol paces; one write
// takes about two seconds, so one a repetition suffices.
BENCHMARK(window_write)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(processor_write)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Settings, registry and runtime files go to a folder of this run, never the user's.
    gui_bench_app bench_app(argc, argv);
    if (!bench_app.valid())
        return 1;
    const QTemporaryDir& home = bench_app.home;
    previous_handler = qInstallMessageHandler(quiet_size_hints);

    // The processor reaches the simulator over TCP; both writes are cold loads, so that each
    // pass writes the same image.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    config->cpu.comm.type = protocol_type_definition::zelbus;
    config->cpu.comm.use_tcp = true;
    config->cpu.comm.tcp_host = bench_host;
    config->cpu.comm.addr = 1;
    const QString project = home.filePath(QStringLiteral("device write.zlt7"));
    {
        s11n::storage tree;
        config->save(tree);
        s11n::xml::write_file(QFile::encodeName(project).toStdString(), tree);
    }
    bench::simulator_process sim(bench_host, processor_device(config->cpu));

    QSettings(QStringLiteral("zcfg7"), QString()).clear();
    main_window w;
    w.show();
    QApplication::processEvents();
    if (!w.open_file(project)) {
        std::printf("device write: the window did not open the project\n");
        return 1;
    }
    w.root()->set_cold_restart(true);
    window = &w;
    // The window's device operations build their protocol here: the baseline's own.
    install_protocol_maker([](zelta7* root, const exch_params& params) -> std::unique_ptr<protocol> {
        return simulator_protocol(root, params.addr);
    });

    // The two take turns, so that a busy spell of the machine falls on both.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    // The write reads the device's header and tables first: a device written once already
    // answers every pass alike.
    try {
        silent_hook hook;
        const std::unique_ptr<comm::zelbus> p = simulator_protocol(w.root(), w.root()->cpu.comm.addr);
        p->hook = &hook;
        w.root()->cpu.write(*p);
    } catch (const std::exception& e) {
        std::printf("device write: the first write failed: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    install_protocol_maker(nullptr);
    window = nullptr;

    const double ours = reporter.median["window_write"];
    const double bare = reporter.median["processor_write"];
    const double goal = 1.2;
    if (ours > 0 && bare > 0) {
        const double ratio = ours / bare;
        std::printf("processor write from the window: %.2fx the processor's own write with a silent hook "
                    "(%.0f ms against %.0f ms), goal <= %.1fx: %s\n",
                    ratio, ours, bare, goal, ratio <= goal ? "met" : "NOT MET");
    } else {
        std::printf("processor write from the window: not measured\n");
    }
    return 0;
}
