// Editor pages for window tests: a page that shows nothing and changes nothing, for tests to
// override what they watch, and one that keeps every request to focus a field.
#pragma once

#include "common/validator.h"
#include "gui/framework/editor.h"

#include <QWidget>

#include <vector>

namespace test {

template <class Widget = QWidget>
class page : public Widget, public view_editor {
public:
    explicit page(QWidget* parent = nullptr) : Widget(parent) {}

    void load(unit&) override {}
    void store(unit&) override {}
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}
};

class focus_recording_page : public page<> {
public:
    using page::page;
    void focus_field(const validator_message& m) override { requests.push_back(m); }

    std::vector<validator_message> requests;
};

} // namespace test
