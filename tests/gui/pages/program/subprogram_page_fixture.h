// The subprogram page in the host window over a small program: a text subprogram, a second
// one whose caption others may clash with, a schema (the most complete configuration's), a
// group of two members, and the generated subprogram. Widgets are found by object name.
#pragma once

#include "gui/framework/gui_helpers.h"
#include "gui/models/program_model.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/subprogram_toolbars.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/full_config_diagrams.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>

namespace page_test {

// Positions of the fixture's subprograms in the program.
enum : std::size_t { text_sub = 0, other_sub = 1, group_sub = 2, member_a = 3, member_b = 4, schema_sub = 5 };

// A group row naming the subprogram captioned caption, as the member table makes it.
inline block member_row(const std::string& caption)
{
    block b(OP_NONE);
    b.args.push_back(block_arg(static_cast<float>(name_hash(caption))));
    return b;
}

template <class Base = ::testing::Test>
class page_fixture_on : public Base {
protected:
    page_fixture_on()
    {
        root->cpu.ver.modpo = 'S';
        program& p = root->prog;
        p.push_back(subprogram());
        p.at(text_sub).set_caption("Pumps");
        p.at(text_sub).description = "Starts the pumps";
        p.at(text_sub).called = true;
        p.at(text_sub).set_text("a = AND(DI1.1; DI1.2)\nb = NOT(a)", true, true);
        p.push_back(subprogram());
        p.at(other_sub).set_caption("Valves");
        p.at(other_sub).set_text("v = OR(DI1.3; DI1.4)", true, true);
        p.push_back(subprogram());
        p.at(group_sub).set_caption("Group1");
        p.at(group_sub).type = subprogram_type(SUBPROGRAM_GROUP);
        p.at(group_sub).push_back(member_row("MemberA"));
        p.at(group_sub).push_back(member_row("MemberB"));
        p.push_back(subprogram());
        p.at(member_a).set_caption("MemberA");
        p.at(member_a).set_text("public m = ADD(1; 2)", true, true);
        p.push_back(subprogram());
        p.at(member_b).set_caption("MemberB");
        p.at(member_b).view = subprogram_view(SUBPROGRAM_SCHEMA);
        test::full_config::fill_diagrams(*root);
        p.link_children();
        update_subprogram_names(p);
        page = new subprogram_editor(&window, false);
        page->make_emitter(&window);
        window.resize(1000, 700);
    }

    program& prog() { return root->prog; }
    subprogram& sub(std::size_t i) { return root->prog.at(i); }

    void show(subprogram& s)
    {
        window.show_page(*page, s);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    template <class W>
    W* find(const char* name)
    {
        W* w = page->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* caption() { return find<QLineEdit>("caption"); }
    QTabWidget* tabs() { return find<QTabWidget>("tabWidget"); }
    sub_code_editor* code() { return page->code_editor(); }
    QTableView* groups() { return find<QTableView>("groups"); }
    subprogram_toolbar* bar() { return page->group_toolbar(); }

    // Types text into the caption as the user does: the field's edit signals fire.
    void type_caption(const QString& text)
    {
        caption()->selectAll();
        caption()->del();
        QTest::keyClicks(caption(), text);
    }

    // The store's refusal; empty when it stores.
    std::string refusal(subprogram& s)
    {
        try {
            page->store(s);
        } catch (const std::exception& e) {
            return e.what();
        }
        return std::string();
    }

    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    test::scripted_prompt prompt;
    test::host_window window;
    subprogram_editor* page = nullptr;
};

using page_fixture = page_fixture_on<>;

} // namespace page_test
