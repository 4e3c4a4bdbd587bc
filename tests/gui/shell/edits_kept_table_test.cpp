// What a page keeps of a typed text is what the project file holds and what opening shows: in
// the real window over the most complete configuration, a text typed into a page's field (or
// its dialog), stored and left, shows the same when its page is shown again before saving and
// after the saved file was opened in a new window. A page that refuses the text shows the
// project's value again, and that is what the file holds. One row per kind of text field.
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

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Multi-line fields take a text with line feeds and blanks around and inside too.
const QString& multi_line_text()
{
    static const QString text = QStringLiteral("\n  Feed line \n\n<&>\"' \n");
    return text;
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

// A text as the messages show it, line feeds visible.
std::string quoted(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return '\'' + shown.toStdString() + '\'';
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

// The panel users' dialog of the panel page: user k % 6 of panel k / 6.
QString user_caption_in_dialog(QWidget* page, int k, const QString* typed)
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
        line_field("panel caption", "caption", [](zelta7& r) {
            std::vector<unit*> out;
            for (regulator& g : r.regs)
                if (!g.is_cascade_slave() && g.enabled)
                    out.push_back(&g);
            return out;
        }),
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
        { "panel user name", false,
            [](zelta7& r) {
                std::vector<unit*> out;
                for (unit* p : all_of(r.panels))
                    out.insert(out.end(), 6, p);
                return out;
            },
            [](QWidget* page, int k, const QString& text) { user_caption_in_dialog(page, k, &text); },
            [](QWidget* page, int k) { return user_caption_in_dialog(page, k, nullptr); } },
        line_field("screen text", "cp1", [](zelta7& r) {
            std::vector<unit*> out;
            for (panel& p : r.panels)
                for (state_screen& s : p.screens.states())
                    out.push_back(&s);
            return out;
        }),
    };
    return fields;
}

class edits_kept_table : public test::channel_pages_window, public ::testing::WithParamInterface<std::size_t> {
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
};

TEST_P(edits_kept_table, a_typed_text_shows_alike_before_saving_and_after_opening)
{
    const text_field& field = text_fields()[GetParam()];
    SCOPED_TRACE(field.kind);
    // Each typed into an object of its own.
    std::vector<QString> texts = test::awkward_texts();
    if (field.multi_line)
        texts.push_back(multi_line_text());
    texts.insert(texts.end(), field.own_texts.begin(), field.own_texts.end());

    open(*test::make_full_config());
    w().activateWindow();
    // The objects the tree shows; their places in their lists find them after opening.
    std::vector<std::vector<int>> places;
    for (unit* u : field.objects(root())) {
        if (!w().project_proxy()->index_of(u).isValid())
            continue;
        std::vector<int> place;
        for (const unit* at = u; at != &root(); at = at->parent())
            place.insert(place.begin(), at->index());
        places.push_back(place);
    }
    ASSERT_GE(places.size(), texts.size());
    const auto object = [&](std::size_t k) -> unit& {
        unit* u = &root();
        for (int i : places[k])
            u = &u->child(static_cast<std::size_t>(i));
        return *u;
    };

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
