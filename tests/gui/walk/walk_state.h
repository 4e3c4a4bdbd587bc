// What the parts of a seeded walk share: the one random source every choice comes from, the
// step being taken, the lines that describe it and the faults seen on the way.
//
// Every choice is drawn from the one generator in the order the walk meets it, over lists in
// a stable order (widgets as findChildren gives them, rows as the models give them), never
// over pointer values or hash order: the same seed walks the same steps, and the first n
// steps of a longer walk are the walk of n steps.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace walk {

class dice {
public:
    explicit dice(std::uint32_t seed) : generator_(seed) {}

    // A number in [0, n); n must be positive. The generator's raw output keeps the walk the
    // same across standard libraries, whose distributions may differ.
    int below(int n) { return static_cast<int>(generator_() % static_cast<std::uint32_t>(n)); }
    bool percent(int p) { return below(100) < p; }
    template <class T>
    const T& one_of(const std::vector<T>& items) { return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))]; }

    // What a user types into a text field, a number field, the find field and a reference box.
    QString text();
    QString number();
    QString search_text();
    QString reference();

private:
    std::mt19937 generator_;
};

// The state of one walk.
struct state {
    explicit state(std::uint32_t seed) : roll(seed) {}

    dice roll;
    int step = 0;
    // The project the walk started from, and the file its saves go to.
    QString start_path;
    QString save_path;
    // Errors the user was shown that come from a fault of the program rather than from what
    // the user did: the step and the box's text.
    std::vector<std::string> faults;
    // True once the steps are over and the walk checks the project.
    bool checking = false;
    // Message boxes shown so far.
    int boxes = 0;
    // Nesting of dialogs the walk plays inside one another.
    int dialog_depth = 0;
};

// Writes one line of the walk's description to standard output at once, so that the lines
// before a crash are there to read.
void say(const QString& line);
// Runs a call that is not an event (a triggered action, an expansion, a scroll) the way the
// event behind it would reach the program: an exception that escapes it becomes the
// program's error box.
void deliver(const std::function<void()>& call);
// A text as it was typed, quoted, with line breaks shown.
QString quoted(const QString& text);

} // namespace walk
