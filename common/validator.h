// The message store that validation and device verification fill.
//
// Checks never throw for a failed condition: a check records one message when its
// condition is false and returns the condition, so that one run reports every problem.
// Each message names the object it is about and the field that the object's editor is to
// focus, so the user can go from a message to the place of the fault.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

class unit;
class zelta7;
class cnumber;

// The name under which messages list an object. The configuration defines it: messages
// about a mnemonic-scheme element or screen name the panel and the screen.
std::string validator_source_name(const unit& object);

struct validator_message {
    std::uint32_t kind = 1;      // 1 error, 0 warning
    std::string text;            // the message, UTF-8
    const unit* object = nullptr; // what the message is about (not owned)
    std::string source;          // the name under which the object is listed
    std::int32_t field = -1;     // the field the object's editor focuses; -1 none
    std::string symbol;          // a name an editor can look for in its text; may be empty

    // Repeats: kind, text, field and object equal (source and symbol do not count).
    friend bool operator==(const validator_message& a, const validator_message& b)
    {
        return a.kind == b.kind && a.text == b.text && a.field == b.field && a.object == b.object;
    }
    friend bool operator!=(const validator_message& a, const validator_message& b)
    {
        return !(a == b);
    }
};

class validator {
public:
    enum : int { warning = 0, error = 1 };

    // Above this many messages unique() leaves the store alone: its cost grows with the
    // square of the count.
    static constexpr std::size_t unique_limit = 5000;

    using messages_type = std::deque<validator_message>;

    // A check context built on the stack by object code. With a null store the checks only
    // compute their results, which lets comparison code serve as a plain equality test.
    struct scope {
        validator* store = nullptr;
        const unit* object = nullptr;
        std::string prefix;

        scope(validator* store, const unit* object, std::string prefix = std::string())
            : store(store), object(object), prefix(std::move(prefix))
        {
        }

        // validator::check on this scope.
        bool check(bool ok, const std::string& text) const;
    };

    // Sets the store's debug mode for its lifetime when asked to; always clears it at the end.
    class debug_guard {
    public:
        debug_guard(validator& store, bool on);
        ~debug_guard();
        debug_guard(const debug_guard&) = delete;
        debug_guard& operator=(const debug_guard&) = delete;

    private:
        validator* store_;
    };

    zelta7* root = nullptr;   // the configuration under test (not owned)
    messages_type messages;   // in the order recorded
    bool debug_mode = false;  // set while verifying before debugging

    explicit validator(zelta7* root = nullptr) : root(root) {}

    bool empty() const { return messages.empty(); }
    void clear() { messages.clear(); }
    std::size_t size() const { return messages.size(); }
    std::size_t error_count() const;
    std::size_t warning_count() const;

    void set_debug_mode(bool on) { debug_mode = on; }

    // Records a message when ok is false; returns ok. object must not be null.
    bool add(bool ok, const std::string& text, const unit* object, int field = -1,
             int kind = error, const std::string& symbol = std::string());

    // Removes repeated messages (the first of equal ones stays, the order is kept); a store
    // of unique_limit messages or more is left as it is.
    void unique();

    // With a store: records text, after the scope's prefix and ": " when there is one, as an
    // error about the scope's object. Returns ok.
    static bool check(const scope& s, bool ok, const std::string& text);

    // Reference checks. name is the text that names the field under test in the messages;
    // field and kind go into each message recorded.
    bool check_ref(const cnumber& ref, const unit* object, const std::string& name, int field,
                   int kind, bool must_exist);
    bool check_channel_ref(const cnumber& ref, const unit* object, const std::string& name,
                           int field, int kind);
    bool check_regulator_ref(const cnumber& ref, const unit* object, const std::string& name,
                             int field, int kind);
    bool check_stage_ref(const cnumber& ref, const unit* object, const std::string& name,
                         int field, int kind);
    bool check_task_ref(const cnumber& ref, const unit* object, const std::string& name,
                        int field, int kind);
    bool check_table_ref(const cnumber& ref, const unit* object, const std::string& name,
                         int field, int kind, bool must_exist);

    // "%s must be in [%0.1f .. %0.1f]" as an error unless low <= value <= high, the three
    // compared on a grid of 0.00001 in single precision.
    bool check_range(const std::pair<float, float>& range, const unit* object, float value,
                     const std::string& name, int field);
};

// Counts over a range of messages, as the validator window counts its rows.
template <class It>
std::size_t count_errors(It first, It last)
{
    std::size_t n = 0;
    for (; first != last; ++first)
        n += first->kind == validator::error ? 1 : 0;
    return n;
}

template <class It>
std::size_t count_warnings(It first, It last)
{
    std::size_t n = 0;
    for (; first != last; ++first)
        n += first->kind == validator::warning ? 1 : 0;
    return n;
}
