/*
 * The page for one channel group. load shows the group's caption in the field and puts a
 * channel_group_model over the group into the table; the model's changed signal is re-announced
 * through the page's emitter. The caption is written back on every keystroke through store. store
 * compares the field against shown_caption_, the text recorded at load, so an untouched caption is
 * never rewritten. copy clones the bound group. A paste is accepted only for a group of exactly
 * the same dynamic class, although paste itself writes nothing.
 */
#include "gui/pages/channels/channels_group_editor.h"

#include "ui_channels_group_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/models/channels_model.h"
#include "zelta7/channels/channel_group.h"

#include <QHeaderView>
#include <QMainWindow>

#include <typeinfo>

namespace {

constexpr int row_height = 20;
constexpr int min_row_height = 6;

} // namespace

channels_group_editor::channels_group_editor(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::channels_group_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    // The activation link to the main window is made only if one exists when the page is
    // constructed.
    if (QMainWindow* window = main_window_of(this))
        connect(ui_->chans, SIGNAL(activated(const QModelIndex&)), window, SLOT(on_activate(const QModelIndex&)));
    ui_->chans->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_->chans->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_->chans->setCornerButtonEnabled(false);
    ui_->chans->verticalHeader()->hide();
    // The minimum first: the header clamps the default to the minimum in force, and its own
    // (from the style and the font) lies above the rows' height.
    ui_->chans->verticalHeader()->setMinimumSectionSize(min_row_height);
    ui_->chans->verticalHeader()->setDefaultSectionSize(row_height);
    ui_->chans->verticalHeader()->setHighlightSections(false);
    ui_->chans->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui_->chans->setShowGrid(false);
    // The field holds at most caption_length characters, so a longer stored caption is cut when
    // shown.
    ui_->caption->setMaxLength(caption_length);
    connect(ui_->caption, &QLineEdit::textEdited, this, &channels_group_editor::on_caption_changed);
}

channels_group_editor::~channels_group_editor() = default;

channel_group* channels_group_editor::group() const
{
    return dynamic_cast<channel_group*>(bound());
}

void channels_group_editor::load(unit& u)
{
    auto& g = dynamic_cast<channel_group&>(u);
    ui_->caption->setText(to_qstring(g.get_caption()));
    // The baseline is read back from the field, not from the group, so it is the possibly
    // shortened text. For example, a 25-character caption shows as 19 characters; store then sees
    // field equal to baseline and the group keeps all 25.
    shown_caption_ = ui_->caption->text();
    auto* model = new channel_group_model(this, &g);
    connect(model, &channel_group_model::changed, this, &channels_group_editor::on_change);
    set_view_model(ui_->chans, model);
}

void channels_group_editor::store(unit& u)
{
    auto& g = dynamic_cast<channel_group&>(u);
    const QString text = ui_->caption->text();
    // An unchanged field leaves the group's caption as it is.
    if (text == shown_caption_)
        return;
    g.set_caption(to_std_string(text));
    // The baseline moves on, so each later keystroke is compared with what was last written.
    shown_caption_ = text;
}

unit* channels_group_editor::copy()
{
    channel_group* g = group();
    return g ? g->clone() : nullptr;
}

bool channels_group_editor::can_paste(const unit& u)
{
    // Each channel kind has a group class of its own; a copied group sits in no list that could
    // tell its kind.
    const channel_group* g = group();
    // typeid compares the most-derived classes. A group of another channel kind fails even though
    // the dynamic_cast to channel_group succeeds.
    return g && dynamic_cast<const channel_group*>(&u) && typeid(u) == typeid(*g);
}

void channels_group_editor::on_change(const unit& u)
{
    emitter().notify(u, 1);
}

void channels_group_editor::on_caption_changed(const QString&)
{
    channel_group* g = group();
    if (!g)
        return;
    // The caption is stored and then announced, so the project tree redraws with the new text.
    store(*g);
    emitter().notify(*g, 1);
}
