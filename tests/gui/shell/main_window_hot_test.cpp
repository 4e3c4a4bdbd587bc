// Hot-load verification in the window: the hot-blocks dialog (repeats dropped, sorted, one
// warning per object, its results), the self check against the block store, the device check
// against the history read from the simulated processor with the project's flags carried over,
// and the block store as it was after every check.
#include "gui/shell/main_window.h"

#include "comm/zelbus.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/dialogs/progress_dlg.h"
#include "gui/dialogs/read_write_dlg.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/validator_dlg.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include "support/device_lists_keeper.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_registry.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serialises the global block store to XML under a node named "history"; the tests compare this
// text before and after a check to show the store was left as it was.
std::string hot_store_text()
{
    s11n::storage node;
    node.name() = "history";
    block_store::instance().save(node);
    std::ostringstream out;
    s11n::xml::write(out, node);
    return out.str();
}

// What one run of the hot-blocks dialog showed.
struct hot_dialog_seen {
    // The dialog's window title.
    std::string title;
    // objects, texts and kinds are parallel: one entry per dialog row, in row order.
    std::vector<const unit*> objects;
    std::vector<std::string> texts;
    std::vector<std::uint32_t> kinds;
    // Whether the "go_on" and "go" buttons were shown, not whether they were pressed.
    bool go_on = false;
    bool go = false;
};

// Plays the validator dialog: notes what it shows, picks row `pick` (when not -1) and
// answers `result`.
std::function<int(QDialog&)> hot_dialog_player(std::vector<hot_dialog_seen>& seen, int result, int pick = -1)
{
    // seen is captured by reference and must outlive the returned function; result is what the
    // dialog returns, as if a button had been pressed.
    return [&seen, result, pick](QDialog& d) {
        // Any other dialog type fails the test and is answered with 0.
        auto* dlg = dynamic_cast<validator_dlg*>(&d);
        if (dlg == nullptr) {
            ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
            return 0;
        }
        hot_dialog_seen s;
        s.title = d.windowTitle().toStdString();
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        const int rows = view->model()->rowCount();
        for (int r = 0; r < rows; ++r) {
            // Making each row current in turn lets current_message() return that row's message.
            view->setCurrentIndex(view->model()->index(r, 0));
            const validator_message& m = dlg->current_message();
            s.objects.push_back(m.object);
            s.texts.push_back(m.text);
            s.kinds.push_back(m.kind);
        }
        s.go_on = !d.findChild<QPushButton*>(QStringLiteral("go_on"))->isHidden();
        s.go = !d.findChild<QPushButton*>(QStringLiteral("go"))->isHidden();
        seen.push_back(s);
        // The row is picked after all rows were read, so it stays current when the dialog returns;
        // the tests show that the window then moves the project tree to that message's object.
        if (pick >= 0)
            view->setCurrentIndex(view->model()->index(pick, 0));
        return result;
    };
}

class hot_checks : public test::temp_registry {
protected:
    void SetUp() override
    {
        test::temp_registry::SetUp();
        window_ = std::make_unique<main_window>();
        prompt_ = std::make_unique<test::scripted_prompt>();
        // Each test starts from a snapshot of the global block store, and TearDown puts it back,
        // so store changes never carry over between tests.
        saved_ = block_store::snapshot();
    }
    void TearDown() override
    {
        // The installed dialog runner and protocol maker are removed before the prompt and window
        // are destroyed; the store is restored last.
        install_protocol_maker(nullptr);
        install_dialog_runner(nullptr);
        prompt_.reset();
        window_.reset();
        block_store::restore(std::move(saved_));
        test::temp_registry::TearDown();
    }

    main_window& w() { return *window_; }
    zelta7& root() { return *window_->root(); }
    test::scripted_prompt& prompt() { return *prompt_; }

    // A physical output and two subprograms; regulators and a table for the flags.
    void configure()
    {
        zelta7& r = root();
        // Physical discrete output 0.0, which the tests find as cnumber(80, 0); touch_output later
        // writes to it as DO1.1.
        auto& out = r.chans.discrete_outputs().item(0).item(0);
        out.enabled = true;
        out.use_phys = true;
        r.regs.resize(2);
        r.tables.resize(1);
        r.prog.resize(2);
        r.prog.at(0).set_text("a = add(1;2)\nb = mul(a;3)", true, true);
        r.prog.at(1).set_text("c = sub(5;1)", true, true);
        // Called after both texts are set.
        update_subprogram_names(r.prog);
    }

    // The configuration as if written cold: the store holds its history.
    void write_history()
    {
        zelta7& r = root();
        // Blocks are generated from the program, the id manager starts from the current store,
        // does a cold update and is fed the program, and its history then replaces the store, so a
        // self check that follows finds nothing changed.
        block_id_manager& m = program_write_store();
        program::generate_blocks(r, r.prog.generated());
        m.history = block_store::instance();
        m.cold_update(r.prog);
        m.feed(r.prog);
        block_store::replace(m.history);
    }

    // A change that touches the physical output.
    void touch_output() { root().prog.at(1).set_text("c = sub(5;1)\nresult(DO1.1;c)\n", true, true); }

    // The tool button of the two hot checks.
    QToolButton* hot_button()
    {
        // The button is found by the prefix of its default action's text; the tests show the full
        // text follows the last check run, either the self check or the dev check.
        for (QToolButton* b : w().findChildren<QToolButton*>())
            if (b->defaultAction() != nullptr && b->defaultAction()->text().startsWith(QStringLiteral("&Hot blocks")))
                return b;
        return nullptr;
    }

private:
    test::device_lists_keeper kept_;
    std::unique_ptr<main_window> window_;
    std::unique_ptr<test::scripted_prompt> prompt_;
    std::unique_ptr<history_data> saved_;
};

} // namespace

TEST_F(hot_checks, the_dialog_lists_each_object_once_sorted_by_its_reference)
{
    configure();
    zelta7& r = root();
    unit* do2 = r.chans.find_channel(cnumber(80, 1));
    unit* ai1 = r.chans.find_channel(cnumber(40, 0));
    unit* di3 = r.chans.find_channel(cnumber(0, 2));
    unit* reg = &r.regs.at(1);
    unit* table = &r.tables.at(0);
    ASSERT_TRUE(do2 && ai1 && di3);

    std::vector<hot_dialog_seen> seen;
    install_dialog_runner(hot_dialog_player(seen, 0));
    // The list has repeats and a nullptr; the dialog should show five distinct objects, sorted by
    // reference, and an answer of 0 makes the call return false.
    EXPECT_FALSE(w().hot_blocks_dlg({table, do2, reg, ai1, do2, di3, table, nullptr}, true, true));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Hot blocks check");
    EXPECT_EQ(seen[0].objects, (std::vector<const unit*> {di3, ai1, do2, reg, table}));
    // Each listed object gets the same warning text and kind.
    EXPECT_EQ(seen[0].texts, std::vector<std::string>(5, "May be Cold restart"));
    EXPECT_EQ(seen[0].kinds, std::vector<std::uint32_t>(5, validator::warning));
    EXPECT_TRUE(seen[0].go_on);
    EXPECT_TRUE(seen[0].go);

    install_dialog_runner(hot_dialog_player(seen, 0));
    // With the second argument false, only "go" is shown and "go_on" stays hidden.
    EXPECT_FALSE(w().hot_blocks_dlg({do2}, false, true));
    EXPECT_FALSE(seen[1].go_on);
    EXPECT_TRUE(seen[1].go);

    // An empty list lets the write go on without a dialog.
    EXPECT_TRUE(w().hot_blocks_dlg({}, true, true));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(w().idle());
}

TEST_F(hot_checks, go_on_lets_the_write_go_on_and_choosing_a_message_goes_to_its_object)
{
    configure();
    zelta7& r = root();
    unit* do1 = r.chans.find_channel(cnumber(80, 0));
    unit* reg = &r.regs.at(0);
    std::vector<hot_dialog_seen> seen;

    // An answer of 2 makes the call return true, so the write goes on.
    install_dialog_runner(hot_dialog_player(seen, 2));
    EXPECT_TRUE(w().hot_blocks_dlg({do1, reg}, true, true));

    // The regulator is chosen: it becomes the tree's current object, and the write stops.
    w().project_tree()->setCurrentIndex(w().project_proxy()->index(0, 0));
    // The answer is 1 with row 1 picked; after sorting, row 1 is the regulator and row 0 is the
    // output.
    install_dialog_runner(hot_dialog_player(seen, 1, 1));
    EXPECT_FALSE(w().hot_blocks_dlg({do1, reg}, true, true));
    const QModelIndex row = w().project_proxy()->index_of(reg);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(w().project_tree()->currentIndex(), row);

    // Cancelled: the write stops, the tree stays.
    install_dialog_runner(hot_dialog_player(seen, 0, 0));
    EXPECT_FALSE(w().hot_blocks_dlg({do1, reg}, true, true));
    EXPECT_EQ(w().project_tree()->currentIndex(), row);
}

TEST_F(hot_checks, the_self_check_without_changes_says_so_and_opens_no_dialog)
{
    configure();
    write_history();
    const std::string before = hot_store_text();
    std::vector<hot_dialog_seen> seen;
    install_dialog_runner(hot_dialog_player(seen, 0));

    // With the store matching the program, no validator dialog opens; a single "No changes" box
    // with a Close button, parented to the window, is shown instead.
    w().on_hot_blocks_self();
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(prompt().boxes().size(), 1u);
    const prompt_box& box = prompt().boxes().front();
    EXPECT_EQ(box.title.toStdString(), "Hot check check");
    EXPECT_EQ(box.text.toStdString(), "No changes");
    EXPECT_EQ(box.buttons, QStringList {"Close"});
    EXPECT_EQ(prompt().parents().front(), &w());
    EXPECT_EQ(hot_store_text(), before);
    ASSERT_NE(hot_button(), nullptr);
    EXPECT_EQ(hot_button()->defaultAction()->text().toStdString(), "&Hot blocks self check...");
    EXPECT_TRUE(w().idle());
    EXPECT_FALSE(w().device_operation_running());
}

TEST_F(hot_checks, the_self_check_lists_a_touched_output_once_and_keeps_the_store)
{
    configure();
    write_history();
    touch_output();
    const std::string before = hot_store_text();
    std::vector<hot_dialog_seen> seen;
    bool running_inside = false;
    install_dialog_runner([&](QDialog& d) {
        // Read from inside the dialog, to show a device operation is marked as running during the
        // check and cleared after it.
        running_inside = w().device_operation_running();
        return hot_dialog_player(seen, 0)(d);
    });

    w().on_hot_blocks_self();
    EXPECT_TRUE(prompt().boxes().empty());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].objects, (std::vector<const unit*> {root().chans.find_channel(cnumber(80, 0))}));
    EXPECT_FALSE(seen[0].go_on);
    EXPECT_TRUE(seen[0].go);
    EXPECT_TRUE(running_inside);
    EXPECT_EQ(hot_store_text(), before);
    EXPECT_FALSE(w().device_operation_running());
}

namespace {

// The simulated processor holding the window's configuration, written cold, reached by the
// window over TCP.
struct hot_device {
    // The simulator's device argument is built from the processor version's modification value and
    // elements 2 and 3 of pack(), so the simulated processor matches the project's version.
    explicit hot_device(zelta7& root)
        : sim({"--device", "1:" + std::to_string(root.cpu.ver.modif.value()) + ":" + std::to_string(root.cpu.ver.pack()[2])
                   + ":" + std::to_string(root.cpu.ver.pack()[3])})
    {
        // The project is pointed at the simulator over TCP at address 1, marked for cold restart,
        // and written once, so the device holds this configuration and its history.
        root.cpu.comm.use_tcp = true;
        root.cpu.comm.tcp_host = sim.host();
        root.cpu.comm.addr = 1;
        root.set_cold_restart(true);
        auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr, 1, std::chrono::milliseconds(2000));
        link->root = &root;
        root.cpu.write(*link);
        // From here on, every protocol the window opens goes to this simulator at the requested
        // address; the lambda keeps this, so the device must outlive every check that uses it.
        install_protocol_maker([this](zelta7* r, const exch_params& params) -> std::unique_ptr<protocol> {
            auto p = test::connect_zelbus(test::wire::tcp, sim, nullptr, params.addr, std::chrono::milliseconds(2000));
            p->root = r;
            return p;
        });
    }

    test::zsim_process sim;
};

// Accepts the device dialog (the processor) and plays the hot-blocks dialog.
std::function<int(QDialog&)> hot_device_player(std::vector<hot_dialog_seen>& seen, int& device_dialogs,
                                               std::function<void()> inside = nullptr)
{
    return [&seen, &device_dialogs, inside](QDialog& d) {
        // Each processor dialog is counted and accepted; any other dialog runs the optional inside
        // callback and is then played with an answer of 0.
        if (dynamic_cast<read_write_dlg*>(&d) != nullptr) {
            ++device_dialogs;
            return int(QDialog::Accepted);
        }
        if (inside)
            inside();
        return hot_dialog_player(seen, 0)(d);
    };
}

} // namespace

TEST_F(hot_checks, the_device_check_cancelled_reads_nothing)
{
    configure();
    hot_device device(root());
    const std::string before = hot_store_text();
    // The simulator is cleared first, so a count() of 0 afterwards shows nothing was exchanged
    // once the dialog was rejected.
    device.sim.control("clear");
    int dialogs = 0;
    install_dialog_runner([&](QDialog& d) {
        ++dialogs;
        EXPECT_NE(dynamic_cast<read_write_dlg*>(&d), nullptr);
        return int(QDialog::Rejected);
    });
    w().on_hot_blocks_dev();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(device.sim.count(), 0u);
    EXPECT_TRUE(prompt().boxes().empty());
    EXPECT_EQ(hot_store_text(), before);
    ASSERT_NE(hot_button(), nullptr);
    // Even when cancelled, the button now offers the dev check.
    EXPECT_EQ(hot_button()->defaultAction()->text().toStdString(), "&Hot blocks dev check...");
    EXPECT_TRUE(w().idle());
}

TEST_F(hot_checks, the_device_check_compares_with_the_device_history_and_puts_the_store_back)
{
    configure();
    hot_device device(root());
    int device_dialogs = 0;
    std::vector<hot_dialog_seen> seen;

    // As written: no changes.
    block_store::reset();
    const std::string empty_store = hot_store_text();
    install_dialog_runner(hot_device_player(seen, device_dialogs));
    w().on_hot_blocks_dev();
    EXPECT_EQ(device_dialogs, 1);
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(prompt().boxes().size(), 1u);
    EXPECT_EQ(prompt().boxes()[0].title.toStdString(), "Hot check check");
    EXPECT_EQ(prompt().boxes()[0].text.toStdString(), "No changes");
    EXPECT_EQ(hot_store_text(), empty_store);

    // The project touches the output the device drives: listed once.
    touch_output();
    // The second run opens no processor dialog through the runner here; what is checked is the
    // listed output, the hidden "go_on" and that no new box appears.
    w().on_hot_blocks_dev();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].objects, (std::vector<const unit*> {root().chans.find_channel(cnumber(80, 0))}));
    EXPECT_FALSE(seen[0].go_on);
    EXPECT_EQ(prompt().boxes().size(), 1u);
    EXPECT_EQ(hot_store_text(), empty_store);
    EXPECT_FALSE(w().device_operation_running());
    EXPECT_TRUE(w().idle());
}

TEST_F(hot_checks, the_device_store_takes_the_project_flags_and_the_cascade_rule)
{
    configure();
    hot_device device(root());
    zelta7& r = root();

    // The project's store: the flags of an analog input, an analog output, a table and the
    // first regulator as the project has them; the cascade is set after the write.
    const cnumber ai(40, 0), ao(120, 0), table(cnumber::table_code, 0), reg0(cnumber::regulator_code, 0),
        reg1(cnumber::regulator_code, 1), di(0, 0);
    // Each flag is cleared in the project's store, so the test can see whether the device store
    // that replaces it during the check takes the project's values.
    block_store_record rec = block_store::get_record(ai);
    rec.is_edited_cold_load = false;
    block_store::set_record(ai, rec);
    rec = block_store::get_record(ao);
    rec.is_edited_cold_load = false;
    block_store::set_record(ao, rec);
    rec = block_store::get_record(table);
    rec.table.edit().is_load = false;
    block_store::set_record(table, rec);
    rec = block_store::get_record(reg0);
    rec.reg_load_hot = false;
    block_store::set_record(reg0, rec);
    // The cascade master loads its coefficients cold; its slave follows it.
    r.regs.at(0).casc = true;
    r.regs.at(0).load_hot_coef = false;
    r.regs.at(1).load_hot_coef = true;
    const std::string before = hot_store_text();
    // The block list is far shorter than the flat addresses of these objects: the flags are
    // carried for every record all the same.
    ASSERT_LT(block_store::instance().records.size(), std::size_t(cnumber::ai_base));

    struct flags {
        // Everything starts true, so if look never runs, the EXPECT_FALSE checks below fail.
        bool ai = true, ao = true, table = true, reg0 = true, reg1 = true;
    } compared;
    const auto look = [&] {
        compared.ai = block_store::get_record(ai).is_edited_cold_load;
        compared.ao = block_store::get_record(ao).is_edited_cold_load;
        compared.table = block_store::get_record(table).table.get().is_load;
        compared.reg0 = block_store::get_record(reg0).reg_load_hot;
        compared.reg1 = block_store::get_record(reg1).reg_load_hot;
    };
    int device_dialogs = 0;
    std::vector<hot_dialog_seen> seen;
    install_dialog_runner(hot_device_player(seen, device_dialogs, look));
    // look runs in the hot dialog or while the box is open, whichever of the two the check shows.
    prompt().while_open = look;

    w().on_hot_blocks_dev();
    ASSERT_EQ(device_dialogs, 1);
    // Exactly one of the two appears; the test does not fix which one.
    EXPECT_EQ(seen.size() + prompt().boxes().size(), 1u);
    EXPECT_FALSE(compared.ai);
    EXPECT_FALSE(compared.ao);
    EXPECT_FALSE(compared.table);
    EXPECT_FALSE(compared.reg0);
    EXPECT_FALSE(compared.reg1);
    // Everything is as it was afterwards.
    EXPECT_EQ(hot_store_text(), before);
    // A record the test never touched keeps its flag, so the restore did not clear every record.
    EXPECT_TRUE(block_store::get_record(di).is_edited_cold_load);
}

TEST_F(hot_checks, the_history_read_from_the_device_stays_in_the_store)
{
    configure();
    hot_device device(root());
    // The cold write in hot_device filled the store; its size is what the read should bring back.
    const std::size_t written = block_store::instance().records.size();
    ASSERT_GT(written, 0u);
    block_store::reset();
    const zelta7 project(root());

    // After the reset, the read fills both the returned history and the global store with as many
    // records as were written, and leaves the project unchanged.
    std::unique_ptr<history_data> read = w().read_history_from_device(&root().cpu, "Reading history");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->records.size(), written);
    EXPECT_EQ(block_store::instance().records.size(), written);
    // The project is not touched by the read.
    EXPECT_TRUE(root() == project);
    EXPECT_EQ(root().prog.size(), 2u);
    EXPECT_TRUE(w().idle());
}

TEST_F(hot_checks, the_write_check_goes_on_with_go_on_and_stops_at_a_chosen_message)
{
    configure();
    hot_device device(root());
    // Cold restart is switched off, so a write would be a hot one that the check guards.
    root().set_cold_restart(false);
    touch_output();
    unit* out = root().chans.find_channel(cnumber(80, 0));
    std::vector<hot_dialog_seen> seen;

    install_dialog_runner(hot_dialog_player(seen, 2));
    EXPECT_TRUE(w().check_proc_hot_blocks(&root().cpu));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].objects, (std::vector<const unit*> {out}));
    // Unlike the self check and the dev check, the write check shows "go_on", and an answer of 2
    // lets it return true.
    EXPECT_TRUE(seen[0].go_on);
    EXPECT_TRUE(seen[0].go);
    // The check leaves the device's history in the store, for the write that follows.
    EXPECT_EQ(block_history_hook(), nullptr);

    w().project_tree()->setCurrentIndex(w().project_proxy()->index(0, 0));
    // Answering 1 with row 0, the output, picked stops the write and moves the tree to the output,
    // with no message box.
    install_dialog_runner(hot_dialog_player(seen, 1, 0));
    EXPECT_FALSE(w().check_proc_hot_blocks(&root().cpu));
    const QModelIndex row = w().project_proxy()->index_of(out);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(w().project_tree()->currentIndex(), row);
    EXPECT_TRUE(prompt().boxes().empty());
    EXPECT_TRUE(w().idle());

    // Nothing touched: no dialog, the write goes on.
    root().prog.at(1).set_text("c = sub(5;1)", true, true);
    EXPECT_TRUE(w().check_proc_hot_blocks(&root().cpu));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(hot_checks, an_interrupted_device_check_ends_quietly_with_the_store_as_it_was)
{
    configure();
    hot_device device(root());
    write_history();
    const std::string before = hot_store_text();
    int device_dialogs = 0;
    bool interrupted = false;
    install_dialog_runner([&](QDialog& d) {
        if (dynamic_cast<read_write_dlg*>(&d) == nullptr) {
            ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
            return 0;
        }
        ++device_dialogs;
        // "Interrupt" pressed as soon as the history read shows its progress.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* progress = dynamic_cast<progress_dlg*>(top)) {
                    progress->set_interrupt();
                    interrupted = true;
                }
        });
        return int(QDialog::Accepted);
    });

    w().on_hot_blocks_dev();
    EXPECT_EQ(device_dialogs, 1);
    EXPECT_TRUE(interrupted);
    // An interrupted check shows no box, leaves the store as before, no hook set and no device
    // operation running.
    EXPECT_TRUE(prompt().boxes().empty());
    EXPECT_EQ(hot_store_text(), before);
    EXPECT_EQ(block_history_hook(), nullptr);
    EXPECT_FALSE(w().device_operation_running());
    EXPECT_TRUE(w().idle());
}
