// The properties sheet beside a scene: the rows shown for each kind of block and for the
// scene's settings, their values, enabled states and ranges, by debug state and dialog mode;
// edits written into the block or the settings and relinked, the input count's range and its
// refusal for a channel's block, the attributes' refusals; the colour value's text and
// equality and the lookup of names by hash; and a visit over the most complete configuration
// that changes nothing.
#include "gesture_fixture.h"

#include "gui/framework/object_props.h"
#include "gui/pages/program/prog_blocks_props_editor.h"

#include "support/full_config.h"
#include "support/full_config_diagrams.h"
#include "support/project_text.h"
#include "support/through_xml.h"

#include <QSignalSpy>

#include <vector>

using namespace scene_test;

namespace {

// One shown row: name, value text, enabled; sub-rows follow their row, indented.
using rows = std::vector<std::string>;

// A properties sheet in normal mode, not dialog mode, attached to a browser on the fixture's page
// and bound to the shown subprogram; its scene and the flow diagram come from the gesture fixture.
class props_sheet_test : public gesture_fixture {
protected:
    props_sheet_test()
    {
        browser = new object_props(page);
        browser->reset_manager();
        sheet = new prog_blocks_props_editor(browser, false);
        sheet->set_subprogram(&shown());
    }

    // Only two levels are flattened: each top row, then its direct sub-rows indented by two
    // blanks; anything deeper is not listed.
    rows shown_rows() const
    {
        rows out;
        for (QtProperty* p : sheet->shown()) {
            out.push_back(row(p));
            for (QtProperty* sub : p->subProperties())
                out.push_back("  " + row(sub));
        }
        return out;
    }
    // An empty value still leaves the separator, so a parent row reads "Logic value1 = " with a
    // trailing blank, and a disabled one reads "Logic value1 =  (off)".
    static std::string row(const QtProperty* p)
    {
        return p->propertyName().toStdString() + " = " + p->valueText().toStdString() + (p->isEnabled() ? "" : " (off)");
    }
    // A missing attribute gives an invalid QVariant, whose toInt() is 0.
    int attribute(QtProperty* p, const char* name) const
    {
        return sheet->attributeValue(p, QString::fromLatin1(name)).toInt();
    }
    // An edit as the sheet's editor makes it: through the manager, signals on.
    void edit(QtProperty* p, const QVariant& value) { sheet->setValue(p, value); }

    object_props* browser = nullptr;
    prog_blocks_props_editor* sheet = nullptr;
};

} // namespace

TEST_F(props_sheet_test, rows_by_kind_of_block_and_for_the_scenes_settings)
{
    // The blocks cover the sheet's kinds. One is an AND with three inputs, a named second input
    // and an inverted third. One is a comment block with three tips, a colour and a stacking
    // order. One is a block named after a channel with no algorithm. One is a timer.
    program_block* three = add(OP_AND, "gate", QPointF(400, 400));
    three->inputs.resize(3);
    three->inputs[1].text = "pump";
    three->inputs[2].inv = true;
    three->comment = "opens";
    three->is_public = true;
    program_block* note = add(OP_EXCEPTION_RUN, "Comment1", QPointF(800, 800));
    note->comment = "first";
    note->comment2 = "second";
    note->color = 0xFFFC;
    note->setZValue(-5000);
    program_block* none = add(OP_NONE, "DI1.1", QPointF(1200, 400));
    program_block* timer = add(OP_TIMER, "t", QPointF(1600, 400));

    // count_min of -1 marks a case with no input count row, so the range check is skipped.
    struct sheet_case {
        const char* what;
        program_block* block;
        bool debugging;
        rows expected;
        int count_min;
        int count_max;
    };
    // Outside the dialog, Type and Name are always off. While debugging, every row but Inversion
    // is off. The block of no algorithm shows no rows at all. The scene's Grid step is off in both
    // states.
    const sheet_case cases[] = {
        {"an AND with three inputs", three, false,
         {"Type = AND (off)", "Name = gate (off)", "Tip = opens", "Public = True", "Inp count = 3",
          "Logic value1 = ", "  Value = 0", "  Inversion = False", "Logic value2 = ", "  Value = pump",
          "  Inversion = False", "Logic value3 = ", "  Value = 0", "  Inversion = True"},
         1, 32},
        {"the same while debugging", three, true,
         {"Type = AND (off)", "Name = gate (off)", "Tip = opens (off)", "Public = True (off)", "Inp count = 3 (off)",
          "Logic value1 =  (off)", "  Value = 0 (off)", "  Inversion = False", "Logic value2 =  (off)",
          "  Value = pump (off)", "  Inversion = False", "Logic value3 =  (off)", "  Value = 0 (off)",
          "  Inversion = True"},
         1, 32},
        {"a timer", timer, false,
         {"Type = TIMER (off)", "Name = t (off)", "Tip = ", "Public = False", "Inp count = 1", "Logic value = ",
          "  Value = 0", "  Inversion = False"},
         1, 1},
        {"a comment", note, false,
         {"Color = e0ffff", "Tip = first", "Tip2 = second", "Tip3 = ", "Z order = -5000"}, -1, -1},
        {"a comment while debugging", note, true,
         {"Color = e0ffff (off)", "Tip = first (off)", "Tip2 = second (off)", "Tip3 =  (off)", "Z order = -5000 (off)"},
         -1, -1},
        {"a block of no algorithm", none, false, {}, -1, -1},
        {"the scene", nullptr, false,
         {"Background color = ffffff", "Trace 0 Color = 0000ff", "Trace 1 Color = ff0000", "Grid = True",
          "  Grid step = 40 (off)", "Offset x = 0", "Offset y = 200"},
         -1, -1},
        {"the scene while debugging", nullptr, true,
         {"Background color = ffffff", "Trace 0 Color = 0000ff", "Trace 1 Color = ff0000", "Grid = True",
          "  Grid step = 40 (off)", "Offset x = 0 (off)", "Offset y = 200 (off)"},
         -1, -1},
    };
    for (const sheet_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The run state is set before loading, because the rows' enabled states are read from it
        // when the scene is loaded.
        root->debug.run_state = c.debugging ? debug_data::running : debug_data::not_running;
        sheet->load_scene(scene, c.block, true);
        EXPECT_EQ(shown_rows(), c.expected);
        if (c.count_min >= 0) {
            EXPECT_EQ(attribute(sheet->count_prop, "minimum"), c.count_min);
            EXPECT_EQ(attribute(sheet->count_prop, "maximum"), c.count_max);
        }
        // The browser shows the same rows.
        EXPECT_EQ(browser->properties().size(), static_cast<int>(sheet->shown().size()));
    }
    // Debugging is switched off again so that the steps below load editable rows.
    root->debug.run_state = debug_data::not_running;
    // The flow diagram's settings by the selector.
    shown().view_settings.off_y = 360;
    sheet->load_scene(diagram, nullptr, false);
    EXPECT_EQ(shown_rows().back(), "Offset y = 360");
}

// In dialog mode the sheet has no browser and works on a copy of the block, so edits reach the
// copy only.
TEST_F(props_sheet_test, in_the_block_dialog_the_name_is_editable_and_no_scene_is_touched)
{
    program_block* b = add(OP_OR, "gate", QPointF(400, 400));
    prog_blocks_props_editor dialog_sheet(nullptr, true);
    program_block copy(*b);
    dialog_sheet.load_scene(scene, &copy, true);
    EXPECT_TRUE(dialog_sheet.name_prop->isEnabled());
    EXPECT_FALSE(dialog_sheet.type_prop->isEnabled());
    // The snapshot count and tooltip are taken before the edits; neither may change, since the
    // scene's block is not the one edited.
    const std::size_t n = snapshots();
    const QString tip = b->toolTip();
    dialog_sheet.setValue(dialog_sheet.tip_prop, QStringLiteral("new tip"));
    dialog_sheet.setValue(dialog_sheet.name_prop, QStringLiteral("valve"));
    EXPECT_EQ(copy.comment, "new tip");
    EXPECT_EQ(copy.name, "valve");
    EXPECT_EQ(b->name, "gate");
    EXPECT_EQ(snapshots(), n);
    EXPECT_EQ(b->toolTip(), tip);
    // Outside the dialog the name never is.
    sheet->load_scene(scene, b, true);
    EXPECT_FALSE(sheet->name_prop->isEnabled());
}

TEST_F(props_sheet_test, edits_reach_the_block_relinked_and_one_step_each)
{
    program_block* source = add(OP_NOT, "src", QPointF(200, 400));
    program_block* b = add(OP_AND, "gate", QPointF(600, 400));
    b->inputs.resize(2);
    // The arrows are rebuilt and a snapshot is pushed before loading, so each case below starts
    // from a recorded state and adds exactly one snapshot.
    scene->rebuild_arrows();
    scene->push_undo();
    sheet->load_scene(scene, b, true);

    struct edit_case {
        const char* what;
        // Each property is fetched when its case runs, not when the table is built, so the edit
        // uses the sheet's property as it exists at that moment.
        std::function<QtProperty*()> property;
        QVariant value;
        std::function<void()> check;
    };
    // Order matters: "src" links input 1 to the source block, then "other" removes that arrow. The
    // count goes to 5 (five fixed rows plus five inputs, 10 rows) and then back to 2 (7 rows).
    const edit_case cases[] = {
        {"a tip", [&] { return sheet->tip_prop; }, QStringLiteral("opens the valve"),
         [&] {
             EXPECT_EQ(b->comment, "opens the valve");
             EXPECT_TRUE(b->toolTip().contains(QStringLiteral("valve")));
         }},
        {"public", [&] { return sheet->public_prop; }, true, [&] { EXPECT_TRUE(b->is_public); }},
        {"an input naming a block", [&] { return sheet->inputs[1].value; }, QStringLiteral("src"),
         [&] {
             EXPECT_EQ(b->inputs[1].text, "src");
             EXPECT_NE(scene->find_arrow(b, source, 1), nullptr);
         }},
        {"a number in short form", [&] { return sheet->inputs[0].value; }, QStringLiteral("1,50"),
         [&] { EXPECT_EQ(b->inputs[0].text, "1.5"); }},
        {"the input renamed away from the block", [&] { return sheet->inputs[1].value; }, QStringLiteral("other"),
         [&] {
             EXPECT_EQ(b->inputs[1].text, "other");
             EXPECT_TRUE(scene->arrows(b).empty());
         }},
        {"an inversion", [&] { return sheet->inputs[0].inversion; }, true, [&] { EXPECT_TRUE(b->inputs[0].inv); }},
        {"five inputs", [&] { return sheet->count_prop; }, 5,
         [&] {
             EXPECT_EQ(b->inputs.size(), 5u);
             EXPECT_EQ(b->inputs[4].text, "0");
             EXPECT_EQ(sheet->shown().size(), 10);
             EXPECT_EQ(sheet->shown().back()->propertyName(), QStringLiteral("Logic value5"));
         }},
        {"two inputs", [&] { return sheet->count_prop; }, 2,
         [&] {
             EXPECT_EQ(b->inputs.size(), 2u);
             EXPECT_EQ(sheet->shown().size(), 7);
         }},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t n = snapshots();
        edit(c.property(), c.value);
        c.check();
        // Every accepted edit records exactly one snapshot, whether or not it also relinks arrows
        // or rebuilds rows.
        EXPECT_EQ(snapshots(), n + 1);
    }
}

TEST_F(props_sheet_test, the_input_count_stays_in_the_catalogues_range_and_a_channels_block_does_not_grow)
{
    // A subtraction is held at two inputs: asking for 5 or for 0 leaves it at 2, and the sheet
    // shows 2 again.
    program_block* b = add(OP_SUB, "s", QPointF(600, 400));
    sheet->load_scene(scene, b, true);
    edit(sheet->count_prop, 5);
    EXPECT_EQ(b->inputs.size(), 2u);
    EXPECT_EQ(sheet->value(sheet->count_prop).toInt(), 2);
    edit(sheet->count_prop, 0);
    EXPECT_EQ(b->inputs.size(), 2u);

    // A block named after a channel keeps its inputs when asked for more, loses them when
    // asked for fewer, and the sheet shows the count it has.
    program_block* channel = add(OP_AND, "DO1.1", QPointF(1000, 400));
    // For a channel's block, asking for 4 keeps 2 and shows 2, while asking for 1 is taken.
    channel->inputs.resize(2);
    sheet->load_scene(scene, channel, true);
    edit(sheet->count_prop, 4);
    EXPECT_EQ(channel->inputs.size(), 2u);
    EXPECT_EQ(sheet->value(sheet->count_prop).toInt(), 2);
    edit(sheet->count_prop, 1);
    EXPECT_EQ(channel->inputs.size(), 1u);
}

TEST_F(props_sheet_test, the_attributes_refuse_what_the_program_text_cannot_take)
{
    program_block* b = add(OP_AND, "gate", QPointF(600, 400));
    program_block* note = add(OP_EXCEPTION_RUN, "Comment1", QPointF(600, 1000));
    // The name is editable only in dialog mode, so the text rules are tried on a dialog sheet
    // working on a copy.
    prog_blocks_props_editor dialog_sheet(nullptr, true);
    program_block copy(*b);
    dialog_sheet.load_scene(scene, &copy, true);
    struct text_case {
        const char* what;
        QtProperty* property;
        QString typed;
        bool taken;
    };
    // This tip is 81 characters, one past the 80 that are still accepted.
    const QString long_tip(81, QLatin1Char('x'));
    // The cases run in sequence on the same properties, so a refusal is compared with the last
    // accepted value; for example, "2valve" must leave "valve_2".
    const text_case cases[] = {
        {"a name", dialog_sheet.name_prop, QStringLiteral("valve_2"), true},
        {"a name beginning with a digit", dialog_sheet.name_prop, QStringLiteral("2valve"), false},
        {"a name of 19 characters", dialog_sheet.name_prop, QStringLiteral("abcdefghijklmnopqrs"), false},
        {"a name with a blank", dialog_sheet.name_prop, QStringLiteral("a b"), false},
        {"a tip of 80", dialog_sheet.tip_prop, QString(80, QLatin1Char('x')), true},
        {"a tip of 81", dialog_sheet.tip_prop, long_tip, false},
        {"an input name", dialog_sheet.inputs[0].value, QStringLiteral("start_btn"), true},
        {"a reference", dialog_sheet.inputs[0].value, QStringLiteral("di1.2"), true},
        {"a negative number", dialog_sheet.inputs[0].value, QStringLiteral("-1,5"), true},
        {"a statement's end", dialog_sheet.inputs[0].value, QStringLiteral("a;b"), false},
        {"a call", dialog_sheet.inputs[0].value, QStringLiteral("f(x)"), false},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = dialog_sheet.value(c.property).toString();
        dialog_sheet.setValue(c.property, c.typed);
        EXPECT_EQ(dialog_sheet.value(c.property).toString(), c.taken ? c.typed : before);
    }
    // Ranges: the stacking order of a comment and the grid step.
    sheet->load_scene(scene, note, true);
    // The stacking order is clamped to -10000..0: -20000 becomes -10000, and 5 becomes 0.
    edit(sheet->z_prop, -20000);
    EXPECT_EQ(note->zValue(), -10000);
    edit(sheet->z_prop, 5);
    EXPECT_EQ(note->zValue(), 0);
    EXPECT_EQ(attribute(sheet->step_prop, "minimum"), 5);
    EXPECT_EQ(attribute(sheet->step_prop, "maximum"), 100);
    EXPECT_EQ(attribute(sheet->off_x_prop, "maximum"), 1000);
}

TEST_F(props_sheet_test, the_scenes_settings_are_written_into_the_chosen_view)
{
    // The spy counts scale_changed emissions; only the scale edit should emit one.
    QSignalSpy scaled(sheet, &prog_blocks_props_editor::scale_changed);
    sheet->load_scene(scene, nullptr, true);
    // Colour rows are set through set_color_value, not edit, and must still be written into the
    // record.
    sheet->set_color_value(sheet->background_prop, 0x07E0);
    edit(sheet->grid_prop, false);
    edit(sheet->off_x_prop, 80);
    edit(sheet->scale_prop, 120);
    sheet->set_color_value(sheet->trace1_prop, 0xF800);
    // With the schema scene loaded with true, every edit lands in scheme_settings.
    const schema_settings& view = shown().scheme_settings;
    EXPECT_EQ(view.bg_color, 0x07E0);
    EXPECT_FALSE(view.has_grid);
    EXPECT_EQ(view.off_x, 80u);
    EXPECT_EQ(view.grid_scale, 120u);
    EXPECT_EQ(view.trace_1_color, 0xF800);
    EXPECT_EQ(scaled.count(), 1);
    // The flow diagram's record is another.
    EXPECT_TRUE(shown().view_settings == schema_settings());
    sheet->load_scene(diagram, nullptr, false);
    edit(sheet->off_y_prop, 120);
    EXPECT_EQ(shown().view_settings.off_y, 120u);
    // 200 is the schema record's default offset, unchanged by the diagram's edit.
    EXPECT_EQ(shown().scheme_settings.off_y, 200u);
    // Loading shows without writing.
    EXPECT_EQ(scaled.count(), 1);
}

TEST(colour_value, text_and_equality_of_the_word)
{
    struct colour_case {
        std::uint16_t word;
        const char* text;
    };
    // Each word must give its six-digit text and compare equal to itself.
    for (const colour_case& c : {colour_case {0, "000000"}, colour_case {0xFFFF, "ffffff"}, colour_case {0x001F, "ff0000"},
                                 colour_case {0x07E0, "00ff00"}, colour_case {0xF800, "0000ff"}, colour_case {0x0841, "080808"}, colour_case {0x0821, "080408"}}) {
        EXPECT_EQ(color565_text({c.word}), c.text) << c.word;
        EXPECT_TRUE(color565_equal({c.word}, {c.word}));
    }
    // The bit starts at 1 and doubles up to 0x8000; the next shift overflows to 0 and ends the
    // loop. Each of the 16 single-bit flips must compare unequal, so the comparison ignores no
    // bit.
    for (std::uint16_t bit = 1; bit != 0; bit = static_cast<std::uint16_t>(bit << 1))
        EXPECT_FALSE(color565_equal({0x1234}, {static_cast<std::uint16_t>(0x1234 ^ bit)})) << bit;
}

TEST(name_by_hash, the_first_name_whose_hash_is_the_values_low_bits)
{
    const std::vector<std::string> names {"pump", "valve", "PUMP", "fan"};
    const float pump = static_cast<float>(name_hash("pump"));
    struct hash_case {
        float value;
        std::ptrdiff_t found;
    };
    // The name's hash matches even with a fraction (+0.9) or with 65536 added, since only the
    // value's low bits count. A hash matching no name, NaN and infinity all give the end, offset
    // 4.
    const hash_case cases[] = {
        {pump, 0},
        {pump + 0.9f, 0},
        {static_cast<float>(name_hash("fan")), 3},
        {pump + 65536.0f, 0},
        {static_cast<float>(name_hash("nothing_here")), 4},
        {std::numeric_limits<float>::quiet_NaN(), 4},
        {std::numeric_limits<float>::infinity(), 4},
    };
    for (const hash_case& c : cases)
        EXPECT_EQ(find_name_by_hash(names.begin(), names.end(), c.value) - names.begin(), c.found) << c.value;
}

// The visit loads every block of the full configuration's schema, then the scene itself, into the
// sheet; the project text must be unchanged afterwards.
TEST(props_sheet_visit, selecting_every_block_of_the_most_complete_schema_changes_nothing)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    const std::string before = test::project_text(*root);
    test::host_window window;
    test::page<> page(&window);
    object_props browser(&page);
    browser.reset_manager();
    auto* sheet = new prog_blocks_props_editor(&browser, false);
    // Only the subprogram with the schema caption is visited; the others are skipped.
    for (subprogram& s : root->prog) {
        if (s.caption() != test::full_config::schema_caption)
            continue;
        window.show_page(page, s);
        schema_scene scene(&page);
        scene.load_subprogram(&s);
        sheet->set_subprogram(&s);
        for (program_block* b : scene.blocks())
            sheet->load_scene(&scene, b, true);
        sheet->load_scene(&scene, nullptr, true);
        // A single history entry means loading rows into the sheet pushed no snapshot.
        EXPECT_EQ(scene.history.entries.size(), 1u);
        // The scene is stored back into the subprogram, so any change the visit made reaches the
        // project text compared below.
        scene.store(s);
    }
    EXPECT_EQ(test::text_difference(test::project_text(*root), before), "");
}
