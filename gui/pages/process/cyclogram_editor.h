// The page of the cyclogram: its stages in a table under the units tool bar. Others name a
// stage by its position (next stages, stage parameters, regulators' cycle stages, scheme
// elements), so a stage is removed or moved only after the configuration has been asked who
// uses it, and every reference follows its stage afterwards. Every stage carries its caption,
// the shown default one included, from the page's load and every Add on.
#pragma once

#include "gui/pages/process/process_list_editors.h"

#include <memory>

namespace Ui {
class cyclogram_editor;
}

// The cyclogram page's memory of the last moved stage; forgotten with the other pages'.
void forget_last_moved_stage();

class cyclogram_editor : public process_list_editor {
    Q_OBJECT
public:
    explicit cyclogram_editor(QWidget* parent = nullptr);
    ~cyclogram_editor() override;

    // u must be the cyclogram (std::bad_cast otherwise); stages without a caption take the
    // one they show.
    void load(unit& u) override;
    // The list slots changed the stages already.
    void store(unit&) override {}

protected:
    unit_model* make_model(unit& list) override;
    std::size_t limit() const override;
    void inserted() override;
    std::string caption_of(std::size_t row) const override;
    bool is_default(std::size_t row) const override;
    bool model_move(int row, int step) override;

private:
    void store_default_captions();

    std::unique_ptr<Ui::cyclogram_editor> ui_;
};
