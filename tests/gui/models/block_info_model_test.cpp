/*
 * Tests block_info_model, which lists the block-type catalogue except OP_RETURN, OP_NONE and
 * OP_END. Each row's text is its key and its UserRole is its algorithm, and a row drags as
 * block_mime_data. block_info_proxy_model sorts the rows by key and filters them by group and by
 * formula or schema context, which can change while the proxy is shown. The predicates
 * block_allowed_in_formula and block_allowed_in_schema are checked against sample types and
 * against the formula type lists.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/block_info_model.h"

#include "support/gui_model_tester.h"

#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/program/block_type.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The keys a proxy shows, in its order.
QStringList keys(const QAbstractItemModel& model)
{
    QStringList result;
    for (int r = 0; r < model.rowCount(); ++r)
        result << model.index(r, 0).data().toString();
    return result;
}

// Looks up a group's value by its key. An unknown key gives 0, the value a fresh proxy reports as
// its group.
std::uint32_t group_of_key(const char* key)
{
    for (const tagged_enum_row& row : block_group_definition::values())
        if (row.key == key)
            return row.value;
    return 0;
}

TEST(block_info_model, lists_the_catalogue_without_its_last_three_rows)
{
    block_info_model model;
    test::attach_model_tester(&model);
    // A flat list of 100 rows: "and" (OP_AND) first and OP_RIM_SELECT last. Rows have no tooltip
    // and can be dragged, and the root has no flags.
    ASSERT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("and"));
    EXPECT_EQ(model.index(0, 0).data(Qt::UserRole).toInt(), int(OP_AND));
    EXPECT_EQ(model.index(99, 0).data(Qt::UserRole).toInt(), int(OP_RIM_SELECT));
    for (int r = 0; r < model.rowCount(); ++r) {
        const int op = model.index(r, 0).data(Qt::UserRole).toInt();
        EXPECT_TRUE(op != int(OP_RETURN) && op != int(OP_NONE) && op != int(OP_END)) << r;
    }
    EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model.flags(model.index(5, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST(block_info_model, a_dragged_row_carries_its_algorithm_and_key)
{
    block_info_model model;
    EXPECT_EQ(model.mimeTypes(), QStringList { QStringLiteral("block_type") });
    // The mime data is built from the first index, the timer row, though two are passed. An empty
    // list gives no data.
    const QModelIndex timer = model.match(model.index(0, 0), Qt::UserRole, int(OP_TIMER), 1, Qt::MatchExactly).value(0);
    ASSERT_TRUE(timer.isValid());
    const std::unique_ptr<QMimeData> data(model.mimeData({ timer, model.index(0, 0) }));
    auto* block_data = qobject_cast<block_mime_data*>(data.get());
    ASSERT_NE(block_data, nullptr);
    EXPECT_EQ(block_data->algorithm(), std::uint32_t(OP_TIMER));
    EXPECT_EQ(block_data->text(), QStringLiteral("timer"));
    EXPECT_EQ(model.mimeData({}), nullptr);
}

TEST(block_info_proxy_model, without_filters_shows_every_row_ordered_by_key)
{
    // The second argument is the formula context. Without filters all 100 rows show, sorted by
    // key, with group 0 and schema mode off.
    block_info_proxy_model proxy(nullptr, false);
    test::attach_model_tester(&proxy);
    const QStringList shown = keys(proxy);
    ASSERT_EQ(shown.size(), 100);
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shown, sorted);
    EXPECT_EQ(proxy.group(), 0u);
    EXPECT_FALSE(proxy.schema_mode());
}

TEST(block_info_proxy_model, group_and_context_filters_combine)
{
    struct filter_case {
        const char* name;
        bool formula;
        bool schema;
        const char* group;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    // With both contexts on, the formula filter decides: add is hidden although schema allows it.
    // The goto group in schema keeps call but hides goto, if_goto and exit.
    const filter_case cases[] = {
        { "formula", true, false, "all", { "sin", "pwr", "if", "call", "and", "valve", "ask_lim" },
            { "goto", "timeout", "add", "return", "end", "none" } },
        { "schema", false, true, "all", { "if", "call", "add", "timer" },
            { "if_goto", "exit", "timeout", "ref", "dyn_call", "value_force", "return" } },
        { "formula wins", true, true, "all", { "sin" }, { "add", "goto" } },
        { "goto group in schema", false, true, "goto", { "call" }, { "goto", "if_goto", "exit", "and" } },
        { "goto group plain", false, false, "goto", { "call", "goto", "if_goto" }, { "and", "timer" } },
        { "math group", false, false, "math", { "add", "sin" }, { "and", "call" } },
    };
    for (const filter_case& c : cases) {
        block_info_proxy_model proxy(nullptr, c.formula);
        test::attach_model_tester(&proxy);
        proxy.set_schema_mode(c.schema);
        proxy.set_group(group_of_key(c.group));
        const QStringList shown = keys(proxy);
        for (const char* key : c.shown)
            EXPECT_TRUE(shown.contains(QString::fromLatin1(key))) << c.name << ": " << key;
        for (const char* key : c.hidden)
            EXPECT_FALSE(shown.contains(QString::fromLatin1(key))) << c.name << ": " << key;
    }
}

TEST(block_info_proxy_model, the_context_can_change_while_the_proxy_is_shown)
{
    block_info_proxy_model proxy(nullptr, false);
    test::attach_model_tester(&proxy);
    proxy.set_schema_mode(true);
    EXPECT_FALSE(keys(proxy).contains(QStringLiteral("goto")));
    const int schema_rows = proxy.rowCount();
    // Schema mode hides 17 of the 100 rows. Turning it off, or setting a group and then group 0,
    // brings all 100 back.
    EXPECT_EQ(schema_rows, 100 - 17);
    proxy.set_schema_mode(false);
    EXPECT_EQ(proxy.rowCount(), 100);
    proxy.set_group(group_of_key("timers"));
    proxy.set_group(0);
    EXPECT_EQ(proxy.rowCount(), 100);
}

TEST(block_predicates, formula_and_schema_membership)
{
    struct membership {
        std::uint32_t type;
        bool formula;
        bool schema;
    };
    const membership cases[] = {
        { OP_SIN, true, true },
        { OP_NODE_STATE, true, true },
        { OP_TBL_SEL, true, true },
        { OP_RETURN, true, true },
        { OP_CALL, true, true },
        { OP_MEMORY, false, true }, // a function of inline formulas only
        { OP_ADD, false, true },
        { OP_GOTO, false, false },
        { OP_TIMEOUT, false, false },
        { OP_FUNC_RES, false, false },
        { OP_REG_MODE_ENABLE, false, false },
        { OP_EXCEPTION_STOP, false, false },
        { OP_LOGIC_ENABLE, false, false },
    };
    for (const membership& m : cases) {
        EXPECT_EQ(block_allowed_in_formula(m.type), m.formula) << m.type;
        EXPECT_EQ(block_allowed_in_schema(m.type), m.schema) << m.type;
    }
    std::set<std::uint32_t> allowed;
    for (const block_info& row : block_type_definition::values())
        if (block_allowed_in_formula(row.value))
            allowed.insert(row.value);
    // The 19 functions, the 15 of several arguments and 23 calls, with their overlaps.
    std::set<std::uint32_t> expected(formula_block_types(false).begin(), formula_block_types(false).end());
    expected.insert(formula_block_types_alt(false).begin(), formula_block_types_alt(false).end());
    for (std::uint32_t t : { OP_ASK_LIM, OP_CHANNEL_STATE, OP_TBL_APPROX, OP_ALARM, OP_IF, OP_DELAY, OP_UP_HYSTER,
             OP_DOWN_HYSTER, OP_REG_GETPAR, OP_SYS_ERROR, OP_RETURN, OP_CALL, OP_BREAK, OP_AND, OP_OR, OP_MEAN_SEL,
             OP_MEDIAN_SEL, OP_PRIO_SEL, OP_MIN, OP_MAX, OP_VALVE, OP_DSC_PACK, OP_TBL_SEL })
        expected.insert(t);
    EXPECT_EQ(allowed, expected);
    // The flag does not change the 19-entry function list, and the second list has 38 entries with
    // the flag set.
    EXPECT_EQ(formula_block_types(true), formula_block_types(false));
    EXPECT_EQ(formula_block_types(true).size(), 19u);
    EXPECT_EQ(formula_block_types_alt(true).size(), 38u);
}

} // namespace
