/*
 * Tests modules_model, the module list of a configuration with the processor in row 0,
 * module_model, the channel groups of one module, and qxc_module_model, the slots of a
 * communication module. The tests build module_list values with add(), hand them over through
 * set_modules or set_module, and read cells by role. DisplayRole gives text, UserRole gives raw
 * numbers, and font and foreground show how the configured module compares with the one the device
 * reported. They also cover address allocation, adoption of a reported module, setData edits and
 * their refusals, and drops of group mime data.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/modules_model.h"

#include "support/gui_model_tester.h"

#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/devices/version.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

namespace {

// Catalogue codes the cases use.
constexpr std::uint32_t di16 = 275;  // input, 16 discrete inputs
constexpr std::uint32_t ai8 = 289;   // input, 8 analog inputs
constexpr std::uint32_t do10 = 530;  // output, 10 discrete outputs
constexpr std::uint32_t ao8 = 641;   // output, 8 analog outputs
constexpr std::uint32_t panel = device_code::panel_1553;

// make_module creates the module in the list and returns it; the address is set afterwards, so the
// module starts at whatever address it was given.
module& add(module_list& list, std::uint32_t modif, std::uint32_t address)
{
    module& m = list.make_module(modif, true);
    m.address = address;
    return m;
}

// Addresses in model row order, the processor first.
std::vector<std::uint32_t> addresses(const modules_model& model)
{
    std::vector<std::uint32_t> result;
    for (const module& m : model.modules())
        result.push_back(m.address);
    return result;
}

QString text(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

TEST(modules_model, a_new_model_shows_the_processor_which_cannot_be_removed)
{
    modules_model model;
    test::attach_model_tester(&model);
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_EQ(model.columnCount(), 5);
    const char* headers[] = { "Address", "Type", "Modification", "Groups", "Status" };
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(headers[c]));
    // The processor row has empty address, groups and status cells.
    EXPECT_EQ(text(model, 0, 0), QString());
    EXPECT_EQ(text(model, 0, 1), QStringLiteral("Processor"));
    EXPECT_EQ(text(model, 0, 2).toStdString(), module_modif(device_code::processor_785).caption());
    EXPECT_EQ(text(model, 0, 3), QString());
    EXPECT_EQ(text(model, 0, 4), QString());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::UserRole).isValid());
    // UserRole gives a number for type and modification but nothing for the address of the
    // processor.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::UserRole).toUInt(), 3u);
    EXPECT_EQ(model.data(model.index(0, 2), Qt::UserRole).toUInt(), device_code::processor_785);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::FontRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
    // Any removal reaching row 0 is refused.
    EXPECT_FALSE(model.removeRows(0, 1));
    EXPECT_EQ(model.rowCount(), 1);

    // The processor's own status whatever its state.
    module_list list;
    // The reported modification differs from the configured processor_785, yet the processor row
    // gets no state font; its status cell shows the status text for what it reported.
    list.at(0).status_modif = device_code::processor_801;
    list.at(0).status = 1u << 28;
    model.set_modules(list);
    EXPECT_EQ(text(model, 0, 4).toStdString(), module_status_text(device_code::processor_801, 1u << 28));
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::FontRole).isValid());
}

TEST(modules_model, rows_show_their_state_against_the_device_in_font_colour_and_status)
{
    // One configured/reported pair and how its row must look; 0 stands for none configured or none
    // reported.
    struct state_case {
        const char* name;
        std::uint32_t configured;
        std::uint32_t reported;
        modules_model::row_state state;
        bool italic;
        bool bold;
        int colour_group; // -1: no brush
        const char* status;
    };
    const state_case cases[] = {
        { "same", do10, do10, modules_model::row_state::same, false, false, -1, "" },
        { "new", 0, do10, modules_model::row_state::new_module, true, false, QPalette::Inactive,
            "A new module is detected" },
        { "absent", do10, 0, modules_model::row_state::absent, false, false, QPalette::Disabled,
            "The module is absent" },
        { "changed", do10, 545, modules_model::row_state::changed, false, true, QPalette::Active,
            "Detected module modification : 221" },
    };
    // Each case gets its own list with one do10 module at address 5, then overwrites the
    // configured and reported modifications.
    for (const state_case& c : cases) {
        module_list list;
        module& m = add(list, do10, 5);
        m.modif = c.configured;
        m.status_modif = c.reported;
        modules_model model;
        test::attach_model_tester(&model);
        model.set_modules(list);
        EXPECT_EQ(modules_model::state_of(model.modules().at(1)), c.state) << c.name;
        for (int column = 0; column < 5; ++column) {
            const QVariant font = model.data(model.index(1, column), Qt::FontRole);
            const QVariant brush = model.data(model.index(1, column), Qt::ForegroundRole);
            // A matching row has no font and no brush in any column; every other state styles all
            // five columns with the palette's Text brush of its colour group.
            if (c.state == modules_model::row_state::same) {
                EXPECT_FALSE(font.isValid()) << c.name;
                EXPECT_FALSE(brush.isValid()) << c.name;
                continue;
            }
            ASSERT_TRUE(font.isValid()) << c.name;
            EXPECT_EQ(font.value<QFont>().italic(), c.italic) << c.name;
            EXPECT_EQ(font.value<QFont>().bold(), c.bold) << c.name;
            EXPECT_EQ(brush.value<QBrush>(),
                QGuiApplication::palette().brush(QPalette::ColorGroup(c.colour_group), QPalette::Text))
                << c.name;
        }
        EXPECT_EQ(text(model, 1, 4), QString::fromLatin1(c.status)) << c.name;
        // The effective modification: the configured one, else the device's.
        EXPECT_EQ(model.data(model.index(1, 2), Qt::UserRole).toUInt(), c.configured ? c.configured : c.reported);
        EXPECT_EQ(text(model, 1, 0), QStringLiteral("5"));
        EXPECT_EQ(model.data(model.index(1, 0), Qt::UserRole).toUInt(), 5u);
        EXPECT_EQ(model.data(model.index(1, 1), Qt::UserRole).toUInt(), 2u);
        // The modification is editable only when a module is configured, and the type never is.
        EXPECT_EQ(bool(model.flags(model.index(1, 2)) & Qt::ItemIsEditable), c.configured != 0) << c.name;
        EXPECT_FALSE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
    }
}

TEST(modules_model, the_groups_column_joins_the_names_a_module_carries)
{
    module_list list;
    add(list, di16, 1).set_group(0, "DI1");
    add(list, do10, 2);
    auto& comm = dynamic_cast<qxc_module&>(add(list, device_code::comm_module, 3));
    auto& rvm = static_cast<qxc_module::slots_type&>(comm);
    // Slot names are joined with "; " and empty names are skipped. The eight-input slot counts
    // only its first name, so "AI9" never shows and the result is "AI1; AI2; AI4".
    rvm.at(0).type = rvm_module_definition::in16;
    rvm.at(0).names = { "AI1", "AI2" };
    rvm.at(1).type = rvm_module_definition::in8;
    rvm.at(1).names = { "", "AI9" }; // the kind carries one name
    rvm.at(2).type = rvm_module_definition::in8;
    rvm.at(2).names = { "AI4", "" };
    auto& link = dynamic_cast<qxc_module&>(add(list, device_code::qx310, 4));
    // Names at positions 0 and 5 of the link module give "DO1; DO3".
    link.qx310.names[0] = "DO1";
    link.qx310.names[5] = "DO3";
    // The panel at address 41 shows as "Panel 1" in the address column.
    add(list, panel, 41);
    modules_model model;
    test::attach_model_tester(&model);
    model.set_modules(list);
    EXPECT_EQ(text(model, 1, 3), QStringLiteral("DI1"));
    EXPECT_EQ(text(model, 2, 3), QString());
    EXPECT_EQ(text(model, 3, 3), QStringLiteral("AI1; AI2; AI4"));
    EXPECT_EQ(text(model, 4, 3), QStringLiteral("DO1; DO3"));
    EXPECT_EQ(text(model, 5, 0), QStringLiteral("Panel 1"));
    EXPECT_EQ(text(model, 5, 1), QStringLiteral("Panel"));
}

TEST(modules_model, input_output_and_link_modules_share_31_addresses_and_panels_have_8)
{
    modules_model model;
    test::attach_model_tester(&model);
    std::vector<std::uint32_t> io_addresses;
    // Input, output and link modules taken in turn share addresses 1 to 31. After these 31, any
    // kind is refused.
    for (int i = 0; i < 31; ++i) {
        const std::uint32_t modif = i % 3 == 0 ? di16 : i % 3 == 1 ? ao8 : device_code::qx410;
        const QModelIndex added = model.add_module(modif, QModelIndex());
        ASSERT_TRUE(added.isValid()) << i;
        EXPECT_EQ(added.row(), model.rowCount() - 1);
        EXPECT_EQ(added.column(), 0);
        io_addresses.push_back(model.modules().at(static_cast<std::size_t>(added.row())).address);
    }
    EXPECT_EQ(io_addresses.front(), 1u);
    EXPECT_EQ(io_addresses.back(), 31u);
    for (std::uint32_t modif : { di16, do10, std::uint32_t(device_code::qx310) })
        EXPECT_FALSE(model.add_module(modif, QModelIndex()).isValid());
    // Panels have their own range, 41 to 48, and a ninth is refused.
    for (std::uint32_t a = 41; a <= 48; ++a) {
        const QModelIndex added = model.add_module(panel, QModelIndex());
        ASSERT_TRUE(added.isValid());
        EXPECT_EQ(model.modules().at(static_cast<std::size_t>(added.row())).address, a);
    }
    EXPECT_FALSE(model.add_module(panel, QModelIndex()).isValid());
    // Neither a processor nor a code the catalogue lacks is added.
    EXPECT_FALSE(model.add_module(device_code::processor_801, QModelIndex()).isValid());
    EXPECT_FALSE(model.add_module(12345, QModelIndex()).isValid());
    // One processor, 31 modules and 8 panels.
    EXPECT_EQ(model.rowCount(), 1 + 31 + 8);
}

TEST(modules_model, a_new_module_takes_the_lowest_free_address)
{
    modules_model model;
    test::attach_model_tester(&model);
    // After the processor at 0, four do10 modules take 1 to 4.
    for (int i = 0; i < 4; ++i)
        model.add_module(do10, QModelIndex());
    EXPECT_EQ(addresses(model), (std::vector<std::uint32_t> { 0, 1, 2, 3, 4 }));
    ASSERT_TRUE(model.removeRows(3, 1));
    EXPECT_EQ(addresses(model), (std::vector<std::uint32_t> { 0, 1, 2, 4 }));
    // With address 3 freed, the new ai8 takes 3 but is appended as the last row, which is why the
    // rows later read 0, 4, 3.
    const QModelIndex added = model.add_module(ai8, QModelIndex());
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(model.modules().at(static_cast<std::size_t>(added.row())).address, 3u);
    EXPECT_EQ(model.modules().at(static_cast<std::size_t>(added.row())).modif.value(), ai8);
    EXPECT_EQ(modules_model::state_of(model.modules().at(static_cast<std::size_t>(added.row()))),
        modules_model::row_state::same);

    // Rows outside the list, and ranges reaching the processor, are refused.
    EXPECT_FALSE(model.removeRows(4, 2));
    EXPECT_FALSE(model.removeRows(-1, 1));
    EXPECT_FALSE(model.removeRows(1, 0));
    EXPECT_FALSE(model.removeRows(0, 3));
    // Here a removal takes the whole range: addresses 1 and 2 go together.
    ASSERT_TRUE(model.removeRows(1, 2));
    EXPECT_EQ(addresses(model), (std::vector<std::uint32_t> { 0, 4, 3 }));
}

TEST(modules_model, a_module_only_the_device_reported_is_adopted_by_its_kind)
{
    module_list list;
    module& detected = add(list, do10, 1);
    // Nothing configured, only a reported 545.
    detected.modif = 0;
    detected.status_modif = 545;
    modules_model model;
    test::attach_model_tester(&model);
    model.set_modules(list);
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);

    // Another kind: a module of its own at the next free address.
    const QModelIndex other = model.add_module(di16, model.index(1, 3));
    ASSERT_TRUE(other.isValid());
    EXPECT_EQ(other.row(), 2);
    EXPECT_EQ(model.modules().at(2).address, 2u);
    EXPECT_EQ(model.modules().at(1).modif.value(), 0u);

    const QModelIndex current = model.index(1, 3);
    // A do10 matches the kind of row 1's reported module, so row 1 takes the reported 545 rather
    // than 530. The call returns the current index, adds no row and leaves the row matching the
    // device.
    const QModelIndex adopted = model.add_module(do10, current);
    EXPECT_EQ(adopted, current);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.modules().at(1).modif.value(), 545u);
    EXPECT_EQ(modules_model::state_of(model.modules().at(1)), modules_model::row_state::same);
    ASSERT_GE(cells.count(), 1);
    // The last dataChanged spans the whole row, columns 0 to 4.
    EXPECT_EQ(cells.last()[0].toModelIndex(), model.index(1, 0));
    EXPECT_EQ(cells.last()[1].toModelIndex(), model.index(1, 4));
}

TEST(modules_model, edits_of_address_and_modification_settle_the_row)
{
    module_list list;
    module& m = add(list, do10, 7);
    m.status_modif = 0;
    modules_model model;
    test::attach_model_tester(&model);
    model.set_modules(list);
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    // Edits go through UserRole with numbers.
    ASSERT_TRUE(model.setData(model.index(1, 2), 593u, Qt::UserRole));
    EXPECT_EQ(model.modules().at(1).modif.value(), 593u);
    EXPECT_EQ(modules_model::state_of(model.modules().at(1)), modules_model::row_state::same);
    ASSERT_TRUE(model.setData(model.index(1, 0), 9u, Qt::UserRole));
    EXPECT_EQ(text(model, 1, 0), QStringLiteral("9"));
    // A code the catalogue lacks is accepted but leaves the default modification; each of the
    // three edits emits one dataChanged.
    ASSERT_TRUE(model.setData(model.index(1, 2), 99999u, Qt::UserRole));
    EXPECT_EQ(model.modules().at(1).modif.value(), module_modif().value());
    EXPECT_EQ(cells.count(), 3);

    // EditRole, the groups column, a non-numeric address and an invalid index are all refused
    // without a signal.
    EXPECT_FALSE(model.setData(model.index(1, 2), 530u, Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(1, 3), QStringLiteral("DO1"), Qt::UserRole));
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("x"), Qt::UserRole));
    EXPECT_FALSE(model.setData(QModelIndex(), 1u, Qt::UserRole));
    EXPECT_EQ(cells.count(), 3);
}

TEST(modules_model, a_modification_keeps_the_rows_object_of_its_class)
{
    module_list list;
    add(list, 1041, 1);
    add(list, device_code::qx310, 2);
    modules_model model;
    model.set_modules(list);
    // A plain link module cannot become a module with ports, nor the other way round.
    EXPECT_FALSE(model.setData(model.index(1, 2), device_code::qx320, Qt::UserRole));
    EXPECT_FALSE(model.setData(model.index(2, 2), 1042u, Qt::UserRole));
    EXPECT_EQ(model.modules().at(1).modif.value(), 1041u);
    EXPECT_EQ(model.modules().at(2).modif.value(), device_code::qx310);
    EXPECT_TRUE(model.setData(model.index(1, 2), 1042u, Qt::UserRole));
    EXPECT_TRUE(model.setData(model.index(2, 2), device_code::comm_module, Qt::UserRole));
    EXPECT_EQ(model.modules().at(2).modif.value(), device_code::comm_module);
}

TEST(module_model, shows_the_modules_channel_type_and_binds_a_group)
{
    // Empty until set_module is called.
    module_model model;
    test::attach_model_tester(&model);
    EXPECT_EQ(model.rowCount(), 0);
    module m;
    m.modif = do10;
    m.set_group(4, "DO2");
    model.set_module(m, version());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Channel type"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Channel group"));
    EXPECT_EQ(text(model, 0, 0), QStringLiteral("Discrete output (10)"));
    EXPECT_EQ(text(model, 0, 1), QStringLiteral("DO2"));
    // The type cell's UserRole gives 4, the same group index set_group wrote and group() reads.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::UserRole).toUInt(), 4u);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.mimeTypes(), unit_mime_formats(mime_do_gr));

    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    // The group is edited by text in the default role; the type column and UserRole are refused.
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("DO7")));
    EXPECT_EQ(model.shown().group(4), "DO7");
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("DO8")));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("DO8"), Qt::UserRole));

    // Drops: a group of the module's kind binds; another kind or plain text does not.
    const unit_mime_data do_group(cnumber::parse("DO12"));
    const unit_mime_data di_group(cnumber::parse("DI3"));
    QMimeData plain;
    plain.setText(QStringLiteral("DO13"));
    // Only the DO group drop binds, so there are two dataChanged in all: one from the edit and one
    // from the drop.
    EXPECT_TRUE(model.dropMimeData(&do_group, Qt::CopyAction, -1, -1, model.index(0, 1)));
    EXPECT_EQ(model.shown().group(4), "DO12");
    EXPECT_FALSE(model.dropMimeData(&di_group, Qt::CopyAction, -1, -1, model.index(0, 1)));
    EXPECT_FALSE(model.dropMimeData(&plain, Qt::CopyAction, -1, -1, model.index(0, 1)));
    EXPECT_EQ(model.shown().group(4), "DO12");
    EXPECT_EQ(cells.count(), 2);

    module pi;
    pi.modif = 353;
    // A pulse input module switches the accepted drops to analog input groups.
    model.set_module(pi, version());
    EXPECT_EQ(model.mimeTypes(), unit_mime_formats(mime_ai_gr));
    EXPECT_EQ(text(model, 0, 0), QStringLiteral("Pulse input (8)"));
}

TEST(module_model, panel_buttons_come_from_the_panels_version)
{
    module m;
    m.modif = panel;
    m.set_group(0, "DI40");
    module_model model;
    test::attach_model_tester(&model);
    // The same panel modification with modpo 'D' and 'E'; the button count shown, 4 or 9, follows
    // the version passed to set_module.
    version old_panel { module_modif(panel) };
    old_panel.modpo = 'D';
    version new_panel { module_modif(panel) };
    new_panel.modpo = 'E';
    model.set_module(m, old_panel);
    EXPECT_EQ(text(model, 0, 0), QStringLiteral("Discrete input (panel buttons 4)"));
    EXPECT_EQ(text(model, 0, 1), QStringLiteral("DI40"));
    model.set_module(m, new_panel);
    EXPECT_EQ(text(model, 0, 0), QStringLiteral("Discrete input (panel buttons 9)"));
}

TEST(qxc_module_model, slots_show_their_kind_and_as_many_groups_as_it_carries)
{
    qxc_module m;
    m.modif = device_code::comm_module;
    auto& rvm = static_cast<qxc_module::slots_type&>(m);
    rvm.at(1).type = rvm_module_definition::in8;
    rvm.at(1).names = { "AI5", "AI6" };
    rvm.at(3).type = rvm_module_definition::in16;
    qxc_module_model model;
    test::attach_model_tester(&model);
    model.set_module(m);
    // Four slots as rows; the addresses read 1.1, 1.2, 2.1 and 2.2.
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 4);
    const char* headers[] = { "Address", "Type", "Group 1", "Group 2" };
    const char* address[] = { "1.1", "1.2", "2.1", "2.2" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(model.headerData(i, Qt::Horizontal).toString(), QString::fromLatin1(headers[i]));
        EXPECT_EQ(text(model, i, 0), QString::fromLatin1(address[i]));
    }
    EXPECT_EQ(text(model, 0, 1), QStringLiteral("No module"));
    EXPECT_EQ(text(model, 1, 1), QStringLiteral("8 inputs"));
    // The eight-input slot shows only its first name; its Group 2 stays empty although "AI6" is
    // stored.
    EXPECT_EQ(text(model, 1, 2), QStringLiteral("AI5"));
    EXPECT_EQ(text(model, 1, 3), QString());
    // UserRole of the type cell gives the kind's position: 1 for eight inputs, 2 for sixteen.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::UserRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(3, 1), Qt::UserRole).toInt(), 2);

    // Group 2 of an eight-input slot is flagged editable but is disabled and takes no drops; a
    // sixteen-input slot has it enabled.
    const Qt::ItemFlags group2 = model.flags(model.index(1, 3));
    EXPECT_TRUE(group2 & Qt::ItemIsEditable);
    EXPECT_FALSE(group2 & Qt::ItemIsEnabled);
    EXPECT_FALSE(group2 & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(model.index(1, 2)) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(model.index(3, 3)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.mimeTypes(), unit_mime_formats(mime_ai_gr));
}

TEST(qxc_module_model, kinds_are_chosen_by_position_and_groups_only_where_the_kind_has_them)
{
    qxc_module_model model;
    test::attach_model_tester(&model);
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    // Without set_module every slot has no module, so a group edit is refused until a kind is set.
    EXPECT_FALSE(model.setData(model.index(2, 2), QStringLiteral("AI1")));
    // Kinds are set by position in the default role; position 2 gives sixteen inputs.
    ASSERT_TRUE(model.setData(model.index(2, 1), 2));
    EXPECT_EQ(text(model, 2, 1), QStringLiteral("16 inputs"));
    ASSERT_TRUE(model.setData(model.index(2, 3), QStringLiteral("AI8"), Qt::UserRole));
    EXPECT_EQ(text(model, 2, 3), QStringLiteral("AI8"));
    const unit_mime_data ai_group(cnumber::parse("AI9"));
    // A dropped AI group binds to Group 1 of the slot.
    EXPECT_TRUE(model.dropMimeData(&ai_group, Qt::CopyAction, -1, -1, model.index(2, 2)));
    EXPECT_EQ(text(model, 2, 2), QStringLiteral("AI9"));
    // A position outside the kind table gives "none", which shows no groups.
    ASSERT_TRUE(model.setData(model.index(2, 1), 7));
    EXPECT_EQ(text(model, 2, 1), QStringLiteral("No module"));
    EXPECT_EQ(text(model, 2, 2), QString());
    // The address column and DisplayRole edits are refused. The four dataChanged come from the two
    // kind edits, the Group 2 edit and the drop.
    EXPECT_FALSE(model.setData(model.index(2, 0), 1));
    EXPECT_FALSE(model.setData(model.index(2, 1), 1, Qt::DisplayRole));
    EXPECT_EQ(cells.count(), 4);
}

} // namespace
