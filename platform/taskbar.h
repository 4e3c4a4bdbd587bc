// The progress shown on the application's taskbar button. The desktops this program runs on
// have no common interface for it, so the layer keeps the three states and shows nothing.
#pragma once

namespace platform {

class taskbar_progress {
public:
    enum class state { none, indeterminate, normal };

    // What the application's button shows. The button outlives every interface object, so
    // it is kept for the process; the last object's calls decide it.
    struct shown_progress {
        state current = state::none;
        int value = 0;
        int maximum = 0;
    };

    // Starts without progress.
    taskbar_progress() = default;

    void set_indeterminate()
    {
        state_ = state::indeterminate;
        publish();
    }
    void set_value(int value, int maximum)
    {
        state_ = state::normal;
        value_ = value;
        maximum_ = maximum;
        publish();
    }
    void clear()
    {
        state_ = state::none;
        publish();
    }

    state current() const { return state_; }
    int value() const { return value_; }
    int maximum() const { return maximum_; }

    // The button's progress as the last call left it.
    static shown_progress shown() { return button(); }

private:
    static shown_progress& button()
    {
        static shown_progress progress;
        return progress;
    }
    void publish() const { button() = {state_, value_, maximum_}; }

    state state_ = state::none;
    int value_ = 0;
    int maximum_ = 0;
};

} // namespace platform
