// What a page keeps of a typed text is what the project file holds and what opening shows: in
// the real window over the most complete configuration, a text typed into a page's field (or
// its dialog), stored and left, shows the same when its page is shown again before saving and
// after the saved file was opened in a new window, and that file, opened and saved again, is
// the same file. A page that refuses the text shows the project's value again, and that is
// what the file holds. One row per kind of text field, and rows where a tab or a line feed is
// pasted into a line the operator panels show: the field shows a blank in its place at once.
// A visit to such a line whose project text holds a control character changes nothing.
#include "gui/pages/channels/channel_window_support.h"

#include "gui/framework/multi_line_edit.h"
#include "gui/shell/application.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/state_screen.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/table.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include "support/awkward_texts.h"
#include "support/full_config.h"
#include "support/project_text.h"

#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Multi-line fields take a text with line feeds and blanks around and inside too.
const QString& multi_line_text()
{
    static const QString text = QStringLiteral("\n  Feed line \n\n<&>\"' \n");
    return text;
}

// Texts with control characters, as a paste from another program brings them into a line.
const std::vector<QString>& pasted_texts()
{
    static const std::vector<QString> texts {
        QStringLiteral("a\tb"),
        QStringLiteral("line1\nline2"),
        QStringLiteral("\tPump 2\r\n") + QChar(0x7F),
    };
    return texts;
}

// Each character as a key press with its text, as a keyboard of any layout types it; a line
// feed is the Return key.
void type_keys(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        const bool line_feed = c == QLatin1Char('\n');
        const int key = line_feed ? int(Qt::Key_Return) : 0;
        const QString sent = line_feed ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, sent);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, sent);
        QApplication::sendEvent(w, &release);
    }
}

// Replaces what the field holds with the text, as select all, Delete and typing do.
void retype(QWidget* w, const QString& text)
{
    w->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->selectAll();
    QTest::keyClick(w, Qt::Key_Delete);
    type_keys(w, text);
}

template <class W>
W* child(QWidget* page, const char* name)
{
    W* found = page != nullptr ? page->findChild<W*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QLineEdit* first_line(QWidget* page, const char* name)
{
    MultiLineEdit* edit = child<MultiLineEdit>(page, name);
    return edit != nullptr ? edit->line(0) : nullptr;
}

// A text as the messages show it, line feeds, carriage returns and tabs visible.
std::string quoted(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    shown.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return '\'' + shown.toStdString() + '\'';
}

// Replaces what the line holds with the text through the clipboard, as select all and Ctrl+V
// do. The line shows at once what the panels show: each control character a blank.
void paste(QLineEdit* line, const QString& text)
{
    QApplication::clipboard()->setText(text);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    QString as_panel = text.left(line->maxLength());
    for (QChar& c : as_panel)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    EXPECT_EQ(quoted(line->text()), quoted(as_panel)) << "pasted " << quoted(text);
}

// Runs a click as the window gets it: an exception that escapes becomes the error box.
void deliver(const std::function<void()>& call)
{
    application::deliver([&] {
        call();
        return true;
    });
}

// The subprograms a user edits as text: neither generated nor groups, in text view.
std::vector<unit*> text_subprograms(zelta7& r)
{
    std::vector<unit*> out;
    for (subprogram& s : r.prog)
        if (!s.is_generated() && s.type.value() != SUBPROGRAM_GROUP && s.view.value() == SUBPROGRAM_TEXT)
            out.push_back(&s);
    return out;
}

// The page's field, or the dialog's, of one kind of text.
struct text_field {
    const char* kind;
    bool multi_line;
    // The objects whose page has the field, in order; the k-th of them that the project tree
    // shows takes the k-th text.
    std::function<std::vector<unit*>(zelta7&)> objects;
    // Types the text into the page showing object k.
    std::function<void(QWidget* page, int k, const QString& text)> type;
    // What the page showing object k shows of the text.
    std::function<QString(QWidget* page, int k)> shown;
    // Texts this kind of field takes beside the common ones.
    std::vector<QString> own_texts = {};
    // Takes the pasted texts alone.
    bool pasted = false;
};

// A line edit of the page by its name.
using object_list = std::function<std::vector<unit*>(zelta7&)>;

// Every element of a list.
template <class List>
std::vector<unit*> all_of(List& list)
{
    std::vector<unit*> out;
    for (auto& element : list)
        out.push_back(&element);
    return out;
}

text_field line_field(const char* kind, const char* name, object_list objects)
{
    return { kind, false, std::move(objects),
        [name](QWidget* page, int, const QString& text) { retype(child<QLineEdit>(page, name), text); },
        [name](QWidget* page, int) { return child<QLineEdit>(page, name)->text(); } };
}

text_field plain_text_field(const char* kind, const char* name, object_list objects)
{
    return { kind, true, std::move(objects),
        [name](QWidget* page, int, const QString& text) { retype(child<QPlainTextEdit>(page, name), text); },
        [name](QWidget* page, int) { return child<QPlainTextEdit>(page, name)->toPlainText(); } };
}

// A field of a line the panels show, the pasted texts put in by type.
text_field pasted_field(const char* kind, object_list objects, std::function<void(QWidget*, int, const QString&)> type,
    std::function<QString(QWidget*, int)> shown)
{
    return { kind, false, std::move(objects), std::move(type), std::move(shown), pasted_texts(), true };
}

// The loops with a panel caption field of their own: a cascade's second loop shows its first
// loop's fields, and a loop switched off greys its own.
std::vector<unit*> captioned_loops(zelta7& r)
{
    std::vector<unit*> out;
    for (regulator& g : r.regs)
        if (!g.is_cascade_slave() && g.enabled)
            out.push_back(&g);
    return out;
}

std::vector<unit*> state_screens(zelta7& r)
{
    std::vector<unit*> out;
    for (panel& p : r.panels)
        for (state_screen& s : p.screens.states())
            out.push_back(&s);
    return out;
}

// Each panel six times, once for each of its users.
std::vector<unit*> panel_users(zelta7& r)
{
    std::vector<unit*> out;
    for (unit* p : all_of(r.panels))
        out.insert(out.end(), 6, p);
    return out;
}

// The panel users' dialog of the panel page: user k % 6 of panel k / 6. A text given is
// typed, or pasted.
QString user_caption_in_dialog(QWidget* page, int k, const QString* typed, bool pasted = false)
{
    QString shown;
    install_dialog_runner([&](QDialog& d) {
        auto* users = d.findChild<QListWidget*>(QStringLiteral("users"));
        users->setCurrentRow(k % 6);
        auto* caption = d.findChild<QLineEdit*>(QStringLiteral("caption"));
        shown = caption->text();
        if (typed == nullptr) {
            d.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        } else {
            // A user switched off greys the name: the user is switched on first.
            d.findChild<QGroupBox*>(QStringLiteral("groupBox"))->setChecked(true);
            if (pasted)
                paste(caption, *typed);
            else
                retype(caption, *typed);
            d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        }
        return d.result();
    });
    deliver([&] { child<QPushButton>(page, "rigs")->click(); });
    install_dialog_runner(nullptr);
    return shown;
}

const std::vector<text_field>& text_fields()
{
    static const std::vector<text_field> fields {
        // Kept as the panels show it: characters they lack blanked, trailing blanks gone; the
        // default caption for none. A cascade's second loop shows its first loop's fields, and
        // a loop switched off greys its own.
        line_field("panel caption", "caption", captioned_loops),
        // Kept as typed; the default caption for none.
        line_field("plain caption", "caption", [](zelta7& r) { return all_of(r.tables); }),
        // Two panel lines of ten characters, kept padded.
        { "two-line panel caption", false, [](zelta7& r) { return all_of(r.tasks); },
            [](QWidget* page, int, const QString& text) { retype(first_line(page, "caption"), text); },
            [](QWidget* page, int) { return child<MultiLineEdit>(page, "caption")->text(); } },
        // Typed in the "Editing id" dialog; the page shows it read-only.
        { "identifier", false, [](zelta7& r) { return all_of(r.tables); },
            [](QWidget* page, int, const QString& text) {
                install_dialog_runner([&](QDialog& d) {
                    retype(d.findChild<QLineEdit*>(QStringLiteral("id")), text);
                    d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
                    return d.result();
                });
                deliver([&] { child<QPushButton>(page, "edit_id")->click(); });
                install_dialog_runner(nullptr);
            },
            [](QWidget* page, int) { return child<QLineEdit>(page, "prog_id")->text(); },
            // Identifiers are Latin: the common texts are refused, these are taken.
            { QStringLiteral("Feed_2"), QStringLiteral("  Tab9") } },
        plain_text_field("multi-line description", "description", text_subprograms),
        plain_text_field("program text", "texts", text_subprograms),
        // Typed in the panel users' dialog of the panel page: user k % 6 of the k / 6-th panel.
        { "panel user name", false, panel_users,
            [](QWidget* page, int k, const QString& text) { user_caption_in_dialog(page, k, &text); },
            [](QWidget* page, int k) { return user_caption_in_dialog(page, k, nullptr); } },
        line_field("screen text", "cp1", state_screens),
        // The first line pasted, then "0x7FFF" typed into the second: the file keeps the two
        // padded lines as they are only without a control character.
        pasted_field("two-line panel caption, pasted", [](zelta7& r) { return all_of(r.tasks); },
            [](QWidget* page, int, const QString& text) {
                paste(first_line(page, "caption"), text);
                retype(child<MultiLineEdit>(page, "caption")->line(1), QStringLiteral("0x7FFF"));
            },
            [](QWidget* page, int) { return child<MultiLineEdit>(page, "caption")->text(); }),
        pasted_field("panel caption, pasted", captioned_loops,
            [](QWidget* page, int, const QString& text) { paste(child<QLineEdit>(page, "caption"), text); },
            [](QWidget* page, int) { return child<QLineEdit>(page, "caption")->text(); }),
        pasted_field("screen text, pasted", state_screens,
            [](QWidget* page, int, const QString& text) { paste(child<QLineEdit>(page, "cp1"), text); },
            [](QWidget* page, int) { return child<QLineEdit>(page, "cp1")->text(); }),
        // Captions the panels do not show are single lines all the same.
        pasted_field("plain caption, pasted", [](zelta7& r) { return all_of(r.tables); },
            [](QWidget* page, int, const QString& text) { paste(child<QLineEdit>(page, "caption"), text); },
            [](QWidget* page, int) { return child<QLineEdit>(page, "caption")->text(); }),
        pasted_field("stage caption, pasted", [](zelta7& r) { return all_of(r.stages); },
            [](QWidget* page, int, const QString& text) { paste(child<QLineEdit>(page, "caption"), text); },
            [](QWidget* page, int) { return child<QLineEdit>(page, "caption")->text(); }),
        pasted_field("panel user name, pasted", panel_users,
            [](QWidget* page, int k, const QString& text) { user_caption_in_dialog(page, k, &text, true); },
            [](QWidget* page, int k) { return user_caption_in_dialog(page, k, nullptr); }),
    };
    return fields;
}

// The real window, clicked through as the user does.
class kept_texts_window : public test::channel_pages_window {
protected:
    QWidget* page() { return w().current_page() != nullptr ? w().current_page()->widget() : nullptr; }

    // Clicks a row of the project tree as the user does.
    void click(const QModelIndex& row)
    {
        QTreeView* tree = w().project_tree();
        // As the user opens the row's parents first.
        for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent())
            tree->expand(parent);
        tree->doItemsLayout();
        tree->scrollTo(row);
        deliver([&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(row).center()); });
        QApplication::processEvents();
    }
    void click_row(const unit& u)
    {
        const QModelIndex row = w().project_proxy()->index_of(&u);
        ASSERT_TRUE(row.isValid()) << u.display_name();
        click(row);
        ASSERT_EQ(w().current_page() != nullptr ? w().current_page()->bound() : nullptr, &u) << u.display_name();
    }
    // Leaves the page for the tree's first row; a page that refuses what was typed shows the
    // project's values again, as the user takes the edit back, and then lets go.
    void leave()
    {
        QTreeView* tree = w().project_tree();
        const std::size_t boxes = prompt_.boxes().size();
        click(tree->model()->index(0, 0));
        if (tree->currentIndex() != tree->model()->index(0, 0)) {
            EXPECT_GT(prompt_.boxes().size(), boxes) << "kept on the page without a word";
            w().show_current_editor();
            click(tree->model()->index(0, 0));
        }
        ASSERT_EQ(tree->currentIndex(), tree->model()->index(0, 0)) << "the page refuses the project's own values";
    }

    // Where the objects lie in their lists, from the root; the same places find them in the
    // configuration opened from a file.
    static std::vector<std::vector<int>> places_of(const std::vector<unit*>& objects, const unit& root)
    {
        std::vector<std::vector<int>> places;
        for (const unit* u : objects) {
            std::vector<int> place;
            for (const unit* at = u; at != &root; at = at->parent())
                place.insert(place.begin(), at->index());
            places.push_back(place);
        }
        return places;
    }
    unit& at_place(const std::vector<int>& place)
    {
        unit* u = &root();
        for (int i : place)
            u = &u->child(static_cast<std::size_t>(i));
        return *u;
    }
    static std::string content_of(const QString& path) { return test::file_bytes(path).toStdString(); }
};

class edits_kept_table : public kept_texts_window, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(edits_kept_table, a_typed_text_shows_alike_before_saving_and_after_opening)
{
    const text_field& field = text_fields()[GetParam()];
    SCOPED_TRACE(field.kind);
    // Each typed into an object of its own.
    std::vector<QString> texts;
    if (!field.pasted) {
        texts = test::awkward_texts();
        if (field.multi_line)
            texts.push_back(multi_line_text());
    }
    texts.insert(texts.end(), field.own_texts.begin(), field.own_texts.end());

    open(*test::make_full_config());
    w().activateWindow();
    // The objects the tree shows; their places in their lists find them after opening.
    std::vector<unit*> shown_objects;
    for (unit* u : field.objects(root()))
        if (w().project_proxy()->index_of(u).isValid())
            shown_objects.push_back(u);
    const std::vector<std::vector<int>> places = places_of(shown_objects, root());
    ASSERT_GE(places.size(), texts.size());
    const auto object = [&](std::size_t k) -> unit& { return at_place(places[k]); };

    std::vector<QString> shown_again;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const int n = static_cast<int>(k);
        unit& object_k = object(k);
        ASSERT_NO_FATAL_FAILURE(click_row(object_k));
        field.type(page(), n, texts[k]);
        // A store that keeps the user on the page (as Save does) shows the text as kept.
        const std::size_t boxes = prompt_.boxes().size();
        bool stored = false;
        deliver([&] { stored = w().commit_editor(); });
        const QString shown_stored = field.shown(page(), n);
        ASSERT_NO_FATAL_FAILURE(leave());
        ASSERT_NO_FATAL_FAILURE(click_row(object_k));
        shown_again.push_back(field.shown(page(), n));
        if (stored && prompt_.boxes().size() == boxes) {
            EXPECT_EQ(quoted(shown_stored), quoted(shown_again.back())) << "stored " << quoted(texts[k]);
        }
    }

    const QString path = file("kept.zlt7");
    ASSERT_TRUE(w().save_config(path));
    make_window();
    ASSERT_TRUE(w().open_file(path));
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const int n = static_cast<int>(k);
        ASSERT_NO_FATAL_FAILURE(click_row(object(k)));
        EXPECT_EQ(quoted(field.shown(page(), n)), quoted(shown_again[k])) << "typed " << quoted(texts[k]);
    }
    ASSERT_NO_FATAL_FAILURE(leave());
    EXPECT_FALSE(w().is_modified()) << "modified by the visits after opening";
    const QString again = file("kept again.zlt7");
    ASSERT_TRUE(w().save_config(again));
    EXPECT_TRUE(test::same_project_text(content_of(again), content_of(path)))
        << "the file saved after opening differs from the file opened";
}

using control_characters_kept = kept_texts_window;

// A project whose panel lines hold control characters (written by another program, or before
// the fields blanked them; most panel texts lose them at a load, these two keep them): the
// pages show blanks, and a visit without an edit leaves the texts, the project and its file
// as they were.
TEST_F(control_characters_kept, a_visit_to_lines_holding_them_changes_nothing)
{
    auto config = test::make_full_config();
    auto& task = config->tasks.at(0);
    task.caption = "a\tb       line1\nline";
    auto& screen = dynamic_cast<state_screen&>(*state_screens(*config).at(0));
    screen.group_captions[0] = "line1\nline2";
    const std::vector<std::vector<int>> places = places_of({ &task, &screen }, *config);

    open(*config);
    w().activateWindow();
    const QString before = file("before.zlt7");
    ASSERT_TRUE(w().save_config(before));
    const struct {
        const char* field;
        QString shown;
        std::function<QString(QWidget*)> shown_by;
        std::function<std::string(unit&)> held;
        std::string kept;
    } cases[] = {
        { "two-line panel caption", QStringLiteral("a b       line1 line"),
            [](QWidget* page) { return child<MultiLineEdit>(page, "caption")->text(); },
            [](unit& u) { return dynamic_cast<prog_task&>(u).caption; }, "a\tb       line1\nline" },
        { "screen text", QStringLiteral("line1 line2"), [](QWidget* page) { return child<QLineEdit>(page, "cp1")->text(); },
            [](unit& u) { return dynamic_cast<state_screen&>(u).group_captions[0]; }, "line1\nline2" },
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].field);
        unit& object = at_place(places[k]);
        ASSERT_EQ(cases[k].held(object), cases[k].kept) << "as the file gives it back";
        ASSERT_NO_FATAL_FAILURE(click_row(object));
        EXPECT_EQ(quoted(cases[k].shown_by(page())), quoted(cases[k].shown));
        bool stored = false;
        deliver([&] { stored = w().commit_editor(); });
        EXPECT_TRUE(stored);
        ASSERT_NO_FATAL_FAILURE(leave());
        EXPECT_EQ(cases[k].held(at_place(places[k])), cases[k].kept);
    }
    EXPECT_FALSE(w().is_modified());
    const QString after = file("after.zlt7");
    ASSERT_TRUE(w().save_config(after));
    EXPECT_TRUE(test::same_project_text(content_of(after), content_of(before)));
}

INSTANTIATE_TEST_SUITE_P(kinds, edits_kept_table, ::testing::Range<std::size_t>(0, text_fields().size()),
    [](const ::testing::TestParamInfo<std::size_t>& info) {
        std::string name = text_fields()[info.param].kind;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
