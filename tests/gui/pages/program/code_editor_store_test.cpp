// What the code editor gives the subprogram page to store survives the project file: text,
// folds and break points edited only in the editor come back after save, XML and load; and
// showing the most complete configuration's subprograms and storing them without an edit
// leaves the project file as it was.
#include "code_editor_fixture.h"

#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include "support/full_config.h"
#include "support/project_text.h"
#include "support/through_xml.h"

using namespace code_test;

namespace {

class code_store_test : public code_fixture_on<test::project_file_test> {
protected:
    // The file's round: the configuration saved, through XML, loaded into a fresh root.
    std::unique_ptr<zelta7> through_file(const zelta7& r)
    {
        auto back = std::make_unique<zelta7>();
        test::load_project_text(*back, test::project_text(r));
        return back;
    }
};

} // namespace

TEST_F(code_store_test, text_folds_and_points_edited_in_the_editor_survive_the_file)
{
    show_text("x = AND(a; b)\ny = NOT(x)\nz = OR(y)\nw = OR(z)");
    // Edited only here: a new line, a collapsed range, a point.
    cursor_at(3, 9);
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral("v = NOT(w)"));
    add_wrap(1, 3, true);
    editor().toggle_point(QStringLiteral("v = NOT(w)"));
    window.commit();

    const std::unique_ptr<zelta7> back = through_file(*root);
    const subprogram& s = back->prog.at(1);
    EXPECT_EQ(s.get_text(), "x = AND(a; b)\ny = NOT(x)\nz = OR(y)\nw = OR(z)\nv = NOT(w)");
    EXPECT_EQ(s.wraps, (std::vector<subprogram_wrap>{{"y = NOT(x)", "w = OR(z)", true}}));
    ASSERT_EQ(back->debug.break_points.size(), 1u);
    EXPECT_EQ(back->debug.break_points[0].str, "v = NOT(w)");
    EXPECT_EQ(back->debug.break_points[0].snum, 1u);
    EXPECT_EQ(back->debug.break_points[0].hash, name_hash("v"));

    // Shown again from the loaded configuration: the same fold and dot.
    root = std::make_unique<zelta7>(*back);
    window.show_page(*page, root->prog.at(1));
    EXPECT_EQ(ranges(), (std::vector<std::string>{"1-3+"}));
    EXPECT_EQ(hidden(), (std::vector<int>{2, 3}));
    EXPECT_EQ(editor().pointed_lines(), (std::vector<QString>{QStringLiteral("v = NOT(w)")}));
}

TEST_F(code_store_test, a_visit_without_an_edit_changes_nothing)
{
    root = test::make_full_config();
    const std::string before = test::project_text(*root);
    window.show();
    int shown_text = 0;
    for (subprogram& s : root->prog) {
        if (s.view.value() != SUBPROGRAM_TEXT)
            continue;
        window.show_page(*page, s);
        window.commit();
        ++shown_text;
    }
    window.show_page(*page, root->prog.generated());
    window.commit();
    EXPECT_GT(shown_text, 2);
    EXPECT_EQ(test::text_difference(test::project_text(*root), before), "");
}
