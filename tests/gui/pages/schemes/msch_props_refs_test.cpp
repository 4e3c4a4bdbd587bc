// The scheme sheet's channel pickers: which references each channel row offers in its tree and
// completion list, which typed names it takes, and which rows may be cleared, by element kind.
#include "msch_props_edit_support.h"

#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/process/regulator_list.h"

#include <QCompleter>
#include <QStringListModel>
#include <QTreeView>

#include <vector>

namespace {

using namespace scheme_test;
using K = msch_element_definition;

// Every text of the model's tree.
void collect_texts(const QAbstractItemModel& m, const QModelIndex& parent, QStringList& out)
{
    // Walks depth first over column 0 only, appending each row's text before its children's texts.
    // A group and everything under it end up in one flat list, whatever the nesting depth.
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        out << i.data().toString();
        collect_texts(m, i, out);
    }
}

// Each test builds its one-element scheme through picker. Cases within one test share the page and
// the configuration, and each case replaces the element the case before bound.
class sheet_refs : public sheet_fixture {
protected:
    void SetUp() override
    {
        sheet_fixture::SetUp();
        // SetUp makes two regulators and two stages, so REG1, REG2, STG1 and STG2 resolve. It also
        // gives the four channels that the tree and completion tests look for a program id built
        // from their reference: AI1.1 gets id_AI1.1.
        root_->regs.resize(2);
        root_->stages.resize(2);
        for (const char* name : { "AI1.1", "DI1.1", "DO2.5", "AO1.2" })
            root_->prog.set_prog_id(cnumber::parse(name), std::string("id_") + name);
    }

    std::string name_of(const char* reference) const
    {
        // Resolves the reference against this configuration and returns the object's display name.
        // The trees and completion lists are compared against that text, not against the reference
        // string.
        return cnumber::parse(reference).resolve(root_.get())->display_name();
    }

    // The picker of the row on the element of the kind, shown on the panel.
    TreeBox* picker(std::uint32_t kind, QtProperty* row, std::uint32_t panel_code = device_code::panel_1601)
    {
        // The panel's module record of the case alone at its bus address.
        for (std::size_t i = root_->modules.size(); i-- > 0;)
            if (root_->modules.at(i).address == 41)
                root_->modules.erase(i);
        // Each call makes the panel again at version 80 with the requested device code, so every
        // case gets the panel its row expects. The loop above counts down, so erasing record i
        // never skips the record that slides into its place.
        make_panel(panel_code, 80);
        // Emptying the scheme keeps the new element at index 0, which is the one bound below.
        scheme().resize(0);
        add(scheme(), kind, 100, 100, 40, 40);
        show(scheme());
        // Passing the row forces it into the shown set, because a binding may leave a picker row
        // hidden for this kind or version.
        bind(scheme().at(0), { row });
        // Whether the row may be edited now is another matter; its picker is the same.
        row->setEnabled(true);
        // Returns null, with a recorded failure, when no row opens an editor or the editor is not
        // a tree box. The tests assert on that before using the picker.
        return editor<TreeBox>(row);
    }

    static QStringList tree_of(const TreeBox& box)
    {
        QStringList texts;
        // A picker without a model yields an empty list, so every name a case expects is then
        // reported missing.
        if (box.tree()->model() != nullptr)
            collect_texts(*box.tree()->model(), QModelIndex(), texts);
        return texts;
    }
    static QStringList completions_of(const TreeBox& box)
    {
        const QCompleter* c = box.line()->completer();
        // Only a completer backed by a string list model is read. Any other model, or no completer
        // at all, reads as an empty list.
        const auto* list = c ? qobject_cast<const QStringListModel*>(c->model()) : nullptr;
        return list ? list->stringList() : QStringList();
    }
};

TEST_F(sheet_refs, a_reference_names_its_kind_by_the_pickers_filter_bit)
{
    const struct {
        const char* reference;
        std::uint32_t bit;
    } cases[] = {
        { "DI1.1", 0x4 }, { "AI1.1", 0x1 }, { "DO1.1", 0x100000 }, { "AO1.1", 0x2 }, { "REG1", 0x10 },
        { "STG1", 0 }, { "TBL1", 0 }, { "", 0 },
    };
    // Stage and table references map to zero here. Each of the four channel kinds and the
    // regulator map to a bit of their own.
    for (const auto& c : cases)
        EXPECT_EQ(msch_props_editor::reference_kind_bit(cnumber::parse(c.reference)), c.bit) << c.reference;
}

TEST_F(sheet_refs, each_row_takes_the_names_its_kind_can_use_and_refuses_the_others)
{
    msch_props_editor* s = page_->props();
    // The taken names include lower-case ao3.2 and REG7, a regulator SetUp never made. Validation
    // is therefore expected to accept a lower-case spelling and to judge a typed name by its kind
    // rather than by whether the object exists.
    const struct {
        const char* what;
        std::uint32_t kind;
        QtProperty* row;
        std::vector<const char*> taken;
        std::vector<const char*> refused;
        bool clearable;
    } cases[] = {
        { "value channel", K::value, s->channel_prop, { "AI1.1", "ao3.2", "DI1.1", "DO2.5", "REG7" }, { "STG1", "TBL1" }, false },
        { "value edit channel", K::value, s->edit_channel_prop, { "DO2.5" }, { "AI1.1", "DI1.1", "REG1" }, true },
        { "value hidden by", K::value, s->hide_elems_prop, { "DO1.1" }, { "AO1.1" }, true },
        { "icon", K::icon, s->channel_prop, { "AI1.1", "REG2" }, { "STG1" }, false },
        { "banner", K::banner, s->channel_prop, { "AI1.1", "DO1.1" }, { "REG1" }, false },
        { "bar", K::bar, s->channel_prop, { "AI1.1", "AO1.1", "REG1" }, { "DI1.1", "DO1.1" }, false },
        { "gauge", K::gauge, s->channel_prop, { "AI3.1", "AO1.2" }, { "DI1.1", "REG1" }, false },
        { "stream", K::stream, s->channel_prop, { "DI1.1", "DO1.1" }, { "AI1.1" }, false },
        { "trend pen", K::trend, s->trend_channel_props[0], { "AI1.1", "AO1.1", "DI1.1", "DO1.1" }, { "REG1" }, true },
        { "control", K::control, s->channel_prop, { "REG1", "AI1.1" }, { "DI1.1" }, false },
        { "button channel", K::button, s->channel_prop, { "DO1.1", "DI1.1" }, { "AI1.1", "AO1.1" }, false },
        { "button ref channel", K::button, s->ref_channel_prop, { "AO1.1" }, { "DO1.1", "DI1.1", "AI1.1" }, false },
        { "button edit channel", K::button, s->edit_channel_prop, { "DO1.1" }, { "DI1.1" }, true },
        { "column bar", K::cbar, s->channel_prop, { "AI1.1", "AO1.1" }, { "DO1.1" }, false },
        { "param", K::param, s->channel_prop, { "DI1.1", "AO1.1" }, { "REG1" }, false },
        { "value tile", K::cvalue, s->channel_prop, { "DO1.1", "AI1.1" }, { "REG1" }, false },
        { "radio", K::radio, s->channel_prop, { "AO1.1" }, { "DI1.1" }, false },
        { "clock hidden by", K::time, s->hide_elems_prop, { "DO1.1" }, { "AI1.1" }, true },
        { "picture", K::image, s->channel_prop, { "DI1.1" }, { "REG1" }, false },
        { "cyclogram", K::cyclo, s->channel_prop, { "STG5" }, { "AI1.1", "REG1" }, false },
    };
    // Each case rebuilds the element through picker and opens a fresh editor, so each case is
    // checked on an element of its own kind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TreeBox* box = picker(c.kind, c.row);
        ASSERT_NE(box, nullptr);
        for (const char* name : c.taken)
            EXPECT_TRUE(box->validate(QString::fromLatin1(name))) << name;
        for (const char* name : c.refused)
            EXPECT_FALSE(box->validate(QString::fromLatin1(name))) << name;
        // allow_empty tells whether the picker lets the row be emptied. In this table only the
        // edit channel rows, the hide-by rows and the trend pen are expected to be clearable.
        EXPECT_EQ(box->allow_empty(), c.clearable);
    }
}

TEST_F(sheet_refs, each_tree_offers_the_kinds_of_its_mask)
{
    msch_props_editor* s = page_->props();
    const std::string ai = name_of("AI1.1");
    const std::string ao = name_of("AO1.2");
    const std::string di = name_of("DI1.1");
    const std::string dout = name_of("DO2.5");
    // The expected texts are display names, not references. The regulator and stage names come
    // from the first object of each list that SetUp sized.
    const std::string reg = root_->regs.at(0).display_name();
    const std::string stg = root_->stages.at(0).display_name();
    const struct {
        const char* what;
        std::uint32_t kind;
        QtProperty* row;
        std::uint32_t panel_code;
        std::vector<std::string> offered;
        std::vector<std::string> left_out;
    } cases[] = {
        { "value", K::value, s->channel_prop, device_code::panel_1601, { ai, ao, di, dout, reg }, { stg } },
        { "value edit channel", K::value, s->edit_channel_prop, device_code::panel_1601, { dout }, { ai, di, reg } },
        { "gauge", K::gauge, s->channel_prop, device_code::panel_1601, { ai, ao }, { di, dout, reg } },
        { "control", K::control, s->channel_prop, device_code::panel_1601, { reg }, { ai, di } },
        { "cyclogram", K::cyclo, s->channel_prop, device_code::panel_1601, { stg }, { ai, reg } },
        { "icon", K::icon, s->channel_prop, device_code::panel_1553, { ai, dout, reg }, { stg } },
        { "icon on a 1585", K::icon, s->channel_prop, device_code::panel_1585, { ai, dout }, { reg } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel code changes what an icon offers: on the 1553 its tree holds the regulator, on
        // the 1585 it does not, and the analog input and discrete output stay in both.
        TreeBox* box = picker(c.kind, c.row, c.panel_code);
        ASSERT_NE(box, nullptr);
        // The whole tree is flattened, so a name counts as offered at any depth.
        const QStringList texts = tree_of(*box);
        for (const std::string& t : c.offered)
            EXPECT_TRUE(texts.contains(QString::fromStdString(t))) << t;
        for (const std::string& t : c.left_out)
            EXPECT_FALSE(texts.contains(QString::fromStdString(t))) << t;
    }
}

TEST_F(sheet_refs, the_edit_channel_tree_starts_at_the_discrete_output_groups)
{
    TreeBox* box = picker(K::value, page_->props()->edit_channel_prop);
    ASSERT_NE(box, nullptr);
    // The picker's tree shows a proxy over a unit model. The source's root is the discrete outputs
    // group itself, so the tree starts there and not at the channel root.
    auto* proxy = qobject_cast<proxy_model*>(box->tree()->model());
    ASSERT_NE(proxy, nullptr);
    auto* source = qobject_cast<unit_model*>(proxy->sourceModel());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->root(), &root_->chans.discrete_outputs());
    // plain_outputs is the kind filter the proxy applies on top of that root.
    EXPECT_EQ(proxy->kind_mask(), proxy_model::plain_outputs);
    // A typed name that is right but no discrete output is refused; one that is a
    // discrete output is taken and stored.
    EXPECT_FALSE(box->validate(QStringLiteral("AI1.1")));
    // select with the user role writes through the sheet to the bound element. That is why the
    // element's edit_chan can be read straight afterwards.
    box->select(QStringLiteral("DO2.5"), Qt::UserRole);
    EXPECT_EQ(scheme().at(0).edit_chan, cnumber::parse("DO2.5"));
}

TEST_F(sheet_refs, the_completion_list_holds_the_named_channels_of_the_mask)
{
    // A gauge's list holds the analog input and output names and none of the discrete ones; the
    // stream below reverses that.
    TreeBox* box = picker(K::gauge, page_->props()->channel_prop);
    ASSERT_NE(box, nullptr);
    const QStringList completions = completions_of(*box);
    EXPECT_TRUE(completions.contains(QString::fromStdString(name_of("AI1.1"))));
    EXPECT_TRUE(completions.contains(QString::fromStdString(name_of("AO1.2"))));
    EXPECT_FALSE(completions.contains(QString::fromStdString(name_of("DI1.1"))));
    EXPECT_FALSE(completions.contains(QString::fromStdString(name_of("DO2.5"))));

    // Calling picker again replaces the element and its editor, so the list read next belongs to
    // the stream.
    box = picker(K::stream, page_->props()->channel_prop);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(completions_of(*box).contains(QString::fromStdString(name_of("DI1.1"))));
    EXPECT_FALSE(completions_of(*box).contains(QString::fromStdString(name_of("AI1.1"))));
}

TEST_F(sheet_refs, only_the_clearable_rows_show_a_clear_button_and_it_empties_the_reference)
{
    make_panel(device_code::panel_1601, 80);
    msch_element& t = add(scheme(), K::trend, 100, 100, 200, 100);
    // The pen holds a flat channel index while the element's own channel holds a parsed reference,
    // so each is set from the same name in its own form.
    t.trend.chans[0].chan = static_cast<std::uint32_t>(cnumber::parse("AI1.1").flat_index());
    t.channel = cnumber::parse("AI1.1");
    show(scheme());
    // Both the trend group and the channel row are forced into view, so each picker can be opened.
    bind(scheme().at(0), { page_->props()->trends_prop, page_->props()->channel_prop });

    auto* pen = editor<TreeBox>(page_->props()->trend_channel_props[0]);
    ASSERT_NE(pen, nullptr);
    EXPECT_FALSE(pen->clear_button()->isHidden());
    pen->clear_button()->click();
    // Clicking clear stores all bits set in the pen's channel, the value this test expects of an
    // emptied pen.
    EXPECT_EQ(scheme().at(0).trend.chans[0].chan, 0xFFFFFFFFu);

    auto* channel = editor<TreeBox>(page_->props()->channel_prop);
    ASSERT_NE(channel, nullptr);
    // The main channel row is not clearable, so its picker hides the clear button.
    EXPECT_TRUE(channel->clear_button()->isHidden());
}

TEST_F(sheet_refs, a_pickers_trees_go_with_it_and_no_element_means_no_filter)
{
    TreeBox* box = picker(K::gauge, page_->props()->channel_prop);
    ASSERT_NE(box, nullptr);
    // A guarded pointer turns null when the model is destroyed; the deletion check below relies on
    // that.
    QPointer<QAbstractItemModel> tree = box->tree()->model();
    ASSERT_FALSE(tree.isNull());
    // Neither the unit model nor the proxy hangs directly off the browser, so neither can outlive
    // the editor by being parented there.
    EXPECT_TRUE(browser()->findChildren<unit_model*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_TRUE(browser()->findChildren<proxy_model*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    delete box;
    // Deleting the picker took its model with it.
    EXPECT_TRUE(tree.isNull());

    // With the element cleared by hand, the filter queries fall back to no mask and an empty
    // pattern.
    page_->props()->element = nullptr;
    EXPECT_EQ(page_->props()->reference_mask(page_->props()->channel_prop), 0u);
    EXPECT_EQ(page_->props()->signal_pattern(page_->props()->channel_prop), QString());
}

} // namespace
