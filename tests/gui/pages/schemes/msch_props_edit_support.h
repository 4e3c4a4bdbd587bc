// Helpers of the sheet edit tests: the page in the host window with its sheet bound to an
// element or the scheme as the canvas binds it, and the browser's own cell editors opened and
// played as the user plays them.
#pragma once

#include "scheme_page_support.h"

#include "gui/framework/object_props.h"
#include "gui/framework/tree_box.h"
#include "gui/pages/schemes/msch_props_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>

#include <initializer_list>

namespace scheme_test {

class sheet_fixture : public page_fixture {
protected:
    msch_props_editor* sheet() const { return page_->props(); }
    object_props* browser() const { return sheet()->browser(); }
    QObject& manager() const { return static_cast<property_manager&>(*sheet()); }

    // e becomes the canvas's current and only selected element, which binds the sheet to it;
    // rows as `show_rows` says.
    void bind(msch_element& e, std::initializer_list<QtProperty*> rows = {})
    {
        canvas()->select_only(&e);
        sheet()->element = nullptr;
        sheet()->screen = nullptr;
        if (canvas()->current() == &e)
            page_->refresh_props();
        else
            canvas()->set_current(&e);
        show_rows(rows);
    }

    // The scheme (no element current) bound with its values; rows as `show_rows` says.
    void bind_scheme(msch_screen& s, std::initializer_list<QtProperty*> rows = {})
    {
        sheet()->element = nullptr;
        sheet()->screen = nullptr;
        if (canvas()->current() != nullptr)
            canvas()->set_current(nullptr);
        else
            page_->refresh_props();
        show_rows(rows);
    }

    // Rows a test edits that its set-up's binding may not show (the pickers and the stored
    // bits are checked for kinds, versions and rows in every combination) join the shown ones.
    void show_rows(std::initializer_list<QtProperty*> rows)
    {
        if (rows.size() == 0)
            return;
        for (QtProperty* p : rows)
            sheet()->add_shown(p);
        browser()->show_properties(sheet());
    }

    // The open editor of the first of the property's rows in the browser that opens one (a row
    // under a disabled group opens none); null when none does.
    QWidget* open(QtProperty* p)
    {
        for (QtBrowserItem* item : browser()->items(p)) {
            browser()->editItem(item);
            if (QWidget* w = browser()->item_editor(item))
                return w;
        }
        return nullptr;
    }
    template <class W>
    W* editor(QtProperty* p)
    {
        W* w = qobject_cast<W*>(open(p));
        EXPECT_NE(w, nullptr) << p->propertyName().toStdString();
        return w;
    }

    void spin(QtProperty* p, int v)
    {
        if (auto* box = editor<QSpinBox>(p))
            box->setValue(v);
    }
    void check(QtProperty* p, bool on)
    {
        if (auto* box = editor<QCheckBox>(p))
            if (box->isChecked() != on)
                box->click();
    }
    void choose(QtProperty* p, int entry)
    {
        if (auto* box = editor<QComboBox>(p))
            box->setCurrentIndex(entry);
    }
    void type(QtProperty* p, const QString& text)
    {
        if (auto* line = editor<QLineEdit>(p)) {
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Delete);
            // Key by key, letters outside ASCII included, as a keyboard types them.
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(line, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(line, &release);
            }
        }
    }

    // The snapshots up to the current one in the history of the scheme the canvas shows (an
    // undo steps back over one; fewer than its ring holds).
    std::size_t steps() const { return static_cast<std::size_t>(canvas()->screen()->history.position + 1); }
};

} // namespace scheme_test
