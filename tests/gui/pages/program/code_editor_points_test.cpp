// The margins of the code editor and its break points: widths, the dots a click in the break
// point margin sets and clears with their records in the debugger data, lines that take no
// point, conditions kept through edits, the stop arrow and its line highlight.
#include "code_editor_fixture.h"

#include "gui/dialogs/cond_watch_dlg.h"
#include "gui/framework/user_input.h"
#include "gui/pages/program/code_margins.h"
#include "zelta7/program/name_hash.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

using namespace code_test;

namespace {

class code_points_test : public code_fixture {
protected:
    ~code_points_test() override { install_dialog_runner(nullptr); }

    LinePointArea* points() { return editor().findChild<LinePointArea*>(); }
    int y_of(int n) { return editor().cursorRect(QTextCursor(line(n))).center().y(); }
    void click(int n, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(points(), button, {}, QPoint(4, y_of(n)));
    }

    debug_data& debug() { return root->debug; }
    // Where the text begins, right of the margins.
    int text_left() { return editor().viewport()->x() - editor().contentsRect().left(); }
    std::vector<std::string> point_texts()
    {
        std::vector<std::string> out;
        for (const break_point& p : debug().break_points)
            out.push_back(p.str);
        return out;
    }

    // The colour of a margin at a point, painted now.
    static QColor pixel(QWidget* w, QPoint p)
    {
        QImage image(w->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        w->render(&image);
        return image.pixelColor(p);
    }
    QPoint dot_centre(int n)
    {
        const int h = editor().fontMetrics().height();
        return QPoint(h / 2, editor().cursorRect(QTextCursor(line(n))).top() + h / 2);
    }
};

const QColor red(245, 39, 29);

} // namespace

TEST_F(code_points_test, margin_widths_follow_the_lines_and_the_debugger)
{
    show_text("");
    const int w = editor().fontMetrics().horizontalAdvance(QLatin1Char('9'));
    EXPECT_EQ(editor().number_area_width(), w + 3) << "an empty document still gets one digit";
    EXPECT_EQ(editor().point_area_width(), 3 * w);
    EXPECT_EQ(editor().wrap_area_width(), 3 * w);
    editor().setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    const int nine = editor().number_area_width();
    editor().appendPlainText(QStringLiteral("10"));
    QMetaObject::invokeMethod(&editor(), "on_update_timer");
    EXPECT_EQ(editor().number_area_width(), nine + w);
    EXPECT_EQ(text_left(), 6 * w + 2 * w + 3);

    EXPECT_EQ(editor().value_area_width(), 0);
    shown().scheme_settings.show_dbg_values = true;
    debug().run_state = debug_data::running;
    EXPECT_EQ(text_left(), 6 * w + 2 * w + 3) << "not before the next tick";
    QMetaObject::invokeMethod(&editor(), "on_update_timer");
    const int c = static_cast<int>(QFontMetrics(sub_code_editor::value_font()).horizontalAdvance(QLatin1Char('9'))
                                   * QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0);
    EXPECT_EQ(editor().value_area_width(), 11 * c + 3);
    EXPECT_EQ(text_left(), 11 * c + 3 + 6 * w + 2 * w + 3);
    EXPECT_EQ(editor().findChild<LinePointArea*>()->x(), editor().contentsRect().left() + 11 * c + 3)
        << "the margins move aside for the values";
    debug().run_state = debug_data::not_running;
    QMetaObject::invokeMethod(&editor(), "on_update_timer");
    EXPECT_EQ(editor().value_area_width(), 0);
}

TEST_F(code_points_test, a_click_sets_and_clears_a_point_and_its_dot)
{
    show_text("// pumps\nx = AND(a; b)\n\npublic y = OR(x)");
    QSignalSpy added(page, &subprogram_editor::breakpoint_added);
    click(1);
    ASSERT_EQ(debug().break_points.size(), 1u);
    const break_point& p = debug().break_points[0];
    EXPECT_EQ(p.type, 0u);
    EXPECT_EQ(p.snum, 1u);
    EXPECT_EQ(p.str, "x = AND(a; b)");
    EXPECT_EQ(p.hash, name_hash("X"));
    EXPECT_TRUE(p.conds.empty());
    EXPECT_EQ(pixel(points(), dot_centre(1)), red);
    EXPECT_EQ(window.call_names(), (std::vector<std::string>{"unit_changed"}));
    EXPECT_EQ(added.count(), 0) << "the device hears of points only while debugging";

    debug().run_state = debug_data::running;
    click(3);
    EXPECT_EQ(point_texts(), (std::vector<std::string>{"x = AND(a; b)", "public y = OR(x)"}));
    EXPECT_EQ(debug().break_points[1].hash, name_hash("y"));
    EXPECT_EQ(added.count(), 1);

    click(1);
    EXPECT_EQ(point_texts(), (std::vector<std::string>{"public y = OR(x)"}));
    EXPECT_NE(pixel(points(), dot_centre(1)), red);
    // A click below the last line with text does nothing; one on an empty line finds the
    // next line with text but sets no point on the empty one.
    click(2);
    EXPECT_EQ(point_texts(), (std::vector<std::string>{"public y = OR(x)"}));
}

TEST_F(code_points_test, a_statement_twice_is_marked_twice_but_is_one_point)
{
    show_text("x = AND(a; b)\nz = NOT(x)\nx = AND(a; b)");
    click(2);
    EXPECT_EQ(point_texts(), (std::vector<std::string>{"x = AND(a; b)"}));
    EXPECT_EQ(pixel(points(), dot_centre(0)), red);
    EXPECT_EQ(pixel(points(), dot_centre(2)), red);
    EXPECT_NE(pixel(points(), dot_centre(1)), red);
}

TEST_F(code_points_test, lines_that_take_no_point)
{
    const char* const refused[] = {
        "ifstart(a)", "elseif(b)", "else", "endif", "// x = AND(a; b)", "   // note", "x = 5", "plain words",
    };
    for (const char* line : refused) {
        show_text(std::string(line) + "\nz = NOT(a)");
        EXPECT_FALSE(editor().can_hold_point(QString::fromUtf8(line))) << line;
        click(0);
        EXPECT_TRUE(debug().break_points.empty()) << line;
    }
    EXPECT_FALSE(editor().can_hold_point(QString()));
    for (const char* line : {"x = AND(a; b)", "t = TBL_SEL[1]", "v = x] (y", "q = AND(a;"})
        EXPECT_TRUE(editor().can_hold_point(QString::fromUtf8(line))) << line;

    // A service block is marked when the data names it, never set or cleared by a click.
    show_text("Service block 7 = AND(a)\nz = NOT(a)");
    EXPECT_TRUE(editor().can_hold_point(QStringLiteral("Service block 7 = AND(a)")));
    click(0);
    EXPECT_TRUE(debug().break_points.empty());
    debug().add_break_point(break_point(0, 1, name_hash("Service block 7"), "Service block 7 = AND(a)", ""));
    window.show_page(*page, shown());
    EXPECT_EQ(editor().pointed_lines(), (std::vector<QString>{QStringLiteral("Service block 7 = AND(a)")}));
    click(0);
    EXPECT_EQ(editor().pointed_lines().size(), 1u);

    // The generated subprogram takes points on comment lines too.
    root->prog.generated().set_text("// cooling\nblock1 = AND(DI1.1)", false, true);
    window.show_page(*page, root->prog.generated());
    EXPECT_TRUE(editor().can_hold_point(QStringLiteral("// cooling = AND(x)")));
    EXPECT_EQ(editor().snum(), -1);

    // A schema's text takes no clicks.
    shown().view = subprogram_view(SUBPROGRAM_SCHEMA);
    show_text("x = AND(a; b)");
    click(0);
    EXPECT_EQ(debug().break_points.size(), 1u) << "only the service block's";
}

TEST_F(code_points_test, points_follow_the_text_and_keep_their_conditions)
{
    show_text("x = AND(a; b)\ny = NOT(x)");
    click(0);
    debug().break_points[0].add_condition(dbg_condition());
    debug().break_points[0].join = dbg_operator(dbg_operator_definition::op_and);
    const dbg_operator join = debug().break_points[0].join;
    // The white cross of a point with conditions.
    EXPECT_EQ(pixel(points(), dot_centre(0)), QColor(Qt::white));

    // Stored with other text changed: the point and its conditions stay.
    cursor_at(1, 10);
    QTest::keyClicks(&editor(), QStringLiteral(" // note"));
    window.commit();
    ASSERT_EQ(debug().break_points.size(), 1u);
    EXPECT_EQ(debug().break_points[0].conds.size(), 1u);
    EXPECT_EQ(debug().break_points[0].join.value(), join.value());
    EXPECT_EQ(debug().break_points[0].bname, "x");

    // The pointed line edited: the point goes at the next synchronisation; typed back, the
    // dot returns at once and the point at the synchronisation after.
    cursor_at(0, 13);
    QTest::keyClick(&editor(), Qt::Key_Space);
    editor().sync_points();
    EXPECT_TRUE(debug().break_points.empty());
    EXPECT_NE(pixel(points(), dot_centre(0)), red);
    QTest::keyClick(&editor(), Qt::Key_Backspace);
    EXPECT_EQ(pixel(points(), dot_centre(0)), red);
    EXPECT_TRUE(debug().break_points.empty());
    window.commit();
    EXPECT_EQ(point_texts(), (std::vector<std::string>{"x = AND(a; b)"}));
    EXPECT_TRUE(debug().break_points[0].conds.empty()) << "the conditions went with the point";
}

TEST_F(code_points_test, points_are_found_again_by_their_statement_names)
{
    // Subprogram 1's point of "y", whose line now reads differently; subprogram 0's point.
    debug().add_break_point(break_point(0, 1, name_hash("y"), "y = OR(a)", "y"));
    debug().add_break_point(break_point(0, 0, name_hash("x"), "x = AND(a; b)", "x"));
    show_text("x = AND(a; b)\ny = OR(a; b)\n// y = NOT(q)");
    EXPECT_EQ(editor().pointed_lines(), (std::vector<QString>{QStringLiteral("y = OR(a; b)")}));
    // Nothing edited: the data stays as it was.
    window.commit();
    EXPECT_EQ(point_texts(), (std::vector<std::string>{"y = OR(a)", "x = AND(a; b)"}));
}

TEST_F(code_points_test, the_point_menu_edits_conditions_except_while_running)
{
    show_text("x = AND(a; b)\ny = NOT(x)");
    click(0);
    std::vector<std::string> edited;
    install_dialog_runner([&](QDialog& d) {
        auto& dlg = dynamic_cast<cond_watch_dlg&>(d);
        edited.push_back(dlg.point().str);
        return int(QDialog::Rejected);
    });
    const auto menu = [this](int n, bool choose) {
        bool enabled = false;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!m)
                return;
            shown = true;
            EXPECT_EQ(m->title(), QStringLiteral("Context menu"));
            ASSERT_EQ(m->actions().size(), 1);
            EXPECT_EQ(m->actions()[0]->text(), QStringLiteral("Edit point..."));
            enabled = m->actions()[0]->isEnabled();
            if (choose && enabled)
                m->actions()[0]->trigger();
            m->close();
        });
        click(n, Qt::RightButton);
        // Without a menu the check above runs now, while its answers still exist.
        QCoreApplication::processEvents();
        return std::make_pair(shown, enabled);
    };
    EXPECT_EQ(menu(1, true), std::make_pair(false, false)) << "a line without a point";
    EXPECT_EQ(menu(0, true), std::make_pair(true, true));
    EXPECT_EQ(edited, (std::vector<std::string>{"x = AND(a; b)"}));
    debug().run_state = debug_data::running;
    EXPECT_EQ(menu(0, true), std::make_pair(true, false));
    debug().run_state = debug_data::stopped;
    EXPECT_EQ(menu(0, false), std::make_pair(true, true));
}

TEST_F(code_points_test, the_stop_arrow_marks_and_highlights_its_statement)
{
    show_text("x = AND(a; b)\npublic y = NOT(x)\nz = OR(y)");
    debug().run_state = debug_data::stopped;
    debug().stop_point = break_point(0, 1, name_hash("y"), "", "y");
    const int h = editor().fontMetrics().height();
    const QPoint arrow(h / 4, editor().cursorRect(QTextCursor(line(1))).top() + h / 2);
    EXPECT_EQ(pixel(points(), arrow), QColor(Qt::yellow));
    const QList<QTextEdit::ExtraSelection> marks = editor().extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].cursor.blockNumber(), 1);
    EXPECT_EQ(marks[0].format.background().color(), QColor(Qt::yellow).lighter(160));
    EXPECT_TRUE(marks[0].format.property(QTextFormat::FullWidthSelection).toBool());

    // Another subprogram's stop marks nothing here; a null cursor takes the highlight away.
    debug().stop_point.snum = 0;
    EXPECT_NE(pixel(points(), arrow), QColor(Qt::yellow));
    editor().highlight_line(QTextCursor(), QColor());
    EXPECT_TRUE(editor().extraSelections().isEmpty());

    // The generated subprogram's stop is found by the statement's hash.
    root->prog.generated().set_text("block1 = AND(DI1.1)\nblock2 = OR(block1)", false, true);
    window.show_page(*page, root->prog.generated());
    debug().stop_point = break_point(0, break_point::none, name_hash("block2"), "", "");
    EXPECT_EQ(pixel(points(), arrow), QColor(Qt::yellow));
}
