// The scheme sheet as the page builds it: every property created once with its caption, type,
// place and fixed attributes, nothing shown before a binding; and the enumerations' entries as
// the sheet offers them by panel, kind and channel.
#include "scheme_page_support.h"

#include "gui/framework/object_props.h"
#include "gui/pages/schemes/msch_props_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/pages/schemes/msch_props_choices.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTranslator>
#include <QTreeWidget>

#include <map>
#include <set>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace scheme_test;

// One property as a line: caption, type, parent, then what the constructor fixed: an int's
// range (an open end left empty), a text's pattern ("number" for the panel's number pattern),
// an enumeration's entries (with "+icons" when each has an icon), a container's children.
std::string describe(const property_manager& m, QtProperty* p)
{
    const int type = m.propertyType(p);
    QString kind;
    QString extra;
    if (type == QVariant::Bool) {
        kind = "bool";
    } else if (type == QVariant::Int) {
        kind = "int";
        const int lo = m.attributeValue(p, "minimum").toInt();
        const int hi = m.attributeValue(p, "maximum").toInt();
        extra = (lo <= -INT_MAX ? QString() : QString::number(lo)) + ".." + (hi == INT_MAX ? QString() : QString::number(hi));
    } else if (type == QVariant::String) {
        kind = "text";
        extra = m.attributeValue(p, "regExp").toRegExp().pattern();
        if (extra == decimal_regexp(3, 5))
            extra = "number";
    } else if (type == QVariant::Rect) {
        kind = "rect";
    } else if (type == QtVariantPropertyManager::enumTypeId()) {
        kind = "enum";
        extra = m.attributeValue(p, "enumNames").toStringList().join(",");
        const QtIconMap icons = m.attributeValue(p, "enumIcons").value<QtIconMap>();
        if (!icons.isEmpty())
            extra += " +icons";
    } else if (type == QtVariantPropertyManager::groupTypeId()) {
        kind = "group";
    } else if (type == property_manager::color_type_id()) {
        kind = "colour";
    } else if (type == property_manager::cnumber_type_id()) {
        kind = "channel";
    } else if (type == property_manager::filepath_type_id()) {
        kind = "file";
    } else if (type == property_manager::imagepath_type_id()) {
        kind = "image";
    }
    QStringList children;
    for (QtProperty* c : p->subProperties())
        children << c->propertyName();
    if (!children.isEmpty())
        extra += "[" + children.join(",") + "]";
    const QList<QtProperty*> parents = p->parentProperties();
    const QString parent = parents.isEmpty() ? QStringLiteral("-") : parents.front()->propertyName();
    return (p->propertyName() + "|" + kind + "|" + parent + "|" + extra).toStdString();
}

// The catalogue in creation order, as describe writes it.
std::vector<std::string> expected_catalogue()
{
    std::vector<std::string> t = {
        "Type|enum|-|Value,Icon,Banner,Bar,Gauge,Stream,Trend,Control,Button,CBar,Param,CValue,Radiog,Time,Image,Cyclo "
        "+icons",
        "Geometry|rect|-|[X,Y,Width,Height]",
        "X|int|Geometry|..",
        "Y|int|Geometry|..",
        "Width|int|Geometry|0..",
        "Height|int|Geometry|0..",
        "Color|colour|-|",
        "Background color|colour|-|",
        "Transparent|bool|-|",
        "Channel|channel|-|",
        "icon|enum|-|Pump/Compressor,Valve,Fan,Sensor",
        "Digits|int|-|3..8",
        "Precision|enum|-|vnone,vp1,vp2,vp3,vp4,vmax",
        "Text|text|-|.{0,14}",
        "Font size|int|-|1..7",
        "Direction|enum|-|up,right,down,left",
        "Status|enum|-|normal,work",
        "Inversion|enum|-|normal open,normal closed",
        "Illuminate limits|bool|-|",
        "Limits|group|-|[LL,L,LT,HT,H,HH,Break]",
    };
    const auto add_limit_flags = [&t] {
        for (const char* flag : { "LL", "L", "LT", "HT", "H", "HH", "Break" })
            t.push_back(std::string(flag) + "|bool|Limits|");
    };
    add_limit_flags();
    t.insert(t.end(), {
        "Background filename|file|-|",
        "Show borders|bool|-|",
        "Period|enum|-|0.5 s,1 s,2 s,5 s,10 s,30 s,60 s,5 min",
        "Has Legend|bool|-|",
        "Thick trend|bool|-|",
        "Trends|group|-|[Trend 1,Color trend 1,Trend 2,Color trend 2,Trend 3,Color trend 3,Trend 4,Color trend 4]",
    });
    for (int i = 1; i <= 4; ++i) {
        t.push_back("Trend " + std::to_string(i) + "|channel|Trends|");
        t.push_back("Color trend " + std::to_string(i) + "|colour|Trends|");
    }
    t.insert(t.end(), {
        "Edit|bool|-|",
        "Dont show static|bool|-|",
        "Direction|enum|-|clock,counter",
        "Ban hand input|bool|-|",
        "Ban arrow input|bool|-|",
        "List types|enum|-|none,number,names",
        "Prec input|enum|-|pmax,p0_01,p0_1,p1,p10,p100",
        "Elems count|int|-|..",
        "Names|group|-|",
    });
    for (int i = 1; i <= 40; ++i) {
        t.push_back("Name" + std::to_string(i) + "|text|-|.{0,15}");
        t.push_back("Value" + std::to_string(i) + "|text|-|number");
    }
    std::string numbers = "Numbers|group|-|[";
    for (int i = 1; i <= 40; ++i)
        numbers += (i > 1 ? ",Number " : "Number ") + std::to_string(i);
    t.push_back(numbers + "]");
    for (int i = 1; i <= 40; ++i)
        t.push_back("Number " + std::to_string(i) + "|text|Numbers|number");
    const char* priorities[] = { "I Priority", "II Priority", "III Priority", "IV Priority" };
    for (const char* pr : priorities)
        t.push_back(std::string(pr)
            + "|group|-|[Font size,Color,Transparent,Back color,Message (line1),Message (line2),Status,Limits,Image]");
    for (const std::string pr : priorities) {
        t.push_back("Limits|group|" + pr + "|[LL,L,LT,HT,H,HH,Break]");
        add_limit_flags();
        t.insert(t.end(), {
            "Color|colour|" + pr + "|",
            "Back color|colour|" + pr + "|",
            "Font size|int|" + pr + "|1..3",
            "Transparent|bool|" + pr + "|",
            "Message (line1)|text|" + pr + "|.{0,19}",
            "Message (line2)|text|" + pr + "|.{0,19}",
            "Status|enum|" + pr + "|normal,work",
            "Image|image|" + pr + "|",
        });
    }
    t.insert(t.end(), {
        "Move button|bool|-|",
        "Mnemo button|bool|-|",
        "Confirmation button|bool|-|",
        "Button mode|enum|-|button,checkbox,tumbler +icons",
        "Button move mode|enum|-|mnemo,trend,bar,info,state,warn,reg",
        "Button move num|int|-|1..",
        "Button mnemo num|int|-|1..80",
        "Mnemo x pos|int|-|0..773",
        "Mnemo y pos|int|-|0..591",
        "State Not Active|group|-|[Color,Back color,Text,Image]",
        "State Active|group|-|[Color,Back color,Text,Image]",
        "State Not Active|group|-|[Color,Back color,Image]",
        "State Active|group|-|[Color,Back color,Image]",
    });
    int state = 0;
    for (const std::string st : { "State Not Active", "State Active", "State Not Active", "State Active" }) {
        // The texts of the last two states belong to no group.
        t.insert(t.end(), {
            "Color|colour|" + st + "|",
            "Back color|colour|" + st + "|",
            "Text|text|" + (state++ < 2 ? st : std::string("-")) + "|.{0,19}",
            "Image|image|" + st + "|",
        });
    }
    t.insert(t.end(), {
        "Blocked type|enum|-|none,hide,select",
        "Ref num|bool|-|",
        "Ref channel|channel|-|",
        "State Static|group|-|[Color,Back color]",
        "State Animated|group|-|[Color,Back color]",
        "Color|colour|State Static|",
        "Back color|colour|State Static|",
        "Color|colour|State Animated|",
        "Back color|colour|State Animated|",
        "Edit channel|channel|-|",
        "Offset X|int|-|..",
        "Offset Y|int|-|..",
        "Grid|bool|-|",
        "Magnete|bool|-|",
        "Step X|int|-|..",
        "Step Y|int|-|..",
        "Color|enum|-|black,white,red,green,blue",
        "Style|enum|-|dot,dish,solid",
        "Legend color|colour|-|",
        "Vertical width|enum|-|small,big",
        "Legend pos|enum|-|invert,noinvert",
        "Grad colors|colour|-|",
        "Ban slider input|bool|-|",
        "Param type|enum|-|name,unit,scale",
        "Interface size|enum|-|normall,bigg",
        "Named list|group|-|",
        "Time type|enum|-|Tik,Sec",
        "Time format|enum|-|mmss,hhmmss",
    });
    for (int i = 1; i <= 8; ++i)
        t.push_back("State " + std::to_string(i) + "|group|-|[Value,Image 1,Image 2,Use ones,Speeds]");
    for (int i = 1; i <= 8; ++i) {
        const std::string st = "State " + std::to_string(i);
        t.insert(t.end(), {
            "Value|text|" + st + "|number",
            "Image 1|image|" + st + "|",
            "Image 2|image|" + st + "|",
            "Speeds|enum|" + st + "|slows,fasts",
            "Use ones|bool|" + st + "|",
        });
    }
    t.insert(t.end(), {
        "Hide elems|channel|-|",
        "Size X|int|-|..",
        "Size Y|int|-|..",
        "Gauge Disc color|colour|-|",
        "Show value|bool|-|",
        "Show legend|bool|-|",
    });
    return t;
}

QStringList names_of(QtProperty* p)
{
    return p->propertyManager()->attributeValue(p, QStringLiteral("enumNames")).toStringList();
}

int entry_of(QtProperty* p) { return p->propertyManager()->value(p).toInt(); }

// The caption and the number of children of each row the browser shows, depth first.
void walk(QTreeWidgetItem* item, std::vector<std::pair<std::string, int>>& out)
{
    out.emplace_back(item->text(0).toStdString(), item->childCount());
    for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i), out);
}

class scheme_sheet : public page_fixture {
protected:
    msch_props_editor* sheet() const { return page_->props(); }
    object_props* browser() const { return sheet()->browser(); }

    // The sheet bound by hand to a new element of the kind on a panel of the type and version,
    // offered the element's choices.
    msch_element& offer(std::uint32_t code, std::uint8_t version, std::uint32_t kind, cnumber channel = cnumber())
    {
        root_ = std::make_unique<zelta7>();
        make_panel(code, version);
        show(scheme());
        msch_element& e = add(scheme(), kind, 10, 10, 40, 40);
        e.channel = channel;
        sheet()->element = &e;
        sheet()->offer_element_choices();
        return e;
    }
};

TEST_F(scheme_sheet, creates_every_property_once_and_shows_none_before_binding)
{
    const QList<QtProperty*> all = sheet()->properties();
    int groups = 0;
    for (QtProperty* p : all)
        if (sheet()->propertyType(p) == QtVariantPropertyManager::groupTypeId())
            ++groups;
    // The catalogue's 346 and the four parts the kit gives the geometry.
    EXPECT_EQ(all.size(), 350);
    EXPECT_EQ(groups, 27);
    EXPECT_EQ(sheet()->canvas, page_->canvas());
    EXPECT_EQ(sheet()->page, page_);
    EXPECT_EQ(sheet()->screen, nullptr);
    EXPECT_EQ(sheet()->element, nullptr);
    EXPECT_TRUE(sheet()->shown().isEmpty());
    EXPECT_TRUE(browser()->topLevelItems().isEmpty());
}

TEST_F(scheme_sheet, the_catalogue_holds_each_caption_type_place_and_fixed_attribute_in_creation_order)
{
    std::vector<std::string> made;
    for (QtProperty* p : sheet()->properties())
        made.push_back(describe(*sheet(), p));
    const std::vector<std::string> expected = expected_catalogue();
    ASSERT_EQ(made.size(), expected.size());
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i], expected[i]) << "property " << i;
}

TEST_F(scheme_sheet, the_browser_shows_every_parentless_property_with_its_children)
{
    for (QtProperty* p : sheet()->properties())
        if (p->parentProperties().isEmpty())
            sheet()->add_shown(p);
    browser()->show_properties(sheet());
    std::vector<std::pair<std::string, int>> rows;
    QTreeWidget* tree = browser()->tree_widget();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), rows);
    // Every property once: the two state texts and the forty name pairs stand alone.
    EXPECT_EQ(rows.size(), 350u);
    std::map<std::string, std::vector<int>> children;
    for (const auto& r : rows)
        children[r.first].push_back(r.second);
    EXPECT_EQ(children["Geometry"], (std::vector<int> { 4 }));
    EXPECT_EQ(children["Trends"], (std::vector<int> { 8 }));
    EXPECT_EQ(children["Numbers"], (std::vector<int> { 40 }));
    EXPECT_EQ(children["Names"], (std::vector<int> { 0 }));
    EXPECT_EQ(children["Named list"], (std::vector<int> { 0 }));
    EXPECT_EQ(children["Grid"], (std::vector<int> { 0 }));
    EXPECT_EQ(children["Limits"], (std::vector<int>(5, 7)));
    for (const char* pr : { "I Priority", "II Priority", "III Priority", "IV Priority" })
        EXPECT_EQ(children[pr], (std::vector<int> { 9 })) << pr;
    EXPECT_EQ(children["State Not Active"], (std::vector<int> { 4, 3 }));
    EXPECT_EQ(children["State Active"], (std::vector<int> { 4, 3 }));
    EXPECT_EQ(children["Text"], (std::vector<int> { 0, 0, 0, 0, 0 }));
    EXPECT_EQ(children["Name40"], (std::vector<int> { 0 }));
    EXPECT_EQ(children["Value40"], (std::vector<int> { 0 }));
    browser()->show_properties(nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(scheme_sheet, handles_and_lists_point_at_their_properties)
{
    msch_props_editor& s = *sheet();
    EXPECT_EQ(s.limit_props.size(), 6);
    for (QtVariantProperty* flag : s.limit_props)
        EXPECT_EQ(flag->parentProperties(), (QList<QtProperty*> { s.limits_prop }));
    EXPECT_EQ(s.limits_prop->subProperties().last(), s.break_prop);
    ASSERT_EQ(s.trend_channel_props.size(), 4);
    ASSERT_EQ(s.trend_color_props.size(), 4);
    EXPECT_EQ(s.trend_channel_props[3]->propertyName(), QStringLiteral("Trend 4"));
    EXPECT_EQ(s.trend_color_props[0]->propertyName(), QStringLiteral("Color trend 1"));
    ASSERT_EQ(s.name_value_props.size(), 40);
    EXPECT_EQ(s.name_value_props[39].first->propertyName(), QStringLiteral("Name40"));
    EXPECT_EQ(s.name_value_props[39].second->propertyName(), QStringLiteral("Value40"));
    ASSERT_EQ(s.number_props.size(), 40);
    EXPECT_EQ(s.number_props[0]->propertyName(), QStringLiteral("Number 1"));
    ASSERT_EQ(s.priority_limit_props.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const msch_props_editor::priority_props& pr = s.priorities[static_cast<std::size_t>(i)];
        ASSERT_EQ(s.priority_limit_props[i].size(), 6);
        EXPECT_EQ(s.priority_limit_props[i][5]->parentProperties(), (QList<QtProperty*> { pr.limits }));
        EXPECT_EQ(pr.limits->parentProperties(), (QList<QtProperty*> { pr.group }));
        EXPECT_EQ(pr.status->parentProperties(), (QList<QtProperty*> { pr.group }));
    }
    EXPECT_EQ(s.geometry_prop->subProperties(),
        (QList<QtProperty*> { s.x_prop, s.y_prop, s.width_prop, s.height_prop }));
    EXPECT_EQ(s.states[2].text->parentProperties(), QList<QtProperty*>());
    EXPECT_EQ(s.states[1].text->parentProperties(), (QList<QtProperty*> { s.states[1].group }));
    EXPECT_EQ(s.image_states[7].speeds->parentProperties(), (QList<QtProperty*> { s.image_states[7].group }));
    EXPECT_EQ(s.looks[1].back_color->parentProperties(), (QList<QtProperty*> { s.looks[1].group }));
    EXPECT_EQ(s.grid_color_prop->propertyName(), QStringLiteral("Color"));
    EXPECT_EQ(s.rotate_direction_prop->propertyName(), QStringLiteral("Direction"));
}

TEST_F(scheme_sheet, the_enumerations_made_with_their_choices_are_registered_and_the_others_not)
{
    msch_props_editor& s = *sheet();
    std::set<QtProperty*> expected = { s.icon_prop, s.precision_prop, s.direction_prop, s.status_prop,
        s.inversion_prop, s.period_prop, s.rotate_direction_prop, s.list_type_prop, s.prec_input_prop,
        s.vertical_width_prop, s.legend_pos_prop, s.param_type_prop, s.interface_size_prop, s.time_type_prop,
        s.time_format_prop };
    for (const auto& pr : s.priorities)
        expected.insert(pr.status);
    for (const auto& st : s.image_states)
        expected.insert(st.speeds);
    const QList<QtProperty*> keys = s.enum_values().keys();
    EXPECT_EQ(std::set<QtProperty*>(keys.begin(), keys.end()), expected);
    EXPECT_EQ(s.enum_values().value(s.icon_prop), (QList<int> { 0, 2, 3, 4 }));
    EXPECT_EQ(s.enum_values().value(s.time_format_prop), (QList<int> { 1, 0 }));
    EXPECT_EQ(s.enum_values().value(s.image_states[0].speeds), (QList<int> { 0, 1 }));
}

TEST_F(scheme_sheet, texts_and_numbers_accept_what_their_fields_hold_and_refuse_the_rest)
{
    msch_props_editor& s = *sheet();
    const QString pt = QLocale().decimalPoint();
    const struct {
        QtVariantProperty* p;
        QString text;
        bool accepted;
    } cases[] = {
        { s.text_prop, QString(14, 'a'), true },
        { s.text_prop, QString(15, 'a'), false },
        { s.priorities[3].message[1], QString(19, 'm'), true },
        { s.priorities[3].message[1], QString(20, 'm'), false },
        { s.states[0].text, QString(19, 't'), true },
        { s.states[3].text, QString(20, 't'), false },
        { s.name_value_props[0].first, QString(15, 'n'), true },
        { s.name_value_props[0].first, QString(16, 'n'), false },
        { s.name_value_props[0].second, QString(), true },
        { s.name_value_props[5].second, "12345", true },
        { s.number_props[39], "-1234", true },
        { s.number_props[0], "+12345", true },
        { s.number_props[0], "1234" + pt + "5", true },
        { s.image_states[7].value, "1" + pt + "2345", true },
        { s.image_states[0].value, "123456", false },
        { s.image_states[0].value, "0" + pt + "12345", false },
        { s.number_props[0], pt + "5", false },
        { s.number_props[0], "1" + pt + "2" + pt + "3", false },
        { s.number_props[0], "12a", false },
    };
    for (const auto& c : cases) {
        s.setValue(c.p, QStringLiteral("7"));
        s.setValue(c.p, c.text);
        EXPECT_EQ(c.p->value().toString() == c.text, c.accepted) << c.p->propertyName().toStdString() << " "
                                                                 << c.text.toStdString();
    }
}

// A translation that moves the number of the numbered captions.
class moved_numbers : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QLatin1String(context) != QLatin1String("msch_props_editor"))
            return QString();
        const QString text = QString::fromUtf8(source);
        if (text == QLatin1String("Name%1"))
            return QStringLiteral("N%1o");
        if (text == QLatin1String("State %1"))
            return QStringLiteral("%1. Zustand");
        return QString();
    }
};

TEST_F(scheme_sheet, numbered_captions_get_their_number_after_translation)
{
    moved_numbers translation;
    QCoreApplication::installTranslator(&translation);
    object_props other;
    msch_props_editor s(&other, page_);
    QCoreApplication::removeTranslator(&translation);
    EXPECT_EQ(s.name_value_props[39].first->propertyName(), QStringLiteral("N40o"));
    EXPECT_EQ(s.image_states[2].group->propertyName(), QStringLiteral("3. Zustand"));
    EXPECT_EQ(s.number_props[9]->propertyName(), QStringLiteral("Number 10"));
}

// ---- the entries offered by panel, kind and channel ----

struct choice_case {
    std::uint32_t code;
    std::uint8_t version;
    std::uint32_t kind;
    cnumber channel;
    int kinds;
    QStringList icons;
    QList<int> icon_values;
    QStringList status;
    QStringList priority_status;
    QStringList list_types;
};

TEST_F(scheme_sheet, each_element_is_offered_the_entries_of_its_panel_kind_and_channel)
{
    const QStringList pump_valve { "Pump/Compressor", "Valve" };
    const QStringList three { "Pump/Compressor", "Valve", "Fan" };
    const QStringList normal { "normal", "work" };
    const QStringList formula { "Formula false", "Formula true" };
    const QStringList all_lists { "none", "number", "names" };
    const QStringList number_lists { "none", "number" };
    const cnumber discrete_out(80, 0);
    const choice_case cases[] = {
        { device_code::panel_1601, 80, 2, discrete_out, 16, three, { 0, 2, 3 }, normal, normal, all_lists },
        { device_code::panel_1553, 73, 2, cnumber(119, 3), 9, three, { 0, 2, 3 }, normal, normal, all_lists },
        { device_code::panel_1553, 72, 2, discrete_out, 9, pump_valve, { 0, 2 }, normal, normal, all_lists },
        { device_code::panel_1553, 73, 2, cnumber(160, 0), 9, { "Valve" }, { 2 }, normal, normal, all_lists },
        { device_code::panel_1553, 73, 2, cnumber(40, 0), 9, { "Sensor" }, { 4 }, normal, normal, all_lists },
        { device_code::panel_1553, 73, 2, cnumber(120, 0), 9, { "Sensor" }, { 4 }, normal, normal, all_lists },
        // The empty reference compares as the largest group: no discrete output.
        { device_code::panel_1553, 73, 2, cnumber(), 9, { "Sensor" }, { 4 }, normal, normal, all_lists },
        { device_code::panel_1553, 70, 3, cnumber(), 9, pump_valve, { 0, 2 }, normal, formula, all_lists },
        { device_code::panel_1553, 71, 3, cnumber(), 9, pump_valve, { 0, 2 }, formula, formula, all_lists },
        { device_code::panel_1601, 80, 10, cnumber(), 16, { "Sensor" }, { 4 }, normal, normal, number_lists },
        { device_code::panel_1601, 80, 12, cnumber(), 16, { "Sensor" }, { 4 }, normal, normal, number_lists },
        { device_code::panel_1601, 80, 11, cnumber(), 16, { "Sensor" }, { 4 }, normal, normal, all_lists },
    };
    for (const choice_case& c : cases) {
        offer(c.code, c.version, c.kind, c.channel);
        msch_props_editor& s = *sheet();
        const std::string at = "panel " + std::to_string(c.code) + " v" + std::to_string(c.version) + " kind "
            + std::to_string(c.kind) + " group " + std::to_string(c.channel.group);
        EXPECT_EQ(names_of(s.type_prop).size(), c.kinds) << at;
        EXPECT_EQ(names_of(s.icon_prop), c.icons) << at;
        EXPECT_EQ(s.enum_values().value(s.icon_prop), c.icon_values) << at;
        EXPECT_EQ(names_of(s.status_prop), c.status) << at;
        EXPECT_EQ(s.enum_values().value(s.status_prop), (QList<int> { 0, 1 })) << at;
        for (const auto& pr : s.priorities) {
            EXPECT_EQ(names_of(pr.status), c.priority_status) << at;
            EXPECT_EQ(s.enum_values().value(pr.status), (QList<int> { 0, 1 })) << at;
        }
        // List types change their captions only; the values behind stay the whole table's.
        EXPECT_EQ(names_of(s.list_type_prop), c.list_types) << at;
        EXPECT_EQ(s.enum_values().value(s.list_type_prop), (QList<int> { 0, 1, 2 })) << at;
        EXPECT_EQ(names_of(s.blocked_type_prop), (QStringList { "none", "hide", "select" })) << at;
        EXPECT_EQ(s.enum_values().value(s.blocked_type_prop), (QList<int> { 0, 1, 2 })) << at;
    }
}

TEST_F(scheme_sheet, the_kinds_offered_carry_the_icons_of_their_keys)
{
    offer(device_code::panel_1553, 75, 1);
    msch_props_editor& s = *sheet();
    EXPECT_EQ(names_of(s.type_prop),
        (QStringList { "Value", "Icon", "Banner", "Bar", "Gauge", "Stream", "Trend", "Control", "Button" }));
    // A kind the panel does not offer selects no entry.
    show_enum_entry(s.type_prop, msch_element_definition::cvalue - 1);
    EXPECT_EQ(entry_of(s.type_prop), -1);
    offer(device_code::panel_1601, 80, 1);
    ASSERT_EQ(names_of(s.type_prop).size(), 16);
    EXPECT_EQ(names_of(s.type_prop)[9], QStringLiteral("CBar"));
    for (QtVariantProperty* p : { s.type_prop, s.button_mode_prop }) {
        const QtIconMap icons = s.attributeValue(p, QStringLiteral("enumIcons")).value<QtIconMap>();
        ASSERT_EQ(icons.size(), names_of(p).size()) << p->propertyName().toStdString();
        for (auto it = icons.begin(); it != icons.end(); ++it)
            EXPECT_FALSE(it.value().pixmap(16, 16).isNull())
                << p->propertyName().toStdString() << " entry " << it.key();
    }
    EXPECT_EQ(names_of(s.button_mode_prop), (QStringList { "button", "checkbox", "tumbler" }));
}

TEST_F(scheme_sheet, the_legend_captions_follow_the_bars_direction)
{
    const struct {
        std::uint32_t dir;
        QStringList captions;
    } cases[] = {
        { 0, { "downn", "upp" } },
        { 1, { "leftt", "rightt" } },
        { 2, { "downn", "upp" } },
        { 3, { "leftt", "rightt" } },
    };
    msch_element& e = offer(device_code::panel_1601, 80, msch_element_definition::cbar);
    for (const auto& c : cases) {
        e.dir = tagged_enum<msch_dir_definition>(c.dir);
        sheet()->offer_element_choices();
        EXPECT_EQ(names_of(sheet()->legend_pos_prop), c.captions) << c.dir;
        sheet()->offer_legend_captions((c.dir + 1) % 4);
        EXPECT_EQ(names_of(sheet()->legend_pos_prop), msch_legend_pos_captions((c.dir + 1) % 4)) << c.dir;
        // The values behind the two entries stay those of the table.
        EXPECT_EQ(sheet()->enum_values().value(sheet()->legend_pos_prop), (QList<int> { 0, 1 }));
    }
}

TEST_F(scheme_sheet, an_icon_converts_between_entry_and_value_within_the_pictures_offered)
{
    offer(device_code::panel_1553, 73, 2, cnumber(80, 0));
    msch_props_editor& s = *sheet();
    s.set_enum_value(s.icon_prop, 3);
    EXPECT_EQ(entry_of(s.icon_prop), 2);
    s.setValue(s.icon_prop, 1);
    EXPECT_EQ(s.enum_value<msch_icon_definition>(s.icon_prop).value(), 2u);

    // An older panel offers no fan: a stored fan shows no entry, never the entry shown for
    // the element before, and the element keeps its fan.
    msch_element& old = offer(device_code::panel_1553, 72, 2, cnumber(80, 0));
    // Showing the valve announces it, and the sheet writes it into the bound element; the
    // fan comes from the project afterwards, as if the element had been loaded with it.
    s.set_enum_value(s.icon_prop, msch_icon_definition::valve);
    ASSERT_EQ(entry_of(s.icon_prop), 1);
    old.icon = msch_icon_definition::fan;
    QSignalSpy announced(static_cast<QtVariantPropertyManager*>(&s), &QtVariantPropertyManager::valueChanged);
    s.set_enum_value(s.icon_prop, old.icon.value());
    EXPECT_EQ(entry_of(s.icon_prop), -1);
    EXPECT_EQ(s.icon_prop->valueText(), QString());
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(old.icon.value(), msch_icon_definition::fan);
    // No entry reads back as the table's first picture; only a pick would store it.
    EXPECT_EQ(s.enum_value<msch_icon_definition>(s.icon_prop).value(), msch_icon_definition::pump);
}

TEST_F(scheme_sheet, fixed_tables_map_their_entries_to_their_own_values)
{
    msch_props_editor& s = *sheet();
    // Time formats: entry 0 is "mmss", raw value 1.
    EXPECT_EQ(names_of(s.time_format_prop), (QStringList { "mmss", "hhmmss" }));
    s.set_enum_value(s.time_format_prop, 0);
    EXPECT_EQ(entry_of(s.time_format_prop), 1);
    s.setValue(s.time_format_prop, 0);
    EXPECT_EQ(s.enum_value<msch_time_format_definition>(s.time_format_prop).value(), 1u);
    // The grid colour is registered at a scheme's binding; 5 is no colour of the table.
    s.set_enum_choices(s.grid_color_prop, tagged_enum_traits<msch_grid_color_definition>::definitions());
    EXPECT_EQ(s.enum_values().value(s.grid_color_prop), (QList<int> { 2, 3, 7, 8, 9 }));
    s.set_enum_value(s.grid_color_prop, 8);
    EXPECT_EQ(entry_of(s.grid_color_prop), 3);
    s.set_enum_value(s.grid_color_prop, 5);
    EXPECT_EQ(entry_of(s.grid_color_prop), -1);
    s.set_enum_choices(s.grid_style_prop, tagged_enum_traits<msch_grid_style_definition>::definitions());
    EXPECT_EQ(names_of(s.grid_style_prop), (QStringList { "dot", "dish", "solid" }));
    EXPECT_EQ(s.enum_values().value(s.grid_style_prop), (QList<int> { 3, 2, 1 }));
    EXPECT_EQ(names_of(s.direction_prop), (QStringList { "up", "right", "down", "left" }));
    EXPECT_EQ(s.enum_values().value(s.direction_prop), (QList<int> { 0, 1, 2, 3 }));
}

TEST_F(scheme_sheet, a_value_tiles_named_list_type_shows_no_entry_until_one_is_picked)
{
    msch_element& e = offer(device_code::panel_1601, 80, msch_element_definition::cvalue);
    e.value_items.type = msch_list_type_definition::names;
    msch_props_editor& s = *sheet();
    ASSERT_EQ(names_of(s.list_type_prop), (QStringList { "none", "number" }));
    s.set_enum_value(s.list_type_prop, e.value_items.type.value());
    EXPECT_EQ(entry_of(s.list_type_prop), -1);
    EXPECT_EQ(e.value_items.type.value(), msch_list_type_definition::names);
    s.setValue(s.list_type_prop, 1);
    EXPECT_EQ(s.enum_value<msch_list_type_definition>(s.list_type_prop).value(), 1u);
    s.setValue(s.list_type_prop, 0);
    EXPECT_EQ(s.enum_value<msch_list_type_definition>(s.list_type_prop).value(), 0u);
}

} // namespace
