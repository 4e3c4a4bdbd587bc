// The formula of a discrete output: one AND or OR over up to 32 channel arguments, each
// possibly inverted and possibly naming a limit of its channel. The project file keeps the
// formula as its text form, "AND(~AI1.2HH; DI3.4)"; the program image builder turns it into
// blocks.
#pragma once

#include "common/array.h"
#include "common/exception.h"
#include "common/tagged_enum.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/cnumber.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s11n {
class storage;
}
class unit;
class validator;

struct dout_formula_operation_definition {
    TAGGED_ENUM_NAME(dout_formula_operation_definition);
    enum : std::uint32_t { op_and = 0, op_or = 1 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

class dout_formula {
public:
    static constexpr std::size_t max_arguments = 32;

    // A text that does not read as a formula. Keeps the text and the byte offset at which
    // reading stopped.
    class syntax_error : public exception {
    public:
        syntax_error(const std::string& message, const std::string& text, std::uint32_t position);
        syntax_error(const syntax_error&) = default;
        ~syntax_error() noexcept override;

        std::string text;
        std::uint32_t position;
    };

    class argument {
    public:
        cnumber chan;
        bool inv = false;
        bool has_lim = false;
        limit_code lim;

        // "~" when inverted, the channel's text, and the limit key unless the channel is a
        // discrete output (whose limit stays in the value but is never written).
        std::string str() const;
        std::optional<limit_code> limit() const;
        void set_limit(std::optional<std::uint32_t> code);

        // Each difference is an error in store about object (null store: compare only).
        bool check(validator* store, const argument& other, const unit* object) const;

        // The keyed form the block history keeps: "chan", "inv" and, when set, "lim".
        void save(s11n::storage& node) const;
        // An absent key keeps its field; "lim" also marks the limit present.
        void load(const s11n::storage& node);
    };

    tagged_enum<dout_formula_operation_definition> operation;
    array<argument, max_arguments> arguments;

    bool empty() const { return arguments.size() == 0; }
    std::size_t size() const { return arguments.size(); }

    // "OP(arg; arg; ...)"; the empty text when there are no arguments.
    std::string str() const;
    // The empty text empties the formula and keeps the operation. Any other text is read
    // from scratch; on a syntax error what was read before the fault stays (parse into a
    // copy to keep the old formula). More than max_arguments arguments are an error at the
    // first one too many.
    void set_str(const std::string& text);

    // Appends an argument whose channel is the reference cnumber::parse reads from
    // chan_text (a text it does not accept gives the empty reference). A full formula
    // refuses with std::out_of_range and stays as it is.
    void add_argument(const std::string& chan_text, bool inv, std::optional<std::uint32_t> lim);

    // "Op", every argument pair up to the shorter count, then "Args size"; all steps run.
    bool check(validator* store, const dout_formula& other, const unit* object) const;
};
