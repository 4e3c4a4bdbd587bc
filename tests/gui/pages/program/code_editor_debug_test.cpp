// The code editor while the emulator runs in the simulator: the value margin and the hover
// tooltips show values read on the editor's timer through the debug session's link, every tick
// for the emulator and every fourth for a device; painting and tooltip events never reach the
// device; a link that dies is reported once per debug session.
#include "code_editor_fixture.h"
#include "counting_link_source.h"

#include "gui/pages/program/code_margins.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include "support/zsim_support.h"

#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <csignal>
#include <functional>

using namespace code_test;

namespace {

class code_debug_test : public code_fixture {
protected:
    code_debug_test()
    {
        link_ = test::connect_zelbus(test::wire::tcp, sim_, nullptr);
        link_->root = root.get();
        // The image: pump and valve of the shown subprogram (1), k of the caller (0), and a
        // generated block.
        auto& image = packed_blocks();
        image.clear();
        image.emplace_back(program_impl::start_block(), -1, 0xFFFFFFFF);
        image.emplace_back(named(OP_ADD, "pump"), 1, -1);
        image.emplace_back(named(OP_ADD, "valve"), 1, -1);
        image.emplace_back(named(OP_NOT, "k"), 0, -1);
        block generated(OP_AND);
        generated.set_aux_text("gen7");
        image.emplace_back(generated, -1, -1);
        image.emplace_back(program_impl::end_block(), -1, 0xFFFFFFFF);
        sim_.control("block 1 7.5 0");
        sim_.control("block 2 1 0");
        sim_.control("block 3 3 0");
        sim_.control("block 4 2.5 0");
        sim_.control("channel 0 0 1 0");
        sim_.control("channel 0 1 1 0");

        // The caller binds the shown subprogram's arguments: a channel, a number, a block.
        subprogram& caller = root->prog.at(0);
        block k = named(OP_NOT, "k");
        k.add_value_arg(1);
        block call(OP_CALL);
        call.add_value_arg(static_cast<float>(name_hash("Pumps")));
        call.add_ref_arg(cnumber(0, 1));
        call.add_value_arg(5);
        call.add_ref_arg(cnumber(cnumber::block_code, 0));
        caller.push_back(k);
        caller.push_back(call);
        caller.link_children();
        root->prog.set_prog_id(cnumber(0, 0), "Pump1");

        shown().scheme_settings.show_dbg_values = true;
        source_ = std::make_unique<counting_source>(*root, *link_);
        show_text("pump = ADD(arg1; arg2)\nvalve = ADD(pump; 1)\nx = GOTO(l) // jump\ny = OR(Pump1; AI1.2; arg3)");
        editor().set_link_source(source_.get());
        root->debug.target = debug_data::target_emulator;
        root->debug.run_state = debug_data::running;
    }
    ~code_debug_test() override
    {
        root->debug.run_state = debug_data::not_running;
        packed_blocks().clear();
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            QMetaObject::invokeMethod(&editor(), "on_update_timer");
    }

    // Inked pixels in the value margin beside line n: darker than mid grey, as the strokes of
    // antialiased text in any font are somewhere (a thin one has no pixel of full black).
    int ink_beside(int n)
    {
        QWidget* margin = editor().findChild<LineValueArea*>();
        if (margin->width() == 0)
            return 0;
        QImage image(margin->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        margin->render(&image);
        const QRect r = editor().cursorRect(QTextCursor(line(n)));
        int ink = 0;
        for (int y = r.top(); y <= r.bottom() && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++ink;
        return ink;
    }

    // Hovers the word at column col of line n; the tooltip's text as shown.
    QString hover(int n, int col)
    {
        QTextCursor c(line(n));
        c.setPosition(line(n).position() + col);
        const QPoint at = editor().cursorRect(c).center() + QPoint(2, 0) + editor().viewport()->pos();
        QHelpEvent e(QEvent::ToolTip, at, editor().mapToGlobal(at));
        QApplication::sendEvent(&editor(), &e);
        return QToolTip::text();
    }

    // The device is not touched while f runs.
    void expect_no_io(const std::function<void()>& f, const char* what)
    {
        const unsigned long before = sim_.count();
        const int lends = source_->lends;
        f();
        EXPECT_EQ(sim_.count(), before) << what;
        EXPECT_EQ(source_->lends, lends) << what;
    }

    test::zsim_process sim_;
    std::unique_ptr<comm::zelbus> link_;
    std::unique_ptr<counting_source> source_;
};

QString plain(const QString& tooltip)
{
    QTextDocument d;
    d.setHtml(tooltip);
    return d.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

} // namespace

TEST_F(code_debug_test, the_margin_shows_values_read_on_the_tick)
{
    EXPECT_EQ(ink_beside(0), 0) << "nothing read yet";
    ticks(1);
    EXPECT_EQ(source_->lends, 1);
    EXPECT_GT(ink_beside(0), 0);
    EXPECT_GT(ink_beside(1), 0);
    EXPECT_EQ(ink_beside(2), 0) << "a jump writes no value";

    expect_no_io([this] { window.grab(); ink_beside(0); }, "painting");

    // A device is read on every fourth tick.
    root->debug.target = debug_data::target_device;
    source_->lends = 0;
    ticks(8);
    EXPECT_EQ(source_->lends, 2);

    // No reads without the values shown, out of sight, or without debugging.
    root->debug.target = debug_data::target_emulator;
    struct quiet_case {
        const char* what;
        std::function<void()> set;
        std::function<void()> reset;
    };
    const quiet_case cases[] = {
        {"values not shown", [this] { shown().scheme_settings.show_dbg_values = false; },
         [this] { shown().scheme_settings.show_dbg_values = true; }},
        {"page hidden", [this] { page->hide(); }, [this] { page->show(); }},
        {"not debugging", [this] { root->debug.run_state = debug_data::not_running; },
         [this] { root->debug.run_state = debug_data::running; }},
    };
    for (const quiet_case& c : cases) {
        c.set();
        expect_no_io([this] { ticks(4); }, c.what);
        c.reset();
    }
    EXPECT_EQ(ink_beside(0), 0) << "the values went with the session";
}

TEST_F(code_debug_test, tooltips_name_the_word_and_show_its_value_a_tick_later)
{
    root->debug.run_state = debug_data::not_running;
    struct hovered {
        int line, col;
        const char* tip;
    };
    // Without debugging: the word, a channel's identifier with its channel.
    const hovered words[] = {
        {3, 8, "Pump1 - DI1.1"},
        {3, 15, "AI1.2"},
        {0, 12, "arg1"},
        {1, 1, "valve"},
    };
    for (const hovered& w : words)
        EXPECT_EQ(plain(hover(w.line, w.col)), QString::fromLatin1(w.tip)) << w.tip;

    // While debugging: what the one caller binds to an argument, and the values.
    root->debug.run_state = debug_data::running;
    expect_no_io([&] { EXPECT_EQ(plain(hover(0, 18)), QStringLiteral("arg2(const) = 5")); }, "a bound number");
    const hovered read[] = {
        {3, 8, "Pump1 - DI1.1 = 1, norm"},
        {3, 15, "AI1.2 = 0, norm"},
        {0, 12, "arg1(DI1.2) = 1, norm"},
        {3, 22, "arg3(k) = 3"},
        {1, 1, "valve = 1"},
    };
    for (const hovered& w : read) {
        SCOPED_TRACE(w.tip);
        expect_no_io([&] { hover(w.line, w.col); }, "the tooltip event");
        ticks(1);
        EXPECT_EQ(plain(QToolTip::text()), QString::fromLatin1(w.tip));
    }
    // Read once, the value shows at once the next time.
    expect_no_io([&] { EXPECT_EQ(plain(hover(1, 1)), QStringLiteral("valve = 1")); }, "a known value");

    // The condition of the line's break point stands above.
    root->debug.add_break_point(break_point(0, 1, name_hash("valve"), "valve = ADD(pump; 1)", "valve"));
    root->debug.break_points[0].add_condition(dbg_condition());
    EXPECT_EQ(plain(hover(1, 1)), QString::fromStdString(condition_text(root->debug.break_points[0])) + "\nvalve = 1");

    // In a block's dialog there are no tooltips.
    code_page dialog_page(&window, true);
    dialog_page.editor->setPlainText(QStringLiteral("dialogword = ADD(pump; 1)"));
    QHelpEvent e(QEvent::ToolTip, QPoint(30, 10), dialog_page.editor->mapToGlobal(QPoint(30, 10)));
    QApplication::sendEvent(dialog_page.editor, &e);
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("dialogword")));
}

TEST_F(code_debug_test, the_generated_subprogram_reads_its_blocks_by_their_texts)
{
    root->prog.generated().set_text("gen7 = AND(DI1.1)", false, true);
    root->prog.generated().scheme_settings.show_dbg_values = true;
    window.show_page(*page, root->prog.generated());
    hover(0, 1);
    ticks(1);
    EXPECT_EQ(plain(QToolTip::text()), QStringLiteral("gen7 = 2.5"));
    EXPECT_GT(ink_beside(0), 0);
}

TEST_F(code_debug_test, a_dead_link_is_reported_once_per_debug_session)
{
    test::scripted_prompt prompt;
    sim_.end(SIGKILL);
    ticks(5);
    hover(1, 1);
    ticks(1);
    EXPECT_EQ(source_->lends, 6);
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompt.parents()[0], page);
    root->debug.run_state = debug_data::not_running;
    ticks(1);
    root->debug.run_state = debug_data::running;
    ticks(3);
    EXPECT_EQ(prompt.boxes().size(), 2u);
}
