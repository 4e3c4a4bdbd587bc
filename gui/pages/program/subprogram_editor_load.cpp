// The subprogram page's loading and storing, its controls, and the commands it forwards to the
// code editor and the schema.
#include "gui/pages/program/subprogram_editor.h"

#include "ui_subprogram_editor.h"

#include "common/exception.h"
#include "common/s11n_xml.h"
#include "common/translation.h"
#include "common/validator.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/object_props.h"
#include "gui/framework/shown_values.h"
#include "gui/models/block_info_model.h"
#include "gui/models/program_model.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_highlighter.h"
#include "gui/pages/program/prog_blocks_props_editor.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_toolbars.h"
#include "gui/pages/program/wrap_data.h"
#include "platform/help.h"
#include "zelta7/devices/configuration_validation.h"
#include "zelta7/debugger/break_point.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/block_listing.h"
#include "zelta7/zelta7.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTabBar>
#include <QTextBrowser>
#include <QTextCursor>

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace {

// The first processor letter whose programs may be drawn as schemas and called; the first
// whose subprograms may be called dynamically.
constexpr std::uint8_t schema_letter = 'D';
// Both letters are compared with the processor's version letter by byte order: F, for example,
// reaches the schema letter but not the dynamic one.
constexpr std::uint8_t dynamic_letter = 'M';

std::uint8_t processor_letter(const zelta7* root)
{
    // With no root the letter is 0, below both thresholds, so schemas and dynamic calls are both
    // off.
    return root ? root->cpu.ver.modpo : 0;
}

bool debugging(const zelta7* root)
{
    return root && root->debug.run_state != debug_data::not_running;
}

class wait_cursor {
public:
    // The override cursor is set on construction and restored on destruction, so a throw while it
    // lives still restores it; copying is barred so each set has exactly one restore.
    wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~wait_cursor() { QApplication::restoreOverrideCursor(); }
    wait_cursor(const wait_cursor&) = delete;
    wait_cursor& operator=(const wait_cursor&) = delete;
};

// The caption a subprogram keeps when given text: what the operator panel can show of it.
std::string stored_caption(const std::string& text)
{
    // A throwaway subprogram applies set_caption's own rules to the text, so the result is what a
    // real subprogram would keep of it.
    subprogram probe;
    probe.set_caption(text);
    return probe.caption();
}

// Keeps the order of a name list that an edit took apart and put together again unchanged.
void keep_order_if_same(std::vector<name_hash_record>& now, const std::vector<name_hash_record>& before)
{
    // Lists of different length cannot hold the same records, so the new order stays.
    if (now.size() != before.size())
        return;
    // Ordering by every field makes lists with the same records sort alike, e.g. b, a and a, b
    // both sort to a, b.
    const auto less = [](const name_hash_record& a, const name_hash_record& b) {
        return std::tie(a.name, a.cap_hash, a.name_hash, a.fake) < std::tie(b.name, b.cap_hash, b.name_hash, b.fake);
    };
    std::vector<name_hash_record> x = now;
    std::vector<name_hash_record> y = before;
    std::sort(x.begin(), x.end(), less);
    std::sort(y.begin(), y.end(), less);
    // With the same records the old order is put back, so a schema store that removed and added
    // the same names leaves the list as the project held it.
    if (x == y)
        now = before;
}

} // namespace

void subprogram_editor::unbind()
{
    // Updates stop and the name lists are detached before the base class unbinds, so no editor
    // keeps pointers into the subprogram or its program.
    texts_->stop_updates();
    texts_->set_name_lists(nullptr, nullptr);
    schema.stop_updates();
    diagram.stop_updates();
    props_editor_->set_subprogram(nullptr);
    show_members(nullptr);
    // Row edits still pending belong to the group being left and are dropped.
    rows_edited_ = false;
    view_editor::unbind();
}

::program* subprogram_editor::bound_program() const
{
    ::subprogram* s = subprogram();
    // Null for an unbound page and for a subprogram whose parent is not a program.
    return s ? dynamic_cast<::program*>(s->parent()) : nullptr;
}

// ---- loading --------------------------------------------------------------------------------

void subprogram_editor::load(unit& u)
{
    // Only subprograms are loaded; any other unit makes the reference cast throw std::bad_cast.
    auto& s = dynamic_cast<::subprogram&>(u);
    if (highlighter_) {
        if (::program* prog = dynamic_cast<::program*>(s.parent())) {
            // The highlighter learns the names the texts declare now; the program keeps its
            // list as the project holds it, which a visit must not change.
            const std::vector<name_hash_record> kept = prog->names;
            // check_public_declarations rewrites prog->names; the copy taken just before is put
            // back once the highlighter has read the new list.
            check_public_declarations(*prog);
            highlighter_->set_public_names(prog->names);
            prog->names = kept;
        }
    }
    {
        // The tab follows the view; the fill below is the only one.
        const QSignalBlocker quiet(ui_->tabWidget);
        // The text tab is index 0 and the schema tab 1; the blocker keeps the tab change from
        // filling the page a second time.
        ui_->tabWidget->setCurrentIndex(s.view.value() == SUBPROGRAM_SCHEMA ? 1 : 0);
    }
    // The caption as the project holds it is kept so store and live_caption can return to it.
    loaded_caption_ = s.caption();
    load_view(s);
}

void subprogram_editor::load_view(::subprogram& s)
{
    ::program* prog = dynamic_cast<::program*>(s.parent());
    if (s.is_generated()) {
        if (zelta7* r = root()) {
            // A generated subprogram gets its blocks from the root and its text from their
            // listing; without a root it keeps what it has.
            program::generate_blocks(*r, s);
            std::string listing;
            int services = 0;
            list_blocks(s, listing, services);
            s.set_text(listing, false, false);
        }
    }
    // A load shows the group as the project holds it: the member buttons edit its rows in
    // place, so rows edited and left unstored (a store refused them) are built again from the
    // group's text, and no edit of the rows is pending.
    loaded_rows_.clear();
    // std::exchange reads the pending flag and clears it in one step.
    const bool rows_left = std::exchange(rows_edited_, false);
    if (s.type.value() == SUBPROGRAM_GROUP) {
        if (rows_left) {
            show_members(nullptr);
            // Setting the group's text onto itself rebuilds the rows; the table lets go of the old
            // rows first, since they are replaced.
            s.set_text(s.get_text(), true, true);
        }
        // This snapshot is what store_group compares the rows with to see whether they changed.
        loaded_rows_.assign(s.begin(), s.end());
        show_members(&s);
    } else {
        show_members(nullptr);
    }
    texts_->start_updates();
    schema.start_updates();
    diagram.start_updates();

    {
        // The blocker keeps the filled field from reaching on_id_changed, which would set the
        // caption live.
        const QSignalBlocker quiet_caption(ui_->caption);
        ui_->caption->setText(to_qstring(s.caption()));
    }
    // The field's text is kept rather than the caption, since the field may show less; store and
    // live_caption compare the field with this.
    loaded_field_ = ui_->caption->text();
    ui_->description->setPlainText(to_qstring(s.description));
    loaded_description_ = ui_->description->toPlainText();
    ui_->called->setChecked(s.called);
    ui_->is_show_debug_values->setChecked(s.scheme_settings.show_dbg_values);
    ui_->dyn->setChecked(s.dyn);

    ui_->graphicsView_schema->centerOn(0, 0);
    ui_->graphicsView_diagram->centerOn(0, 0);

    auto* proxy = static_cast<block_info_proxy_model*>(palette_->model());
    proxy->set_schema_mode(schema_tab_current());
    proxy->invalidate();

    if (ui_->tabWidget->currentWidget() == ui_->text_tab) {
        texts_->setPlainText(to_qstring(s.get_text()));
        loaded_text_ = texts_->toPlainText();
        if (!dialog_mode)
            texts_->load_points(s.is_generated() ? -1 : s.index());
        texts_->load_wraps();
        if (prog)
            texts_->set_name_lists(&prog->ids, &prog->names);
        if (s.marker != -1) {
            QTextCursor cursor = texts_->textCursor();
            // A saved place is held inside the document: for the text abc, characterCount is 4, so
            // a marker of 10 lands at 3.
            cursor.setPosition(std::min<int>(s.marker, texts_->document()->characterCount() - 1));
            texts_->setTextCursor(cursor);
        }
    } else if (schema_tab_current()) {
        schema.load_subprogram(&s);
        props_editor_->set_subprogram(&s);
        props_editor_->load_scene(&schema, nullptr, true);
        fill_block_combo(schema_blocks_combo_, schema.blocks());
        on_scale_changed();
    }
    update_controls(nullptr);
}

// ---- controls -------------------------------------------------------------------------------

void subprogram_editor::update_controls(const QGraphicsItem* element)
{
    ::subprogram* s = subprogram();
    if (!s)
        return;
    const zelta7* r = root();
    const std::uint8_t letter = processor_letter(r);
    const bool g = s->is_generated();
    const bool grp = s->type.value() == SUBPROGRAM_GROUP;
    const bool run = debugging(r);
    const bool text_view = s->view.value() == SUBPROGRAM_TEXT;
    // Editing needs a subprogram that is neither a group nor generated, outside dialog mode, on a
    // processor letter of D or later.
    const bool editable = !grp && !dialog_mode && letter >= schema_letter && !g;
    const bool schema_now = schema_tab_current();

    ui_->export_2->setVisible(!g);
    ui_->import_2->setVisible(!g);
    ui_->groups->setVisible(grp);
    props_sheet_->setVisible(editable && schema_now);
    ui_->props_label->setVisible(editable && schema_now);
    ui_->called->setVisible(editable && text_view);
    ui_->is_show_debug_values->setVisible(editable || g);
    ui_->dyn->setVisible(editable && letter >= dynamic_letter && text_view);
    ui_->dyn->setEnabled(s->called);
    // The schema tab opens only for an editable subprogram whose view is not text.
    ui_->tabWidget->setTabEnabled(1, editable && !text_view);
    ui_->caption->setVisible(!g);
    ui_->description->setVisible(!g);
    ui_->description_lb->setVisible(!g);
    ui_->label->setVisible(!grp && !g);
    ui_->available_blocks->setVisible(!g && !grp);
    // Outside dialog mode the text is read-only while debugging, for a generated subprogram, or
    // when the view is not text; in dialog mode it stays writable.
    texts_->setReadOnly(!dialog_mode && (run || g || !text_view));

    if (ui_->tabWidget->currentWidget() == ui_->text_tab) {
        texts_->viewport()->update();
    } else if (schema_now) {
        const bool stop = !run;
        const int i = schema_blocks_combo_->currentIndex();
        auto* b = dynamic_cast<program_block*>(const_cast<QGraphicsItem*>(element));
        const auto* a = dynamic_cast<const program_arrow*>(element);
        // Combo index 0 counts as no block chosen; block commands also need the debugger stopped
        // and the element to be a program block.
        const bool chosen = stop && i != 0 && b;
        bool plain = false;
        std::uint32_t min_args = 0;
        std::uint32_t max_args = 0;
        if (b) {
            const cnumber ref = cnumber::parse(b->name);
            // Only a block whose name is no channel, table or regulator reference opens its
            // properties.
            plain = !ref.is_channel() && ref.group != cnumber::table_code && ref.group != cnumber::regulator_code;
            const block_info& info = block_type(b->type.value()).definition();
            min_args = info.min_args;
            max_args = info.max_args;
        }
        properties_action->setEnabled(chosen && plain);
        // Pins follow the type's argument range: a block of a type taking 2 to 4 arguments with 4
        // inputs can lose a pin but not gain one.
        add_pin_action->setEnabled(chosen && b->inputs.size() < max_args);
        remove_pin_action->setEnabled(chosen && min_args < b->inputs.size());
        // Removal works on a chosen block or on any arrow.
        remove_block_action->setEnabled(stop && ((i != 0 && b) || a));
        reroute_action->setEnabled(stop && schema.has_links());
        reroute_current_action->setEnabled(stop && schema.has_links());
        mouse_lock_action->setIcon(
            QIcon(s->is_lock ? QStringLiteral(":/images/lock.png") : QStringLiteral(":/images/lock_open.png")));
        schema.update_blocks();
    }

    if (grp)
        update_group_toolbar();
    // A group page shows the member table and its toolbar in place of the text and schema editors.
    ui_->stackedWidget->setVisible(!grp);
    sub_toolbar_->setVisible(grp);
    ui_->horizontal_buttons->setAlignment(ui_->is_show_debug_values, Qt::AlignRight);
}

// ---- storing --------------------------------------------------------------------------------

bool subprogram_editor::can_leave()
{
    if (unit* u = bound()) {
        try {
            store(*u);
        } catch (...) {
            // Any exception from the store keeps the page: the caller sees false.
            return false;
        }
    }
    return true;
}

void subprogram_editor::store(unit& u)
{
    auto& s = dynamic_cast<::subprogram&>(u);
    // A generated subprogram is never stored from the page; only the text highlight is cleared.
    if (s.is_generated()) {
        clear_highlight();
        return;
    }
    ::program* prog = dynamic_cast<::program*>(s.parent());
    const std::string old = loaded_caption_;
    const QString field = ui_->caption->text();
    // The field showing what the load put there leaves the caption as the project has it,
    // also one longer than the field takes.
    const bool caption_changed = field != loaded_field_;
    // An unchanged field keeps the old caption even when it is longer than the field holds; a
    // changed one is judged in the form a subprogram keeps.
    const std::string c = caption_changed ? stored_caption(field.toStdString()) : old;
    if (caption_changed) {
        // The checks judge the caption as it is kept: what the operator panels can show of
        // the typed text, which may be nothing at all.
        const std::string trimmed = boost::algorithm::trim_copy(c);
        // refuse puts the old caption back outside dialog mode, where on_id_changed may already
        // have set the typed one, and then throws.
        const auto refuse = [&](const char* text) {
            if (!dialog_mode)
                s.set_caption(old);
            THROW_LOGGED(exception(tr_utf8("subprogram_editor", text)));
        };
        if (trimmed.empty())
            refuse(QT_TRANSLATE_NOOP("subprogram_editor", "Caption must be not empty"));
        // A caption whose hash caption_hash_in_use reports as taken, given the subprogram's index
        // and the program, is refused.
        if (prog && caption_hash_in_use(static_cast<std::size_t>(s.index()), *prog, name_hash(trimmed)))
            refuse(QT_TRANSLATE_NOOP("subprogram_editor", "Same caption already exist"));
    }

    if (s.type.value() == SUBPROGRAM_GROUP) {
        try {
            // A group that fails its checks gets its old caption back outside dialog mode, and the
            // exception goes on to the caller.
            store_group(s);
        } catch (...) {
            if (!dialog_mode)
                s.set_caption(old);
            throw;
        }
        // A group stores only its rows and caption; the rename steps, description, flags, text and
        // schema below are skipped for it.
        loaded_caption_ = s.caption();
        show_kept_caption(s, caption_changed);
        return;
    }

    // On a rename from A to B, every group row holding A's hash gets B's hash as its first
    // argument, and name records under A's hash move to B's, so memberships and names follow the
    // caption.
    if (prog && c != old) {
        const std::uint32_t from = name_hash(old);
        const std::uint32_t to = name_hash(c);
        for (::subprogram& g : *prog) {
            if (g.type.value() != SUBPROGRAM_GROUP)
                continue;
            for (block& member : g)
            {
                std::uint32_t h = 0;
                // The hash is stored as the float value of the row's first argument.
                if (first_arg_hash(member, h) && h == from)
                    member.args[0] = block_arg(static_cast<float>(to));
            }
        }
        for (name_hash_record& r : prog->names)
            if (r.cap_hash == from)
                r.cap_hash = to;
    }
    if (s.caption() != c)
        s.set_caption(c);
    if (prog)
        update_subprogram_names(*prog);

    // A description is kept as the file gives it back, and shown so at once.
    if (ui_->description->toPlainText() != loaded_description_) {
        // read_back passes the text through the XML rules, so the kept description equals what a
        // saved file gives back.
        s.description = s11n::xml::read_back(ui_->description->toPlainText().toStdString());
        show_kept_text(*ui_->description, to_qstring(s.description));
        loaded_description_ = ui_->description->toPlainText();
    }
    s.called = ui_->called->isChecked();
    s.scheme_settings.show_dbg_values = ui_->is_show_debug_values->isChecked();
    s.dyn = ui_->dyn->isChecked();
    clear_highlight();

    if (ui_->tabWidget->currentWidget() == ui_->text_tab) {
        const QString now = texts_->toPlainText();
        if (now != loaded_text_) {
            const QString before = to_qstring(s.get_text());
            const wait_cursor busy;
            s.set_text(now.toStdString(), false, true);
            // Changes of blanks alone keep the blocks, e.g. one added empty line; any other change
            // of the text drops them.
            if (remove_blanks(now) != remove_blanks(before))
                s.clear_blocks();
            show_kept_text(*texts_, to_qstring(s.get_text()));
            loaded_text_ = texts_->toPlainText();
        }
        if (!dialog_mode)
            texts_->sync_points();
        texts_->store_wraps();
        // A cursor never moved leaves the subprogram without a place, as it was loaded.
        if (s.marker != -1 || texts_->textCursor().position() != 0)
            s.marker = texts_->textCursor().position();
    } else if (schema_tab_current()) {
        const std::string records_before = join_record_texts(s.poses);
        std::vector<name_hash_record> names_before;
        if (prog) {
            names_before = prog->names;
            // Names under both captions are taken out before the schema store adds its own; if the
            // store throws, the list is put back as it was.
            prog->remove_subprogram_names(c);
            prog->remove_subprogram_names(old);
        }
        try {
            schema.store(s);
        } catch (...) {
            if (prog)
                prog->names = names_before;
            throw;
        }
        if (prog)
            keep_order_if_same(prog->names, names_before);
        // The text follows the records when they changed; an unchanged schema keeps the text
        // the project holds.
        const std::string text = join_record_texts(s.poses);
        // The text is rewritten only when the records changed and their joined text differs from
        // the one held.
        if (text != records_before && text != s.get_text())
            s.set_text(text, false, true);
    }
    loaded_caption_ = s.caption();
    show_kept_caption(s, caption_changed);
}

void subprogram_editor::show_kept_caption(const ::subprogram& s, bool changed)
{
    // A typed caption kept in another form (trailing blanks dropped, characters the panels
    // lack blanked) shows as kept at once, as opening the file will show it. An untouched
    // field goes on showing what the load put there.
    if (changed)
        show_kept_text(*ui_->caption, to_qstring(s.caption()));
    loaded_field_ = ui_->caption->text();
}

// ---- copy and paste -------------------------------------------------------------------------

bool subprogram_editor::can_copy()
{
    // Copying is offered whenever the page is bound.
    return bound() != nullptr;
}

unit* subprogram_editor::copy()
{
    ::subprogram* s = subprogram();
    if (!s)
        return nullptr;
    // The current tab first copies its selection to the clipboard; the store then keeps the page's
    // edits in the subprogram copied below.
    if (ui_->tabWidget->currentWidget() == ui_->text_tab)
        texts_->copy();
    else if (schema_tab_current())
        schema.on_menu_copy();
    store(*s);
    // The caller gets a fresh heap copy taken after the store, so it holds the edits still on
    // screen.
    return new ::subprogram(*s);
}

bool subprogram_editor::can_paste(const unit& u)
{
    return dynamic_cast<const ::subprogram*>(&u) != nullptr;
}

void subprogram_editor::paste(const unit&)
{
    // The unit passed is not read: the current tab pastes from the clipboard, and the subprogram
    // is notified afterwards.
    if (ui_->tabWidget->currentWidget() == ui_->text_tab)
        texts_->paste();
    else if (schema_tab_current())
        schema.on_menu_paste();
    if (::subprogram* s = subprogram())
        emitter().notify(*s, 1);
}

// ---- view state -----------------------------------------------------------------------------

void subprogram_editor::save_state(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("SubprogramEditor"));
    // Both splitter states go under the SubprogramEditor group; restore_state reads the same keys.
    settings.setValue(QStringLiteral("vsplitter"), ui_->splitter->saveState());
    settings.setValue(QStringLiteral("hsplitter"), ui_->splitter_2->saveState());
    settings.endGroup();
}

void subprogram_editor::restore_state(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("SubprogramEditor"));
    ui_->splitter->restoreState(settings.value(QStringLiteral("vsplitter")).toByteArray());
    ui_->splitter_2->restoreState(settings.value(QStringLiteral("hsplitter")).toByteArray());
    settings.endGroup();
}

// ---- insertion ------------------------------------------------------------------------------

void subprogram_editor::insert_element(QModelIndex index)
{
    ::subprogram* s = subprogram();
    if (!s || s->is_generated() || ui_->tabWidget->currentWidget() != ui_->text_tab)
        return;
    // The palette row's user-role text is parsed as a reference; an invalid one inserts nothing.
    const cnumber ref = cnumber::parse(index.data(Qt::UserRole).toString().toStdString());
    if (!ref.is_valid())
        return;
    std::string text = ref.to_text();
    // When the program inserts ids and has one for the reference, the id text replaces the
    // reference text.
    if (::program* prog = bound_program(); prog && prog->insert_id) {
        const prog_id id = prog->get_prog_id(ref, true);
        if (!id.id.empty())
            text = id.id;
    }
    texts_->insertPlainText(to_qstring(text));
}

void subprogram_editor::insert_block(QModelIndex index)
{
    ::subprogram* s = subprogram();
    // A subprogram in schema view takes no blocks from here.
    if (!s || s->is_generated() || s->view.value() == SUBPROGRAM_SCHEMA || !index.isValid())
        return;
    if (ui_->tabWidget->currentWidget() == ui_->text_tab) {
        texts_->setFocus();
        // A palette row shown as X inserts X() at the cursor.
        texts_->insertPlainText(index.data(Qt::DisplayRole).toString() + QStringLiteral("()"));
    } else if (schema_tab_current()) {
        schema.add_block(static_cast<std::uint32_t>(index.data(Qt::UserRole).toInt()));
        fill_block_combo(schema_blocks_combo_, schema.blocks());
        // The added block goes onto the schema's undo stack, after the block list is refilled.
        schema.push_undo();
    }
}

// ---- palette description and help -----------------------------------------------------------

void subprogram_editor::fill_description(QTextBrowser* brows, block_type block_tag)
{
    brows->clear();
    const block_info& info = block_tag.definition();
    QTextCursor cursor(brows->document());
    QTextCharFormat bold;
    // A weight of 75 is Qt's bold weight.
    bold.setFontWeight(75);
    cursor.insertText(QString::fromStdString(info.key) + QStringLiteral("\n"), bold);
    const std::string group_caption = info.group.definition().caption;
    // Equal bounds show one number, e.g. 2; otherwise a range such as from 1 to 4.
    const QString count = info.min_args == info.max_args
        ? QString::number(info.min_args)
        : tr("from %1 to %2").arg(info.min_args).arg(info.max_args);
    cursor.insertText(tr("Type: %1\nGroup: %2\nArguments: %3")
                          .arg(QString::fromStdString(info.caption), QString::fromStdString(group_caption), count)
                          + QStringLiteral("\n"),
                      QTextCharFormat());
    cursor.insertHtml(QStringLiteral("<a href=\"help\">Help</a>"));
}

void subprogram_editor::block_selection_changed(QModelIndex current, QModelIndex)
{
    if (current.isValid())
        fill_description(ui_->block_description, block_type(static_cast<std::uint32_t>(current.data(Qt::UserRole).toInt())));
}

void subprogram_editor::blocks_group_changed(int)
{
    auto* proxy = static_cast<block_info_proxy_model*>(palette_->model());
    proxy->set_group(combo_value<block_group_definition>(ui_->blocks_group).value());
    proxy->invalidate();
}

void subprogram_editor::show_block_help(QString block)
{
    // Without a window the help is opened with 0 as the window id.
    show_help(window() ? window()->effectiveWinId() : 0, help_topic_path(QStringLiteral("block_") + block));
}

void subprogram_editor::on_anchor_clicked(QUrl)
{
    // The link's URL is not read: help and the description follow the palette's current row.
    const QModelIndex current = palette_->currentIndex();
    if (!current.isValid())
        return;
    show_block_help(current.data(Qt::DisplayRole).toString());
    fill_description(ui_->block_description, block_type(static_cast<std::uint32_t>(current.data(Qt::UserRole).toInt())));
}

// ---- symbols and messages -------------------------------------------------------------------

void subprogram_editor::go_to_symbol(const break_point& where)
{
    ::subprogram* s = subprogram();
    if (!s)
        return;
    // A text-view subprogram shows the symbol in the text tab; any other view selects it in the
    // schema.
    if (s->view.value() == SUBPROGRAM_TEXT) {
        ui_->tabWidget->setCurrentWidget(ui_->text_tab);
        texts_->select_symbol(s->is_generated(), where);
        texts_->viewport()->update();
    } else {
        ui_->tabWidget->setCurrentWidget(ui_->schema_tab);
        schema.select_symbol(where.bname);
    }
    update_controls(nullptr);
}

void subprogram_editor::go_to_reference(const std::string& text)
{
    ::subprogram* s = subprogram();
    if (!s)
        return;
    if (s->view.value() == SUBPROGRAM_TEXT) {
        ui_->tabWidget->setCurrentWidget(ui_->text_tab);
        texts_->find_text(text);
        texts_->viewport()->update();
    } else {
        ui_->tabWidget->setCurrentWidget(ui_->schema_tab);
        schema.select_by_reference(text);
    }
    update_controls(nullptr);
}

void subprogram_editor::focus_field(const validator_message& m)
{
    ::subprogram* s = subprogram();
    if (!s)
        return;
    // A field of -1 or past the block count falls back to the message's symbol; with neither, only
    // the controls are refreshed.
    if (m.field != -1 && static_cast<std::size_t>(m.field) < s->size()) {
        break_point where;
        where.hash = static_cast<std::uint32_t>(m.field);
        where.bname = s->at(static_cast<std::size_t>(m.field)).title_at(static_cast<std::size_t>(m.field));
        go_to_symbol(where);
    } else if (!m.symbol.empty()) {
        go_to_reference(m.symbol);
    }
    update_controls(nullptr);
}

// ---- zoom and the schema's commands ---------------------------------------------------------

void subprogram_editor::zoom_by(int step)
{
    ::subprogram* s = subprogram();
    if (!s)
        return;
    const std::int64_t next = static_cast<std::int64_t>(s->scheme_settings.grid_scale) + step;
    std::uint32_t scale = static_cast<std::uint32_t>(next);
    // The scale is kept between 10 and 200: 12 − 5 = 7 becomes 10, and 198 + 5 = 203 becomes 200.
    if (next < 0 || next > 200)
        scale = 200;
    else if (next < 10)
        scale = 10;
    s->scheme_settings.grid_scale = scale;
    on_scale_changed();
    // The properties editor reloads the scene at the new scale.
    props_editor_->load_scene(&schema, nullptr, schema_tab_current());
    schema.update_coords_label();
}

void subprogram_editor::zplus_clicked()
{
    zoom_by(5);
}

void subprogram_editor::zminus_clicked()
{
    zoom_by(-5);
}

void subprogram_editor::on_rem_points()
{
    schema.clear_breakpoints();
}

void subprogram_editor::on_route()
{
    if (schema_tab_current())
        schema.on_route();
}

void subprogram_editor::on_route_current()
{
    if (schema_tab_current())
        schema.on_route_current();
}

void subprogram_editor::on_rel_align()
{
    if (schema_tab_current())
        schema.on_rel_align(qobject_cast<QAction*>(sender()));
}

void subprogram_editor::on_abs_align()
{
    if (schema_tab_current())
        schema.on_abs_align(qobject_cast<QAction*>(sender()));
}

void subprogram_editor::on_list_index_changed(int index)
{
    if (!schema_tab_current())
        return;
    schema.clearSelection();
    // Combo item data counts blocks from one, with 0 for no block: 3 selects and centres
    // blocks[2].
    const unsigned n = schema_blocks_combo_->itemData(index, Qt::UserRole).toUInt();
    const std::vector<program_block*> blocks = schema.blocks();
    if (n != 0 && n - 1 < blocks.size()) {
        schema.select_and_center(blocks[n - 1]);
        props_editor_->load_scene(&schema, blocks[n - 1], true);
    }
    update_controls(nullptr);
}

// ---- other slots ----------------------------------------------------------------------------

void subprogram_editor::on_tab_update(int)
{
    if (::subprogram* s = subprogram())
        load_view(*s);
}

void subprogram_editor::on_tab_save(int)
{
    // Changing tabs while debugging stores nothing.
    if (debugging(root()))
        return;
    if (::subprogram* s = subprogram())
        store(*s);
}

void subprogram_editor::on_lock_changed()
{
    // The lock flag is toggled, and the refresh below shows its icon.
    if (::subprogram* s = subprogram())
        s->is_lock = !s->is_lock;
    update_controls(nullptr);
}

void subprogram_editor::on_id_changed(QString text)
{
    // In dialog mode the caption is not updated as it is typed; only the store sets it.
    if (dialog_mode)
        return;
    if (::subprogram* s = subprogram()) {
        s->set_caption(live_caption(text));
        emitter().notify(*s, 1);
    }
}

std::string subprogram_editor::live_caption(const QString& field) const
{
    // Back at what the load showed, the caption is the project's again, also one longer than
    // the field. A text that keeps nothing (blanks, characters the panels lack) is no caption:
    // the subprogram keeps its own until the field holds one, which the store then checks.
    const std::string typed = field.toStdString();
    const bool keeps_nothing = boost::algorithm::trim_copy(stored_caption(typed)).empty();
    // The field as loaded gives the loaded caption; a field of blanks alone also keeps it; any
    // other text is the caption at once.
    return field == loaded_field_ || keeps_nothing ? loaded_caption_ : typed;
}

void subprogram_editor::emit_point_added()
{
    // The breakpoint signal goes out only while debugging; the subprogram is notified in every
    // case.
    if (debugging(root()))
        emit breakpoint_added();
    if (::subprogram* s = subprogram())
        emitter().notify(*s, 1);
}

void subprogram_editor::clear_highlight()
{
    // A null cursor and an invalid colour take any line highlight off the text.
    texts_->highlight_line(QTextCursor(), QColor());
}

void subprogram_editor::on_go_to(std::string sym, std::string body)
{
    // Only a bound page forwards the jump, naming its unit.
    if (unit* u = bound())
        emit go_to(*u, sym, body);
}
