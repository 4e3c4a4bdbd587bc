// The subprogram page's code editor in the host window, bound to a subprogram of a
// configuration. The page loads and stores only the editor, on its text tab: text, then break
// points, ranges and names on load; ranges, points and text on store.
#pragma once

#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/program_highlighter.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/wrap_data.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QFont>
#include <QTest>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace code_test {

class code_page : public subprogram_editor {
public:
    explicit code_page(QWidget* parent, bool dialog = false) : subprogram_editor(parent, dialog)
    {
        editor = code_editor();
        make_emitter(this);
    }

    void load(unit& u) override
    {
        auto& sub = dynamic_cast<::subprogram&>(u);
        zelta7* r = sub.root();
        if (auto* tabs = findChild<QTabWidget*>(QStringLiteral("tabWidget"))) {
            // The text tab, without the page's own fill of it.
            const QSignalBlocker quiet(tabs);
            tabs->setCurrentIndex(0);
        }
        if (r)
            findChild<program_highlighter*>()->set_public_names(r->prog.names);
        editor->setPlainText(to_qstring(sub.get_text()));
        if (!dialog_mode)
            editor->load_points(sub.is_generated() ? -1 : sub.index());
        editor->load_wraps();
        if (r)
            editor->set_name_lists(&r->prog.ids, &r->prog.names);
    }

    void store(unit& u) override
    {
        auto& sub = dynamic_cast<::subprogram&>(u);
        editor->store_wraps();
        if (!dialog_mode)
            editor->sync_points();
        const std::string text = to_std_string(editor->toPlainText());
        if (text != sub.get_text())
            sub.set_text(text, false, true);
    }

    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    sub_code_editor* editor = nullptr;
};

// The lines of a text.
inline std::string lines(const std::vector<std::string>& l)
{
    std::string out;
    for (std::size_t i = 0; i < l.size(); ++i)
        out += (i ? "\n" : "") + l[i];
    return out;
}

// On Base, the fixture whose set-up the tests need besides (a plain test by default).
template <class Base = ::testing::Test>
class code_fixture_on : public Base {
protected:
    code_fixture_on()
    {
        root->prog.push_back(subprogram());
        root->prog.push_back(subprogram());
        root->prog.at(0).set_caption("Callee");
        shown().set_caption("Pumps");
        page = new code_page(&window);
        window.resize(900, 600);
    }

    // The second subprogram, shown by the page.
    subprogram& shown() { return root->prog.at(1); }
    sub_code_editor& editor() { return *page->editor; }

    // Shows the page with text in the shown subprogram.
    void show_text(const std::string& text)
    {
        shown().set_text(text, false, true);
        // What the previous case typed may have left the list open.
        editor().completer()->popup()->hide();
        window.show_page(*page, shown());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        editor().setFocus();
    }

    QTextBlock line(int n) { return editor().document()->findBlockByNumber(n); }

    // Puts the cursor at column col of line n.
    void cursor_at(int n, int col)
    {
        QTextCursor c(line(n));
        c.setPosition(line(n).position() + col);
        editor().setTextCursor(c);
    }

    // Selects from (line a, column ca) to (line b, column cb).
    void select(int a, int ca, int b, int cb)
    {
        QTextCursor c(editor().document());
        c.setPosition(line(a).position() + ca);
        c.setPosition(line(b).position() + cb, QTextCursor::KeepAnchor);
        editor().setTextCursor(c);
    }

    std::string text() { return to_std_string(editor().toPlainText()); }

    // A range over lines a to b, made as the fold menu makes it.
    wrap_data* add_wrap(int a, int b, bool collapsed = false)
    {
        select(a, 0, b, 0);
        QMetaObject::invokeMethod(&editor(), "on_add_wrap");
        editor().moveCursor(QTextCursor::Start);
        wrap_data* w = editor().wrap_at(line(a));
        if (w && collapsed) {
            w->collapsed = true;
            QMetaObject::invokeMethod(&editor(), "on_wrap_changed", Q_ARG(wrap_data*, w));
        }
        return w;
    }

    // The ranges as "first-last" line numbers, "+" for a collapsed one.
    std::vector<std::string> ranges()
    {
        std::vector<std::string> out;
        for (wrap_data* w : editor().wrap_list()) {
            const QTextBlock f = w->first();
            const QTextBlock l = w->last();
            out.push_back(std::to_string(f.blockNumber()) + "-" + std::to_string(l.blockNumber())
                          + (w->collapsed ? "+" : ""));
        }
        return out;
    }

    // The numbers of the hidden lines.
    std::vector<int> hidden()
    {
        std::vector<int> out;
        for (QTextBlock b = editor().document()->begin(); b.isValid(); b = b.next())
            if (!b.isVisible())
                out.push_back(b.blockNumber());
        return out;
    }

    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    test::host_window window;
    code_page* page = nullptr;
};

using code_fixture = code_fixture_on<>;

} // namespace code_test

