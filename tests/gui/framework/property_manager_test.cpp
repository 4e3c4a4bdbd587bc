/*
 * Tests a property manager that adds four property types (channel references, file paths, library
 * image paths and colours) to the variant property manager, and the factory that makes editors for
 * them. signal_log connects to the manager's valueChanged and propertyChanged signals when it is
 * built, and take() drains what it recorded, so each check sees only the signals since the
 * previous take. property_manager_test checks values, signals and display text without widgets.
 * property_editor_test builds editors through property_manager_factory inside a host window;
 * reference_manager supplies the model, pattern and empty rule for reference editors, and scripted
 * prompts answer the file, image and colour dialogs.
 */
#include "gui/framework/color_combo.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/property_manager.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include "common/text_encoding.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QImage>
#include <QLineEdit>
#include <QMetaType>
#include <QRegExp>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <climits>
#include <string>
#include <vector>

namespace {

// Records the manager's two change signals in the order they come.
struct signal_log {
    // Each lambda captures this, so a log must stay at one address while its manager can emit;
    // both fixtures declare it directly after the manager it takes.
    explicit signal_log(QtVariantPropertyManager& m)
    {
        QObject::connect(&m, &QtVariantPropertyManager::valueChanged, [this](QtProperty* p, const QVariant& v) {
            // The value is written with QVariant::toString, so a value with empty text leaves a
            // trailing space, as in the expected "valueChanged Channel ".
            entries.push_back("valueChanged " + p->propertyName().toStdString() + " " + v.toString().toStdString());
        });
        QObject::connect(&m, &QtVariantPropertyManager::propertyChanged,
            [this](QtProperty* p) { entries.push_back("propertyChanged " + p->propertyName().toStdString()); });
    }
    // Swapping with an empty vector hands back every recorded line and leaves entries empty; two
    // signals give two lines, and a second take with nothing emitted in between gives none.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(entries);
        return out;
    }
    std::vector<std::string> entries;
};

using strings = std::vector<std::string>;

// Samples only the centre pixel of the pixmap drawn at the given size, (50, 50) for a 100 x 100
// swatch, which is enough for one-colour icons.
QColor pixel_of(const QIcon& icon, const QSize& size)
{
    return QColor(icon.pixmap(size).toImage().pixel(size.width() / 2, size.height() / 2));
}

class property_manager_test : public ::testing::Test {
protected:
    property_manager m;
    // Must follow m, because its initialiser connects to m.
    signal_log log { m };
};

TEST_F(property_manager_test, the_four_types_are_registered_under_their_names)
{
    // The four custom ids are looked up by name in Qt's meta-type registry, next to the kit's own
    // enum, group and icon-map types.
    EXPECT_STREQ(QMetaType::typeName(property_manager::cnumber_type_id()), "cnumber_property_type");
    EXPECT_STREQ(QMetaType::typeName(property_manager::filepath_type_id()), "filepath_property_type");
    EXPECT_STREQ(QMetaType::typeName(property_manager::imagepath_type_id()), "imagepath_property_type");
    EXPECT_STREQ(QMetaType::typeName(property_manager::color_type_id()), "color_property_type");
    EXPECT_STREQ(QMetaType::typeName(QtVariantPropertyManager::enumTypeId()), "QtEnumPropertyType");
    EXPECT_STREQ(QMetaType::typeName(QtVariantPropertyManager::groupTypeId()), "QtGroupPropertyType");
    EXPECT_STREQ(QMetaType::typeName(QtVariantPropertyManager::iconMapTypeId()), "QtIconMap");
    // Asking twice returns the same id, so the colour type is registered once.
    EXPECT_EQ(property_manager::color_type_id(), property_manager::color_type_id()); // kept, not registered again
    for (int type : { property_manager::cnumber_type_id(), property_manager::filepath_type_id(),
             property_manager::imagepath_type_id(), property_manager::color_type_id(), int(QVariant::Bool) })
        EXPECT_TRUE(m.isPropertyTypeSupported(type)) << type;
    // Double is not among the supported types, and addProperty refuses it by returning null.
    EXPECT_FALSE(m.isPropertyTypeSupported(QVariant::Double));
    EXPECT_EQ(m.addProperty(QVariant::Double, QStringLiteral("x")), nullptr);
}

TEST_F(property_manager_test, a_new_colour_is_black_with_a_100_pixel_swatch)
{
    QtVariantProperty* c = m.addProperty(property_manager::color_type_id(), QStringLiteral("Color"));
    EXPECT_EQ(c->propertyType(), property_manager::color_type_id());
    EXPECT_EQ(m.color_value(c), 0);
    EXPECT_EQ(c->valueText(), QStringLiteral("000000"));
    const QIcon icon = c->valueIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(100, 100)));
    EXPECT_EQ(pixel_of(icon, QSize(100, 100)), QColor(0, 0, 0));

    // The test expects 31 to read as ff0000. The signal text carries a leading '#' while valueText
    // has none, and setting the same colour again emits nothing.
    m.set_color_value(c, 31);
    EXPECT_EQ(c->valueText(), QStringLiteral("ff0000"));
    EXPECT_EQ(pixel_of(c->valueIcon(), QSize(100, 100)), QColor(255, 0, 0));
    EXPECT_EQ(log.take(), (strings { "valueChanged Color #ff0000", "propertyChanged Color" }));
    m.set_color_value(c, 31);
    EXPECT_TRUE(log.take().empty());
}

TEST_F(property_manager_test, references_announce_changes_only_and_paths_every_setting)
{
    // Reference properties emit only when the value differs, while file and image paths emit on
    // every set, even with an unchanged value.
    QtVariantProperty* r = m.addProperty(property_manager::cnumber_type_id(), QStringLiteral("Channel"));
    QtVariantProperty* f = m.addProperty(property_manager::filepath_type_id(), QStringLiteral("File"));
    QtVariantProperty* i = m.addProperty(property_manager::imagepath_type_id(), QStringLiteral("Image"));
    EXPECT_EQ(m.signal_value(r), cnumber());
    EXPECT_EQ(m.filepath_value(f), QString());
    EXPECT_EQ(m.imagepath_value(i), QString());

    m.set_signal_value(r, cnumber(40, 0));
    EXPECT_EQ(log.take(), (strings { "valueChanged Channel AI1.1", "propertyChanged Channel" }));
    m.set_signal_value(r, cnumber(40, 0));
    EXPECT_TRUE(log.take().empty());
    m.set_signal_value(r, cnumber());
    EXPECT_EQ(log.take(), (strings { "valueChanged Channel ", "propertyChanged Channel" }));

    // The second pass repeats the same values and still expects both signals for each path.
    for (int n = 0; n < 2; ++n) {
        m.set_filepath_value(f, QStringLiteral("/a.png"));
        EXPECT_EQ(log.take(), (strings { "valueChanged File /a.png", "propertyChanged File" }));
        m.set_imagepath_value(i, QStringLiteral("pump"));
        EXPECT_EQ(log.take(), (strings { "valueChanged Image pump", "propertyChanged Image" }));
    }
    EXPECT_EQ(f->valueText(), QStringLiteral("/a.png"));
    EXPECT_EQ(i->valueText(), QStringLiteral("pump"));
}

TEST_F(property_manager_test, properties_of_another_type_or_manager_read_empty_and_take_nothing)
{
    // Two wrong targets: a kit string property of this manager, and a colour property owned by
    // another manager.
    QtVariantProperty* text = m.addProperty(QVariant::String, QStringLiteral("Text"));
    property_manager other;
    QtVariantProperty* foreign = other.addProperty(property_manager::color_type_id(), QStringLiteral("Foreign"));
    for (QtProperty* p : { static_cast<QtProperty*>(text), static_cast<QtProperty*>(foreign) }) {
        // Every setter ignores both properties and every getter returns its default, so nothing is
        // logged.
        m.set_signal_value(p, cnumber(40, 1));
        m.set_color_value(p, 5);
        m.set_filepath_value(p, QStringLiteral("x"));
        m.set_imagepath_value(p, QStringLiteral("y"));
        EXPECT_EQ(m.signal_value(p), cnumber());
        EXPECT_EQ(m.color_value(p), 0);
        EXPECT_EQ(m.filepath_value(p), QString());
        EXPECT_EQ(m.imagepath_value(p), QString());
    }
    EXPECT_TRUE(log.take().empty());
    // The other manager is left untouched, so its own colour still reads 0.
    EXPECT_EQ(other.color_value(foreign), 0);
}

TEST_F(property_manager_test, a_reference_shows_its_object_name_or_its_text)
{
    zelta7 root;
    // One regulator and one stage give the references (160, 0) and (163, 0) an object to name;
    // (160, 4) and (163, 1) point past them and keep their plain text with or without a root.
    root.regs.push_back(regulator());
    root.stages.push_back(stage());
    QtVariantProperty* r = m.addProperty(property_manager::cnumber_type_id(), QStringLiteral("Channel"));
    const auto& ai = root.chans.find_channel(cnumber(40, 0));
    ASSERT_NE(ai, nullptr);

    struct row {
        cnumber ref;
        std::string with_root;
        std::string without_root;
    };
    // Each row gives the expected text with the root set and without it. A whole group, the
    // default reference and (7, 999) show empty text either way.
    const row rows[] = {
        { cnumber(40, 0), ai->display_name(), "AI1.1" },
        { cnumber(160, 0), root.regs.at(0).display_name(), cnumber(160, 0).to_display_text() },
        { cnumber(160, 4), cnumber(160, 4).to_display_text(), cnumber(160, 4).to_display_text() },
        { cnumber(163, 0), root.stages.at(0).display_name(), "STG1" },
        { cnumber(163, 1), "STG2", "STG2" },
        { cnumber::from_group(41), "", "" }, // a whole group is no valid reference
        { cnumber(), "", "" },
        { cnumber(7, 999), "", "" },
    };
    for (const row& x : rows) {
        // The value is set before the root is switched, so the text must follow set_root without
        // another set_signal_value.
        m.set_signal_value(r, x.ref);
        m.set_root(nullptr);
        EXPECT_EQ(r->valueText().toStdString(), x.without_root) << x.ref.to_text();
        m.set_root(&root);
        EXPECT_EQ(r->valueText().toStdString(), x.with_root) << x.ref.to_text();
    }
}

TEST_F(property_manager_test, kit_values_stay_inside_their_attributes)
{
    // An int is clamped into [minimum, maximum]: 5 becomes 0 and -20000 becomes -10000.
    QtVariantProperty* n = m.addProperty(QVariant::Int, QStringLiteral("Z order"));
    n->setAttribute(QStringLiteral("minimum"), -10000);
    n->setAttribute(QStringLiteral("maximum"), 0);
    n->setValue(5);
    EXPECT_EQ(n->value().toInt(), 0);
    n->setValue(-20000);
    EXPECT_EQ(n->value().toInt(), -10000);
    n->setAttribute(QStringLiteral("minimum"), -5);
    EXPECT_EQ(n->value().toInt(), -5); // a new range takes the value along

    QtVariantProperty* s = m.addProperty(QVariant::String, QStringLiteral("Name"));
    s->setValue(QStringLiteral("any text"));
    EXPECT_EQ(s->value().toString(), QStringLiteral("any text"));
    // The pattern needs a leading letter and at most 18 characters, so "1Block" is refused and
    // "Block_1" stays.
    s->setAttribute(QStringLiteral("regExp"), QRegExp(QStringLiteral("^[A-Za-z]{1}[A-Za-z0-9_]{0,17}$")));
    s->setValue(QStringLiteral("Block_1"));
    s->setValue(QStringLiteral("1Block"));
    EXPECT_EQ(s->value().toString(), QStringLiteral("Block_1"));

    QtVariantProperty* b = m.addProperty(QVariant::Bool, QStringLiteral("Public"));
    EXPECT_FALSE(b->value().toBool());
    b->setValue(true);
    EXPECT_TRUE(b->value().toBool());
    // Clears the log so that only the repeated set is observed; an unchanged bool emits nothing.
    log.take();
    b->setValue(true);
    EXPECT_TRUE(log.take().empty());
}

TEST_F(property_manager_test, a_rectangle_and_its_four_parts_follow_each_other)
{
    // A rect gets four int sub-properties named X, Y, Width and Height, which stay in step with
    // the parent value in both directions.
    QtVariantProperty* g = m.addProperty(QVariant::Rect, QStringLiteral("Geometry"));
    const QList<QtProperty*> parts = g->subProperties();
    ASSERT_EQ(parts.size(), 4);
    QStringList names;
    for (QtProperty* p : parts)
        names << p->propertyName();
    EXPECT_EQ(names, (QStringList { "X", "Y", "Width", "Height" }));

    g->setValue(QRect(1, 2, 30, 40));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.value(parts[i]).toInt(), (std::vector<int> { 1, 2, 30, 40 })[i]);
    m.setValue(parts[2], 50);
    EXPECT_EQ(g->value().toRect(), QRect(1, 2, 50, 40));
    // Raising Height's minimum to 45 pulls the height up from 40 to 45 in the parent rect.
    m.setAttribute(parts[3], QStringLiteral("minimum"), 45); // the sheet's minimum height
    EXPECT_EQ(g->value().toRect(), QRect(1, 2, 50, 45));
    // Width cannot go below 0, so -3 is stored as 0.
    m.setValue(parts[2], -3);
    EXPECT_EQ(g->value().toRect().width(), 0);
}

TEST_F(property_manager_test, an_enumeration_keeps_its_entry_inside_its_names)
{
    // With no names an enum holds -1 and refuses any value.
    QtVariantProperty* e = m.addProperty(QtVariantPropertyManager::enumTypeId(), QStringLiteral("Type"));
    EXPECT_EQ(e->value().toInt(), -1);
    e->setValue(0);
    EXPECT_EQ(e->value().toInt(), -1);

    log.take();
    // Giving names moves the value to 0 and emits both signals.
    e->setAttribute(QStringLiteral("enumNames"), QStringList { "one", "two", "three" });
    EXPECT_EQ(e->value().toInt(), 0);
    EXPECT_EQ(log.take(), (strings { "valueChanged Type 0", "propertyChanged Type" }));
    e->setValue(2);
    e->setAttribute(QStringLiteral("enumNames"), QStringList { "one", "two", "three" });
    EXPECT_EQ(e->value().toInt(), 2); // the same names keep the entry
    // 3 is one past the last index, and -1 and 100 are outside too, so each is ignored and entry 2
    // stays.
    for (int ignored : { 3, -1, 100 }) {
        e->setValue(ignored);
        EXPECT_EQ(e->value().toInt(), 2) << ignored;
    }
    EXPECT_EQ(e->valueText(), QStringLiteral("three"));

    QPixmap red(8, 8);
    red.fill(Qt::red);
    // Icons are keyed by entry index; entry 1 has none, so its icon is null.
    e->setAttribute(QStringLiteral("enumIcons"), QVariant::fromValue(QtIconMap { { 2, QIcon(red) } }));
    EXPECT_EQ(pixel_of(e->valueIcon(), QSize(8, 8)), QColor(Qt::red));
    e->setValue(1);
    EXPECT_TRUE(e->valueIcon().isNull());

    // An empty name list sends the value back to -1 with empty text.
    e->setAttribute(QStringLiteral("enumNames"), QStringList());
    EXPECT_EQ(e->value().toInt(), -1);
    EXPECT_EQ(e->valueText(), QString());
}

TEST_F(property_manager_test, sub_properties_keep_their_place_and_may_have_several_parents)
{
    // Groups carry no value and only hold sub-properties.
    QtVariantProperty* grid = m.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("Grid"));
    QtVariantProperty* other = m.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("Other"));
    QtVariantProperty* a = m.addProperty(QVariant::Bool, QStringLiteral("a"));
    QtVariantProperty* b = m.addProperty(QVariant::Int, QStringLiteral("b"));
    grid->addSubProperty(a);
    grid->addSubProperty(b);
    // A repeated attach keeps the single original position, while a property may still have two
    // distinct parents.
    grid->addSubProperty(a); // attaching again changes nothing
    other->addSubProperty(a);
    EXPECT_EQ(grid->subProperties(), (QList<QtProperty*> { a, b }));
    EXPECT_EQ(a->parentProperties(), (QList<QtProperty*> { grid, other }));
    EXPECT_FALSE(grid->hasValue());
    // grid already contains a, so adding grid under a would form a cycle and is refused.
    a->addSubProperty(grid); // no property becomes its own descendant
    EXPECT_TRUE(a->subProperties().isEmpty());

    // Deleting a property detaches it from every parent and removes it from the manager's list.
    delete a;
    EXPECT_EQ(grid->subProperties(), (QList<QtProperty*> { b }));
    EXPECT_TRUE(other->subProperties().isEmpty());
    EXPECT_FALSE(m.properties().contains(a));
}

// ---- editors ------------------------------------------------------------------------------

// A manager whose reference properties offer the analog inputs and accept only their names.
class reference_manager : public property_manager {
public:
    explicit reference_manager(zelta7* root) : root_(root) {}
    // Each call builds a new proxy that keeps only analog inputs over a unit model of root_; the
    // unit model is parented to the proxy, so it goes with it.
    QAbstractItemModel* signal_model(QtProperty*) override
    {
        auto* proxy = new proxy_model(nullptr, proxy_model::analog_inputs);
        proxy->setSourceModel(new unit_model(proxy, root_, false));
        return proxy;
    }
    // Only a property named "Clearable" may be left empty; every other reference must name a
    // channel.
    bool signal_allows_empty(QtProperty* p) override { return p->propertyName() == QLatin1String("Clearable"); }
    // An editor accepts only text shaped like AI<number>.<number>.
    QString signal_pattern(QtProperty*) override { return QStringLiteral("AI\\d+\\.\\d+"); }

private:
    zelta7* root_;
};

class property_editor_test : public ::testing::Test {
protected:
    property_editor_test()
    {
        // Gives analog input (40, 0) the name Temp1 before any editor lists the channels.
        root.prog.set_prog_id(cnumber(40, 0), "Temp1");
        window.resize(400, 300);
        window.setCentralWidget(host = new QWidget);
    }
    // The idle flags are static and shared by every test; restoring them to true keeps a flag
    // lowered here from blocking autosave in the next test.
    ~property_editor_test() override
    {
        QwwColorComboBox::idle = true;
        filepath::idle = true;
        imagepath::idle = true;
        TreeBox::idle = true;
    }

    template <class W>
    W* editor_for(QtProperty* p)
    {
        // The factory parents the editor to host. A wrong type fails the expectation and returns
        // null, which callers catch with ASSERT_TRUE.
        QWidget* w = factory.createEditor(&m, p, host);
        EXPECT_NE(qobject_cast<W*>(w), nullptr) << p->propertyName().toStdString();
        return qobject_cast<W*>(w);
    }

    zelta7 root;
    test::host_window window;
    QWidget* host;
    // Built after root, whose address it keeps; log follows m for the same reason.
    reference_manager m { &root };
    signal_log log { m };
    property_manager_factory factory;
};

TEST_F(property_editor_test, a_reference_editor_offers_the_model_and_writes_the_parsed_text_back)
{
    QtVariantProperty* r = m.addProperty(property_manager::cnumber_type_id(), QStringLiteral("Channel"));
    // The editor reads allow_empty and pattern from the reference_manager overrides, and opening
    // it emits nothing.
    auto* box = editor_for<TreeBox>(r);
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->allow_empty());
    EXPECT_EQ(box->pattern(), QStringLiteral("AI\\d+\\.\\d+"));
    EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
    ASSERT_NE(box->tree()->model(), nullptr);
    ASSERT_NE(box->line()->completer(), nullptr);
    EXPECT_FALSE(box->line()->completer()->model()->rowCount() == 0);
    // The default reference names no channel, so the line starts empty.
    EXPECT_TRUE(box->line()->text().isEmpty()); // the invalid reference starts with its empty text
    EXPECT_TRUE(log.take().empty());

    // Selecting by text parses it into a reference; the test expects AI2.3 to become (41, 2) and
    // to emit both signals.
    box->select(QStringLiteral("AI2.3"), Qt::UserRole);
    EXPECT_EQ(m.signal_value(r), cnumber(41, 2));
    EXPECT_EQ(log.take(), (strings { "valueChanged Channel AI2.3", "propertyChanged Channel" }));

    // A second editor starts with the reference selected in its tree.
    auto* again = editor_for<TreeBox>(r);
    ASSERT_TRUE(again);
    EXPECT_EQ(treebox_get_signal(*again), cnumber(41, 2));
    // Changing the value elsewhere shows in the open editor, without writing back.
    m.set_signal_value(r, cnumber(40, 0));
    log.take();
    EXPECT_EQ(treebox_get_signal(*again), cnumber(40, 0));
    EXPECT_TRUE(log.take().empty());

    QtVariantProperty* c = m.addProperty(property_manager::cnumber_type_id(), QStringLiteral("Clearable"));
    auto* clearable = editor_for<TreeBox>(c);
    ASSERT_TRUE(clearable);
    EXPECT_TRUE(clearable->allow_empty());
}

TEST_F(property_editor_test, a_reference_number_beyond_32_bits_clears_the_reference)
{
    QtVariantProperty* r = m.addProperty(property_manager::cnumber_type_id(), QStringLiteral("Channel"));
    m.set_signal_value(r, cnumber(40, 0));
    auto* box = editor_for<TreeBox>(r);
    ASSERT_TRUE(box);
    // Clearing the pattern lets the overlong text reach parsing, where a number beyond 32 bits
    // clears the reference instead of wrapping.
    box->set_pattern(QString());
    box->select(QStringLiteral("AI99999999999.1"), Qt::UserRole);
    EXPECT_EQ(m.signal_value(r), cnumber());
}

TEST_F(property_editor_test, a_file_path_editor_asks_for_a_picture_and_keeps_its_value_when_cancelled)
{
    test::scripted_prompt prompt;
    // The clear button shows while the path is non-empty, and the line is read-only, so only
    // browsing or clearing changes the value.
    QtVariantProperty* f = m.addProperty(property_manager::filepath_type_id(), QStringLiteral("Background filename"));
    m.set_filepath_value(f, QStringLiteral("/old.png"));
    auto* editor = editor_for<filepath>(f);
    ASSERT_TRUE(editor);
    log.take();
    EXPECT_EQ(editor->value(), QStringLiteral("/old.png"));
    EXPECT_TRUE(editor->line()->isReadOnly());
    EXPECT_FALSE(editor->clear_button()->isHidden());
    EXPECT_EQ(editor->browse_button()->text(), QStringLiteral("..."));

    // filepath::idle is false only while the prompt is open and is true again once it returns.
    bool idle_while_open = true;
    prompt.while_open = [&] { idle_while_open = filepath::idle; };
    // An empty answer means cancelled: the old path stays and no signal is sent.
    prompt.answer_file(QString());
    editor->button_clicked();
    EXPECT_FALSE(idle_while_open);
    EXPECT_TRUE(filepath::idle);
    EXPECT_EQ(m.filepath_value(f), QStringLiteral("/old.png"));
    EXPECT_TRUE(log.take().empty());

    prompt.answer_file(QStringLiteral("/new.jpg"));
    editor->button_clicked();
    EXPECT_EQ(m.filepath_value(f), QStringLiteral("/new.jpg"));
    EXPECT_EQ(log.take(), (strings { "valueChanged Background filename /new.jpg", "propertyChanged Background filename" }));
    // Both opens used the same "Open Image" file prompt.
    EXPECT_EQ(prompt.asked(), (strings { "open_file_name: Open Image", "open_file_name: Open Image" }));

    // Clearing empties the path, hides the button and emits the empty value.
    QTest::mouseClick(editor->clear_button(), Qt::LeftButton);
    EXPECT_EQ(m.filepath_value(f), QString());
    EXPECT_TRUE(editor->clear_button()->isHidden());
    EXPECT_EQ(log.take(), (strings { "valueChanged Background filename ", "propertyChanged Background filename" }));
}

TEST_F(property_editor_test, an_image_editor_chooses_from_the_panel_library)
{
    test::scripted_prompt prompt;
    panel library;
    // The image editor browses the library of the panel set here, and starts with the clear button
    // hidden because the path is empty.
    m.set_panel(&library);
    QtVariantProperty* i = m.addProperty(property_manager::imagepath_type_id(), QStringLiteral("Image"));
    auto* editor = editor_for<imagepath>(i);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->library_panel(), &library);
    EXPECT_TRUE(editor->clear_button()->isHidden());

    bool allowed_while_open = true;
    // Autosave is refused while the library prompt is open, and allowed again after it closes.
    prompt.while_open = [&] { allowed_while_open = factory.is_autosave_allowed(); };
    prompt.answer_image(QString());
    editor->button_clicked();
    EXPECT_FALSE(allowed_while_open);
    EXPECT_TRUE(factory.is_autosave_allowed());
    EXPECT_EQ(m.imagepath_value(i), QString());
    prompt.answer_image(QStringLiteral("pump_on"));
    editor->button_clicked();
    EXPECT_EQ(m.imagepath_value(i), QStringLiteral("pump_on"));
    EXPECT_FALSE(editor->clear_button()->isHidden());
    EXPECT_EQ(prompt.asked(), (strings { "library_image: ", "library_image: " }));
}

TEST_F(property_editor_test, the_colour_editor_lists_the_twenty_standard_colours_in_order)
{
    QtVariantProperty* c = m.addProperty(property_manager::color_type_id(), QStringLiteral("Color"));
    // The test expects 2016 to select entry 10, the 00ff00 swatch, and opening the editor to emit
    // nothing.
    m.set_color_value(c, 2016);
    log.take();
    auto* box = editor_for<QwwColorComboBox>(c);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isColorDialogEnabled());
    EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
    const char* names[] = { "000000", "404040", "808080", "a8aca8", "ffffff", "ff0000", "a80000", "800000", "ff00ff",
        "8000a8", "00ff00", "008000", "004000", "f08040", "804080", "0000ff", "000080", "ffff00", "00ffff", "00acff" };
    // Twenty standard colours, each matching color565_standard_palette, followed by one entry that
    // opens the colour dialog.
    ASSERT_EQ(box->count(), 21); // the colours and the entry that asks for another one
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(box->itemText(i).toStdString(), names[i]) << i;
        EXPECT_EQ(color565_from_qcolor(box->color(i)), color565_standard_palette[i]) << i;
    }
    EXPECT_EQ(box->currentIndex(), 10);
    EXPECT_TRUE(log.take().empty());

    box->setCurrentIndex(5);
    // Activation writes the choice: entry 5 stores 31 and logs it as #ff0000.
    emit box->activated(5);
    EXPECT_EQ(m.color_value(c), 31);
    EXPECT_EQ(log.take(), (strings { "valueChanged Color #ff0000", "propertyChanged Color" }));
}

TEST_F(property_editor_test, a_colour_from_the_dialog_is_reduced_to_the_panel_grid_and_listed_once)
{
    test::scripted_prompt prompt;
    QtVariantProperty* c = m.addProperty(property_manager::color_type_id(), QStringLiteral("Color"));
    auto* box = editor_for<QwwColorComboBox>(c);
    ASSERT_TRUE(box);
    // The dialog entry is last, and it stays last after colours are added, which is why count() -
    // 1 is used again below.
    const int other = box->count() - 1;
    bool allowed_while_open = true;
    prompt.while_open = [&] { allowed_while_open = factory.is_autosave_allowed(); };

    // The test expects (250, 250, 250) to be stored as 65503, shown as fff8ff and added to the
    // list, so count() grows to 22.
    prompt.answer_colour(QColor(250, 250, 250));
    box->setCurrentIndex(other);
    emit box->activated(other);
    EXPECT_FALSE(allowed_while_open);
    EXPECT_TRUE(QwwColorComboBox::idle);
    EXPECT_EQ(m.color_value(c), 65503);
    EXPECT_EQ(box->currentText(), QStringLiteral("fff8ff"));
    EXPECT_EQ(box->count(), 22);

    // The reduced colour equals white, which is already listed, so count() stays 22.
    prompt.answer_colour(QColor(252, 254, 252)); // white after the reduction: listed already
    box->setCurrentIndex(box->count() - 1);
    emit box->activated(box->count() - 1);
    EXPECT_EQ(m.color_value(c), 65535);
    EXPECT_EQ(box->currentText(), QStringLiteral("ffffff"));
    EXPECT_EQ(box->count(), 22);

    log.take();
    // An invalid colour counts as cancelled: the value and the text stay, and nothing is logged.
    prompt.answer_colour(QColor()); // cancelled: the colour chosen before stays
    box->setCurrentIndex(box->count() - 1);
    emit box->activated(box->count() - 1);
    EXPECT_EQ(m.color_value(c), 65535);
    EXPECT_EQ(box->currentText(), QStringLiteral("ffffff"));
    EXPECT_TRUE(log.take().empty());
}

TEST_F(property_editor_test, autosave_waits_only_for_kinds_this_factory_has_made)
{
    // is_autosave_allowed looks only at the idle flags of editor kinds this factory has made.
    EXPECT_TRUE(factory.is_autosave_allowed());
    // Before any editor is made, lowered flags do not matter.
    TreeBox::idle = false;
    filepath::idle = false;
    EXPECT_TRUE(factory.is_autosave_allowed()); // no editor made yet
    TreeBox::idle = true;
    filepath::idle = true;

    QtVariantProperty* r = m.addProperty(property_manager::cnumber_type_id(), QStringLiteral("Channel"));
    // Once a reference editor has been made, TreeBox::idle alone decides; filepath::idle still
    // counts for nothing.
    delete factory.createEditor(&m, r, host); // a recorded kind counts even after its editor is gone
    TreeBox::idle = false;
    EXPECT_FALSE(factory.is_autosave_allowed());
    TreeBox::idle = true;
    EXPECT_TRUE(factory.is_autosave_allowed());
    filepath::idle = false;
    EXPECT_TRUE(factory.is_autosave_allowed());
}

TEST_F(property_editor_test, kit_editors_refuse_what_the_attributes_exclude)
{
    QtVariantProperty* n = m.addProperty(QVariant::Int, QStringLiteral("Grid step"));
    n->setAttribute(QStringLiteral("minimum"), 5);
    n->setAttribute(QStringLiteral("maximum"), 100);
    // The spin box takes its range from the attributes, and 150 is clamped to 100.
    auto* spin = editor_for<QSpinBox>(n);
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->minimum(), 5);
    EXPECT_EQ(spin->maximum(), 100);
    spin->setValue(150);
    EXPECT_EQ(n->value().toInt(), 100);
    // Lowering the maximum updates the open spin box and pulls its value down to 50.
    n->setAttribute(QStringLiteral("maximum"), 50); // a new range reaches the open editor
    EXPECT_EQ(spin->maximum(), 50);
    EXPECT_EQ(spin->value(), 50);

    QtVariantProperty* s = m.addProperty(QVariant::String, QStringLiteral("Name"));
    s->setAttribute(QStringLiteral("regExp"), QRegExp(QStringLiteral("^[A-Za-z]{1}[A-Za-z0-9_]{0,17}$")));
    auto* line = editor_for<QLineEdit>(s);
    ASSERT_TRUE(line);
    ASSERT_NE(line->validator(), nullptr);
    // The validator built from regExp refuses a leading digit, so the line stays empty; "Pump_2"
    // passes and is written through.
    QTest::keyClicks(line, QStringLiteral("9"));
    EXPECT_TRUE(line->text().isEmpty());
    QTest::keyClicks(line, QStringLiteral("Pump_2"));
    EXPECT_EQ(s->value().toString(), QStringLiteral("Pump_2"));

    QtVariantProperty* b = m.addProperty(QVariant::Bool, QStringLiteral("Public"));
    auto* check = editor_for<QCheckBox>(b);
    ASSERT_TRUE(check);
    check->click();
    EXPECT_TRUE(b->value().toBool());

    QtVariantProperty* e = m.addProperty(QtVariantPropertyManager::enumTypeId(), QStringLiteral("Mode"));
    e->setAttribute(QStringLiteral("enumNames"), QStringList { "slow", "fast" });
    auto* combo = editor_for<QComboBox>(e);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentIndex(1);
    EXPECT_EQ(e->value().toInt(), 1);

    // Rect and group properties get no editor of their own; the factory returns null.
    EXPECT_EQ(factory.createEditor(&m, m.addProperty(QVariant::Rect, QStringLiteral("Geometry")), host), nullptr);
    EXPECT_EQ(factory.createEditor(&m, m.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("G")), host), nullptr);
}

TEST_F(property_editor_test, an_editor_whose_property_is_gone_writes_nowhere)
{
    QtVariantProperty* f = m.addProperty(property_manager::filepath_type_id(), QStringLiteral("File"));
    auto* editor = editor_for<filepath>(f);
    ASSERT_TRUE(editor);
    // The editor outlives its property.
    delete f;
    // Clearing afterwards must write nowhere and leaves the manager with no properties.
    editor->on_clear(); // must not reach the deleted property
    EXPECT_TRUE(m.properties().isEmpty());
}

} // namespace
