/*
 * Binds the cyclogram to the shared list page, which runs the table, inserts, removals and moves
 * through the hooks given here: the model, the capacity, captions, the default test and the move
 * step. The last moved stage is one file-wide string passed to the base by address, so every
 * cyclogram page shares it, and forget_last_moved_stage clears it.
 */
#include "gui/pages/process/cyclogram_editor.h"

#include "ui_cyclogram_editor.h"

#include "gui/models/cyclogram_model.h"
#include "zelta7/process/cyclogram.h"

namespace {

std::string last_moved_stage;

} // namespace

void forget_last_moved_stage()
{
    last_moved_stage.clear();
}

cyclogram_editor::cyclogram_editor(QWidget* parent)
    : process_list_editor(parent, process_list::stages, &last_moved_stage),
      ui_(std::make_unique<Ui::cyclogram_editor>())
{
    ui_->setupUi(this);
    set_up(ui_->stages, true);
}

cyclogram_editor::~cyclogram_editor() = default;

void cyclogram_editor::load(unit& u)
{
    // The cast only checks the type: a unit that is not a cyclogram throws std::bad_cast before
    // the base loads it.
    dynamic_cast<cyclogram&>(u);
    process_list_editor::load(u);
    // Runs after the base has made the model, since the captions are reached through it.
    store_default_captions();
}

unit_model* cyclogram_editor::make_model(unit& list)
{
    return new cyclogram_model(this, &dynamic_cast<cyclogram&>(list));
}

std::size_t cyclogram_editor::limit() const
{
    return cyclogram::capacity;
}

void cyclogram_editor::inserted()
{
    // A newly added stage has its shown caption stored at once, as the stages did at load.
    store_default_captions();
}

void cyclogram_editor::store_default_captions()
{
    // A stage's default caption carries its number, which the next removal or move changes;
    // stored, the name the user saw stays with the stage.
    if (auto* m = static_cast<cyclogram_model*>(model()))
        for (stage& s : m->stages())
            if (s.caption.empty())
                s.caption = s.caption_or_default();
}

std::string cyclogram_editor::caption_of(std::size_t row) const
{
    return static_cast<cyclogram_model*>(model())->stages().at(row).caption_or_default();
}

bool cyclogram_editor::is_default(std::size_t row) const
{
    return static_cast<cyclogram_model*>(model())->stages().at(row).is_default();
}

bool cyclogram_editor::model_move(int row, int step)
{
    auto* m = static_cast<cyclogram_model*>(model());
    // Any negative step moves the row one up, and zero or a positive step moves it one down. The
    // result is the model's.
    return step < 0 ? m->move_up(row) : m->move_down(row);
}
