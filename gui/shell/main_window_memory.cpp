/*
 * Fills three status-bar labels from the current selection: label 0 with the memory use of the
 * current panel or else the processor program, label 1 with scheme background image bytes, and
 * label 2 with the scheme element count. Each update reads only current state and rewrites or
 * hides its own label.
 */
#include "gui/shell/main_window.h"

#include "gui/shell/memory_status.h"
#include "zelta7/panels/panel_screen.h"
#include "zelta7/zelta7.h"

#include <QLabel>

namespace {

// Adds up the background image sizes of every screen in the list; an empty list gives 0.
std::size_t schemes_background_bytes(const msch_screens& list)
{
    std::size_t bytes = 0;
    for (const msch_screen& s : list)
        bytes += s.bg_image.size();
    return bytes;
}

// The first letter of the panels whose schemes count their elements together.
constexpr std::uint8_t scheme_element_count_letter = 'P';

} // namespace

void main_window::update_memory_status()
{
    // With no root loaded, the label keeps whatever text it had.
    if (!root_)
        return;
    QLabel* label = status_labels_[0];
    label->setTextFormat(Qt::RichText);
    // A panel as the current module wins; any other module, or none, falls through to the
    // processor's figures.
    if (const auto* p = dynamic_cast<const panel*>(current_module())) {
        const msch_screens& schemes = p->screens.mschs();
        label->setText(panel_memory_text(QString::fromStdString(p->display_name()), schemes.memory_use(false),
            schemes.memory_use(true), p->trends.memory_percent(p->ver)));
        return;
    }
    label->setText(processor_memory_text(root_->cpu.type_code(), root_->prog.total_blocks(),
        processor_memory_usage(*root_)));
}

void main_window::update_scheme_background_label()
{
    QLabel* label = status_labels_[1];
    const unit* u = current_unit();
    if (const auto* screen = dynamic_cast<const msch_screen*>(u)) {
        label->setText(screen_background_text(screen->bg_image.size()));
        label->show();
    } else if (const auto* list = dynamic_cast<const msch_screens*>(u)) {
        label->setText(schemes_background_text(schemes_background_bytes(*list)));
        label->show();
    } else {
        label->hide();
    }
}

void main_window::update_scheme_elements_label()
{
    QLabel* label = status_labels_[2];
    const unit* u = current_unit();
    // A screen counts with the screens of its own group: a faceplate with the faceplates.
    const unit* group = dynamic_cast<const msch_screen*>(u) ? u->parent() : dynamic_cast<const msch_screens*>(u);
    // The group is null when the unit is neither a screen nor a screen list, and a null group
    // hides the label.
    const panel* p = group ? find_parent_panel(*group) : nullptr;
    // A panel at a letter before 'P', such as 'N', hides the label.
    if (!p || p->ver.modpo < scheme_element_count_letter) {
        label->hide();
        return;
    }
    // A group of neither list kind still shows its label, with a count of 0.
    std::size_t elements = 0;
    if (const auto* schemes = dynamic_cast<const msch_screens*>(group))
        elements = schemes->total_elements();
    else if (const auto* faces = dynamic_cast<const msch_faces*>(group))
        elements = faces->total_elements();
    label->setText(scheme_elements_text(elements));
    label->show();
}
