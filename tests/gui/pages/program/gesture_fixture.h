// The scenes of scene_fixture in a view of the shown host window, with the mouse played on
// the view at scene points, dialogs and menus answered by the test, and the schema compared
// through its records.
#pragma once

#include "scene_fixture.h"

#include "gui/framework/user_input.h"
#include "gui/pages/program/block_clipboard.h"

#include "support/gui_scripted_prompt.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGraphicsView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace scene_test {

// One menu entry as the user sees it: its text, whether it can be chosen and is checked;
// separators as "-".
struct menu_entry {
    std::string text;
    bool enabled = true;
    bool checked = false;

    friend bool operator==(const menu_entry& a, const menu_entry& b)
    {
        return a.text == b.text && a.enabled == b.enabled && a.checked == b.checked;
    }
};
inline void PrintTo(const menu_entry& e, std::ostream* os)
{
    *os << '{' << e.text << (e.enabled ? "" : " off") << (e.checked ? " checked" : "") << '}';
}
using menu_entries = std::vector<menu_entry>;

inline menu_entries entries_of(const QMenu& menu)
{
    menu_entries out;
    for (const QAction* a : menu.actions())
        out.push_back(a->isSeparator() ? menu_entry {"-", true, false}
                                       : menu_entry {a->text().toStdString(), a->isEnabled(), a->isChecked()});
    return out;
}

class gesture_fixture : public scene_fixture {
protected:
    gesture_fixture()
    {
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        view = new QGraphicsView(scene, page);
        view->setRenderHint(QPainter::Antialiasing, false);
        column->addWidget(view);
        window.setCentralWidget(page);
        window.resize(1100, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        to_top_left();
        install_dialog_runner([this](QDialog& d) -> int {
            if (dialogs.empty()) {
                ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
                return QDialog::Rejected;
            }
            auto answer = dialogs.front();
            dialogs.pop_front();
            return answer(d);
        });
        install_menu_runner([this](QMenu& m, const QPoint&) -> QAction* {
            menus.push_back(entries_of(m));
            const std::string wanted = choices.empty() ? std::string() : choices.front();
            if (!choices.empty())
                choices.pop_front();
            for (QAction* a : m.actions())
                if (!a->isSeparator() && a->text().toStdString() == wanted) {
                    a->trigger();
                    return a;
                }
            return nullptr;
        });
        block_clipboard::entries().clear();
    }
    ~gesture_fixture() override
    {
        install_dialog_runner(nullptr);
        install_menu_runner(nullptr);
        block_clipboard::entries().clear();
        root->debug.run_state = debug_data::not_running;
    }

    // Shows the scene (or the flow diagram) from its top left corner.
    void show_scene(program_scene* s)
    {
        view->setScene(s);
        to_top_left();
    }
    void to_top_left()
    {
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
    }

    QPoint at(QPointF scene_point) const { return view->mapFromScene(scene_point); }

    // The mouse moved to a scene point with buttons held (hover events when none are).
    void move(QPointF p, Qt::MouseButtons held = Qt::NoButton)
    {
        QWidget* port = view->viewport();
        QMouseEvent e(QEvent::MouseMove, at(p), port->mapToGlobal(at(p)), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    }
    void press(QPointF p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view->viewport(), button, mods, at(p));
    }
    void release(QPointF p, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, at(p));
    }
    // Moved there, pressed and released.
    void click(QPointF p, Qt::MouseButton button = Qt::LeftButton)
    {
        move(p);
        press(p, button);
        release(p, button);
    }
    // As a mouse sends it: press, release, the double click, release.
    void double_click(QPointF p)
    {
        move(p);
        press(p);
        release(p);
        QWidget* port = view->viewport();
        QMouseEvent e(QEvent::MouseButtonDblClick, at(p), port->mapToGlobal(at(p)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(port, &e);
        release(p);
    }
    // A left drag from one scene point to another in steps.
    void drag(QPointF from, QPointF to, int steps = 4)
    {
        move(from);
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (double(i) / steps), Qt::LeftButton);
        release(to);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(view->scene(), &e);
    }
    // A key the window's shortcuts would take, as the scene's filter sees it first.
    void shortcut(int k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent e(QEvent::ShortcutOverride, k, mods);
        QCoreApplication::sendEvent(view->scene(), &e);
    }

    // Scene points of a block's parts.
    static QPointF body(const program_block* b) { return b->mapToScene(QPointF(b->width() / 2, b->height() / 2)); }
    static QPointF input(const program_block* b, int i) { return b->mapToScene(b->input_end(i)); }
    static QPointF output(const program_block* b, int i = 0) { return b->mapToScene(b->output_end(i)); }

    // The answer to the next modal dialog.
    void answer_dialog(std::function<int(QDialog&)> answer) { dialogs.push_back(std::move(answer)); }
    // The text of the entry the next menu chooses; empty: it closes without a choice.
    void choose(const std::string& text) { choices.push_back(text); }

    // The schema as the page stores it, each record's links and routes in one order (the
    // order of the arrows says nothing: a reload lists them by block).
    std::vector<schema_block> records()
    {
        subprogram copy;
        copy.set_caption(shown().caption());
        scene->do_save(copy, false);
        for (schema_block& r : copy.poses) {
            std::sort(r.arrs.begin(), r.arrs.end(), [](const schema_link& a, const schema_link& b) {
                return std::tie(a.pin, a.name, a.res) < std::tie(b.pin, b.name, b.res);
            });
            std::stable_sort(r.routes.begin(), r.routes.end(), [](const schema_route& a, const schema_route& b) {
                return std::tie(a.pin, a.end) < std::tie(b.pin, b.end);
            });
        }
        return copy.poses;
    }
    std::size_t snapshots() const { return scene->history.entries.size(); }
    // Every undo step back to n snapshots.
    void undo_to(std::size_t n)
    {
        while (static_cast<std::size_t>(scene->history.position + 1) > n) {
            const int before = scene->history.position;
            scene->undo();
            if (scene->history.position == before)
                break;
        }
    }

    test::scripted_prompt prompt;
    QGraphicsView* view = nullptr;
    std::deque<std::function<int(QDialog&)>> dialogs;
    std::deque<std::string> choices;
    std::vector<menu_entries> menus;
};

} // namespace scene_test
