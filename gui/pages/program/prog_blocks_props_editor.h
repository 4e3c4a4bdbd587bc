// The property sheet beside a program scene: the selected block's type, name, tips, public
// flag and inputs, a comment's colour, tips and stacking order, or, with no block selected,
// the view settings of the scene's subprogram. Every edit goes to the block or the settings
// at once. In the block dialog the sheet edits the dialog's copy of a block and touches no
// scene; there alone the name is editable.
#pragma once

#include "zelta7/unit.h"

#include "gui/framework/object_props.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/name_hash.h"

#include <QVariant>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

class program_block;
class program_scene;
class subprogram;

class prog_blocks_props_editor : public props_editor {
    Q_OBJECT
public:
    static constexpr std::size_t max_inputs = 32;

    // parent: the sheet that shows the properties.
    prog_blocks_props_editor(QObject* parent, bool in_block_dialog);
    ~prog_blocks_props_editor() override;

    // The sheet is driven through load_scene, not as a page.
    void load(unit&) override {}
    void store(unit&) override {}

    // The subprogram whose view settings the sheet shows when no block is; none in the block
    // dialog.
    void set_subprogram(::subprogram* sub);
    // The subprogram set, where it is now; null once it went.
    ::subprogram* bound_subprogram() const;
    // Binds the scene and the block (none: the view settings) and refreshes what is shown;
    // schema_view chooses the schema's settings or the flow diagram's.
    void load_scene(program_scene* scene, program_block* block, bool schema_view);

    void set_algorithm_value(QtProperty* p, std::uint32_t opcode);
    // The opcode of the current index; the catalogue's first row's for an index out of range.
    std::uint32_t algorithm_value(QtProperty* p) const;

    bool in_block_dialog() const { return in_dialog_; }
    program_block* block() const { return block_; }

    // The properties, for the page and the tests.
    struct input_props {
        QtVariantProperty* group = nullptr;
        QtVariantProperty* value = nullptr;
        QtVariantProperty* inversion = nullptr;
    };
    QtVariantProperty* type_prop = nullptr;
    QtVariantProperty* color_prop = nullptr;
    QtVariantProperty* name_prop = nullptr;
    QtVariantProperty* tip_prop = nullptr;
    QtVariantProperty* tip2_prop = nullptr;
    QtVariantProperty* tip3_prop = nullptr;
    QtVariantProperty* z_prop = nullptr;
    QtVariantProperty* public_prop = nullptr;
    std::array<input_props, max_inputs> inputs;
    QtVariantProperty* count_prop = nullptr;
    QtVariantProperty* background_prop = nullptr;
    QtVariantProperty* grid_prop = nullptr;
    QtVariantProperty* magnet_prop = nullptr;
    QtVariantProperty* order_prop = nullptr;
    QtVariantProperty* step_prop = nullptr;
    QtVariantProperty* off_x_prop = nullptr;
    QtVariantProperty* off_y_prop = nullptr;
    QtVariantProperty* scale_prop = nullptr;
    QtVariantProperty* debug_values_prop = nullptr;
    QtVariantProperty* trace0_prop = nullptr;
    QtVariantProperty* trace1_prop = nullptr;

signals:
    void scale_changed();

public slots:
    void on_change(QtProperty* property, const QVariant& value);

private:
    void show_block_properties();
    void fill_block();
    void update_properties();
    void apply_block_property(program_block* item, QtProperty* property, const QVariant& value);
    QtVariantProperty* add(int type, const char* name);

    bool in_dialog_;
    bool schema_view_ = true;
    program_scene* scene_ = nullptr;
    program_block* block_ = nullptr;
    unit_ref subprogram_;
};

// The first name, in range order, whose name hash equals the low 16 bits of value truncated
// toward zero; last when none does (and for a value that is no finite number).
template <class It>
It find_name_by_hash(It first, It last, float value)
{
    if (!std::isfinite(value) || std::abs(value) >= 9.2e18f)
        return last;
    const auto wanted = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(value)) & 0xFFFF);
    for (It it = first; it != last; ++it)
        if (name_hash(*it) == wanted)
            return it;
    return last;
}
