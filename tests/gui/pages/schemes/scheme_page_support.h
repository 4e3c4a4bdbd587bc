// Helpers of the scheme page tests: a panel of a type and version on the bus with one scheme,
// the page in the host window, and the mouse, keys and drops played on the canvas.
#pragma once

#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_screen_editor.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_widgets.h"
#include "support/project_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace scheme_test {

// Panel slot of root with a version record; the module list carries the panel's type code at
// its bus address.
inline panel& set_panel(zelta7& root, std::size_t slot, std::uint32_t code, std::uint8_t modpo)
{
    panel& p = root.panels[slot];
    version v { module_modif(code) };
    v.modpo = modpo;
    p.set_version(v);
    root.modules.make_module(code, false).address = static_cast<std::uint32_t>(41 + slot);
    return p;
}

inline msch_element& add(msch_screen& s, std::uint32_t kind, int left, int top, std::uint32_t width,
    std::uint32_t height)
{
    msch_element& e = s.add_element(kind);
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    return e;
}

// The mouse and keys as the window system delivers them to the canvas.
inline void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), mods);
    QApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier,
    Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, at, button, mods);
}
inline void move(QWidget* w, QPoint at) { mouse(w, QEvent::MouseMove, at); }
inline void release(QWidget* w, QPoint at) { mouse(w, QEvent::MouseButtonRelease, at); }
inline void click(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    press(w, at, mods);
    release(w, at);
}
inline void drag(QWidget* w, QPoint from, QPoint to)
{
    press(w, from);
    move(w, to);
    release(w, to);
}
inline void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w, &e);
}
// The query before a key press, which the canvas's filter answers for copy and paste.
inline bool shortcut(QWidget* w, int k, Qt::KeyboardModifiers mods)
{
    QKeyEvent e(QEvent::ShortcutOverride, k, mods);
    e.ignore();
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}
// A drag of the text entering the canvas: whether it was accepted; when it was, the drop.
inline bool drop(QWidget* w, const QString& text, QPoint at)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dropped);
    return true;
}

// A PNG picture of one colour.
inline std::vector<std::uint8_t> png_bytes(int w, int h, QColor colour)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Probes of painted elements: a red element on a white ground over a black scheme.
inline const QColor probe_red(255, 0, 0);
inline const QColor probe_green(0, 255, 0);

// The pixels of r near the colour (antialiased edges that are mostly another colour excluded).
inline int count_near(const QImage& image, const QRect& r, const QColor& c)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 60;
        }
    return n;
}

// The pixels of r that lean to red, antialiased edges of thin red strokes included.
inline int count_reddish(const QImage& image, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            n += p.red() - p.green() > 60;
        }
    return n;
}

// The page in the host window over a configuration of the test's own: panel 0 of the type
// and version the test chooses, with one scheme.
class page_fixture : public test::project_file_test {
protected:
    void SetUp() override
    {
        test::project_file_test::SetUp();
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        root_ = std::make_unique<zelta7>();
        host_ = std::make_unique<test::host_window>();
        page_ = new msch_screen_editor(host_.get());
        host_->resize(1400, 1000);
        host_->show();
        page_->make_emitter(page_);
    }
    void TearDown() override
    {
        host_.reset();
        root_.reset();
        test::project_file_test::TearDown();
    }

    panel& make_panel(std::uint32_t code = device_code::panel_1553, std::uint8_t modpo = 75)
    {
        panel& p = set_panel(*root_, 0, code, modpo);
        if (p.screens.mschs().size() == 0)
            p.screens.mschs().resize(1);
        return p;
    }
    msch_screen& scheme(std::size_t i = 0) { return root_->panels[0].screens.mschs().at(i); }
    // An element as add places it: kind, left, top, width, height.
    struct placed {
        std::uint32_t kind;
        int left, top;
        std::uint32_t width, height;
    };
    // Panel 0 as make_panel makes it, with its scheme holding the elements on show.
    msch_screen& show_with(std::initializer_list<placed> elements)
    {
        make_panel();
        msch_screen& s = scheme();
        for (const placed& e : elements)
            add(s, e.kind, e.left, e.top, e.width, e.height);
        show(s);
        return s;
    }
    void show(unit& u)
    {
        host_->show_page(*page_, u);
        QApplication::processEvents();
        host_->clear_calls();
    }
    msch_canvas* canvas() const { return page_->canvas(); }
    // An element of the kind in red on white, opaque, with its state records alike.
    msch_element& painted(std::uint32_t kind, int left, int top, std::uint32_t w, std::uint32_t h)
    {
        msch_element& e = add(scheme(), kind, left, top, w, h);
        e.color = 0x001F;
        e.bgcolor = 0xFFFF;
        e.transparent = false;
        for (msch_button_state& s : e.button_states.items) {
            s.color = 0x001F;
            s.back_color = 0xFFFF;
        }
        return e;
    }
    // The scheme painted over black.
    QImage draw()
    {
        scheme().color = 0x0000;
        show(scheme());
        return canvas()->grab().toImage();
    }
    std::size_t changes() const
    {
        std::size_t n = 0;
        for (const auto& c : host_->calls())
            n += c.name == "unit_changed" ? 1 : 0;
        return n;
    }

    std::unique_ptr<zelta7> root_;
    std::unique_ptr<test::host_window> host_;
    msch_screen_editor* page_ = nullptr;
};

} // namespace scheme_test
