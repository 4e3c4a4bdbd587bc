// The progress shown on the application's taskbar button. The desktops this program runs on
// have no common interface for it, so the layer keeps the three states and shows nothing.
#pragma once

namespace platform {

class taskbar_progress {
public:
    enum class state { none, indeterminate, normal };

    // Starts without progress.
    taskbar_progress() = default;

    void set_indeterminate() { state_ = state::indeterminate; }
    void set_value(int value, int maximum)
    {
        state_ = state::normal;
        value_ = value;
        maximum_ = maximum;
    }
    void clear() { state_ = state::none; }

    state current() const { return state_; }
    int value() const { return value_; }
    int maximum() const { return maximum_; }

private:
    state state_ = state::none;
    int value_ = 0;
    int maximum_ = 0;
};

} // namespace platform
