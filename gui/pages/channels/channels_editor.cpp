/*
 * A read-only tree page over the channel structure. load chooses a model by the unit's dynamic
 * type: a single group, a list of groups, or the channels collection. Any other unit leaves the
 * view with a null model. For analog input and output lists, load also fills the label under the
 * tree with the panel users' rights on limits, computed from the configured panels. Row activation
 * is forwarded to the main window found at construction; without one, activation does nothing
 * here.
 */
#include "gui/pages/channels/channels_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/models/channels_model.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channels.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/zelta7.h"

#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {

bool analog_list(const channel_groups& list)
{
    // Only the ai and ao kinds count as analog; every other list kind shows no rights label.
    const std::uint32_t kind = list.channel_type();
    return kind == channel_type_definition::ai || kind == channel_type_definition::ao;
}

} // namespace

channels_editor::channels_editor(QWidget* parent) : QTreeView(parent), rights_(new QLabel)
{
    make_emitter(this);
    setObjectName(QStringLiteral("channels_editor"));
    setUniformRowHeights(true);
    if (QMainWindow* window = main_window_of(this))
        connect(this, SIGNAL(activated(const QModelIndex&)), window, SLOT(on_activate(const QModelIndex&)));
    auto* layout = new QVBoxLayout(this);
    // The empty stretching widget takes the spare height, which keeps the rights label at the
    // bottom of the view.
    layout->addWidget(new QWidget, 1);
    layout->addWidget(rights_, 0);
}

void channels_editor::load(unit& u)
{
    // The label is hidden first, so a label shown for an earlier analog list does not stay visible
    // over another unit.
    rights_->hide();
    QAbstractItemModel* model = nullptr;
    if (auto* group = dynamic_cast<channel_group*>(&u)) {
        model = new channel_group_model(this, group);
    } else if (auto* list = dynamic_cast<channel_groups*>(&u)) {
        model = new channel_groups_model(this, list);
        if (analog_list(*list)) {
            const zelta7* root = list->root();
            // A list without a root yields an empty panel list, and the rights text is built from
            // no panels.
            const std::vector<const panel*> panels = root ? configured_panels(*root) : std::vector<const panel*>();
            rights_->setText(to_qstring(rig_list::channel_rights_text(panels, rig_area_lims, -1)));
            rights_->show();
        }
    } else if (auto* chans = dynamic_cast<channels*>(&u)) {
        model = new channels_model(this, chans, false);
    }
    // model can be null here when the unit matched none of the three kinds.
    set_view_model(this, model);
    header()->setSectionResizeMode(QHeaderView::Stretch);
}
