// Change tracking over the most complete configuration: a change of a field that only the
// project file keeps marks the project modified, as one that devices receive does; the change
// undone leaves it unmodified, and a save takes it in.
#include "main_window_files_support.h"

#include "support/full_config.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/cnumber.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/stage.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace files_support;

// Makes a change in the root and answers how to undo it.
using tracked_change = std::function<std::function<void()>(zelta7&)>;

struct tracked_edit {
    const char* what;
    // Whether the device comparison sees the change too.
    bool device_sees;
    tracked_change make;
};

// Sets the field that get finds to value; undoing puts the old value back.
template <class Get, class T>
tracked_change set_field(Get get, T value)
{
    return [get, value](zelta7& root) -> std::function<void()> {
        auto& field = get(root);
        const auto old = field;
        field = value;
        return [&field, old] { field = old; };
    };
}

// The same through a getter and a setter.
template <class Object, class Get, class Set>
tracked_change set_through(Object object, Get get, Set set, std::string value)
{
    return [=](zelta7& root) -> std::function<void()> {
        auto& o = object(root);
        const std::string old = (o.*get)();
        (o.*set)(value);
        return [&o, set, old] { (o.*set)(old); };
    };
}

channel& chan(zelta7& r, const char* name)
{
    return *r.chans.find_channel(cnumber::parse(name));
}

msch_screen& first_scheme(zelta7& r)
{
    return r.panels[0].screens.mschs().at(0);
}

const std::vector<tracked_edit>& tracked_edits()
{
    static const std::vector<tracked_edit> list = {
        { "a channel's description", true,
            set_field([](zelta7& r) -> std::string& { return chan(r, "AI1.1").descr; }, std::string("elsewhere")) },
        { "a regulator's description", true,
            set_field([](zelta7& r) -> std::string& { return r.regs.at(0).descr; }, std::string("another text")) },
        { "a table's description", true,
            set_field([](zelta7& r) -> std::string& { return r.tables.at(0).descr; }, std::string("another text")) },
        { "a stage's description", false,
            set_field([](zelta7& r) -> std::string& { return r.stages.at(0).description; }, std::string("other")) },
        { "a programmed task's caption", false,
            set_field([](zelta7& r) -> std::string& { return r.tasks.at(0).caption; }, std::string("Night mode")) },
        { "a subprogram's description", false,
            set_field([](zelta7& r) -> std::string& { return r.prog.at(0).description; }, std::string("other")) },
        { "program text that does not compile", false,
            [](zelta7& r) -> std::function<void()> {
                subprogram& s = r.prog.at(0);
                const subprogram old = s;
                s.set_text(s.get_text() + "x = NOT(\n", false, true);
                // The text kept the identifiers read with it; a new one lets them go.
                return [&s, old] { s = old; };
            } },
        { "a scheme's layout in the editor", false,
            set_field([](zelta7& r) -> std::int32_t& { return first_scheme(r).off_x; }, 40) },
        { "the file name of a scheme's background", false,
            set_field([](zelta7& r) -> std::string& { return first_scheme(r).bg_image_name; }, std::string("b.png")) },
        { "a panel user's name", true,
            set_through([](zelta7& r) -> rig& { return r.panels[0].rigs.at(1); }, &rig::caption, &rig::set_caption,
                "Night shift") },
        { "a watch of the debugger", false,
            set_field([](zelta7& r) -> std::string& { return r.debug.watches.at(0).str_f; }, std::string("DO1.2")) },
        { "a regulator's highest output", true, set_field([](zelta7& r) -> float& { return r.regs.at(0).Umax; }, 77.5f) },
        { "the processor's reserve", true,
            [](zelta7& r) -> std::function<void()> {
                r.cpu.reserve = !r.cpu.reserve;
                return [&r] { r.cpu.reserve = !r.cpu.reserve; };
            } },
    };
    return list;
}

class change_tracking : public testing::Test {
protected:
    void SetUp() override
    {
        file_ = dir_.path() / "full.zlt7";
        s11n::storage tree;
        test::make_full_config()->save(tree);
        s11n::xml::write_file(file_, tree);
        window_ = fresh_window();
        ASSERT_TRUE(window_->open_file(q(file_)));
        ASSERT_FALSE(window_->is_modified());
    }

    main_window& w() { return *window_; }

    test::scripted_prompt prompt_;
    test::temp_dir dir_ { "zcfg7-tracking" };
    fs::path file_;
    std::unique_ptr<main_window> window_;
};

TEST_F(change_tracking, every_change_the_project_file_keeps_counts)
{
    zelta7& root = *w().root();
    const std::unique_ptr<zelta7> before = std::make_unique<zelta7>(root);
    for (const tracked_edit& e : tracked_edits()) {
        SCOPED_TRACE(e.what);
        const std::function<void()> undo = e.make(root);
        EXPECT_NE(root.equals(root, *before), e.device_sees) << "the device comparison";
        EXPECT_TRUE(w().is_modified());
        undo();
        EXPECT_FALSE(w().is_modified());
    }

    // Saved, the changes are what the file holds: undoing them is the change now.
    std::vector<std::function<void()>> undo;
    for (const tracked_edit& e : tracked_edits())
        undo.push_back(e.make(root));
    ASSERT_TRUE(w().save_config(w().current_path()));
    EXPECT_FALSE(w().is_modified());
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        (*it)();
    EXPECT_TRUE(w().is_modified());
    EXPECT_TRUE(prompt_.boxes().empty());
}

// What a visit to every page leaves behind, a store of a whole object from its widgets, is
// no change: the same values written again make the same file.
TEST_F(change_tracking, settings_given_again_are_no_change)
{
    zelta7& root = *w().root();
    const zelta7 copy(root);
    root.regs = copy.regs;
    root.panels = copy.panels;
    root.prog = copy.prog;
    EXPECT_FALSE(w().is_modified());
}

} // namespace
