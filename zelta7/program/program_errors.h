// The errors of the program model, the program image reader and writer, the program text
// parsers and the block-identifier manager. They are reached as program::<name>: program
// derives from program_errors.
//
// Each class fixes one message, translated in the context "program" when the error is made;
// the extra members point the catching code at the offending statement and never enter the
// message.
#pragma once

#include "common/exception.h"

#include <cstdint>
#include <string>

class subprogram;

struct program_errors {
    // A name used as an argument names nothing.
    class argument_not_found : public exception {
    public:
        argument_not_found(const std::string& block_name, const std::string& argument_name);
        ~argument_not_found() noexcept override;
        std::string argument;
    };

    // Program text that does not parse.
    class syntax_error : public exception {
    public:
        // The text parser: the subprogram whose text failed, the text from where parsing
        // stopped (or the parser's description of the fault there) and that point's offset
        // from the start of the text.
        syntax_error(const subprogram& source, const std::string& near_text, std::int32_t offset);
        // The subprogram editor: the same fault with a line number; no members are kept.
        syntax_error(const std::string& source_name, const std::string& near_text, int line);
        // The line parsers: a message made (and translated) by the thrower, and the statement
        // line that was rejected.
        syntax_error(const std::string& message, const std::string& statement);
        ~syntax_error() noexcept override;

        std::string near_text;
        std::string source_name;
        std::string statement;
        std::int32_t offset = 0;
    };

    // A program image that does not decode.
    class invalid_format : public exception {
    public:
        invalid_format();
        ~invalid_format() noexcept override;
    };

    // No free block identifier is left.
    class block_id_overflow : public exception {
    public:
        block_id_overflow();
        ~block_id_overflow() noexcept override;
    };

    // Faults found in a diagram before its text is generated.
    class invalid_format_empty_block : public exception {
    public:
        invalid_format_empty_block();
        ~invalid_format_empty_block() noexcept override;
    };

    class invalid_format_first_block_name : public exception {
    public:
        invalid_format_first_block_name();
        ~invalid_format_first_block_name() noexcept override;
    };

    class invalid_block_format : public exception {
    public:
        explicit invalid_block_format(const std::string& detail);
        ~invalid_block_format() noexcept override;
    };
};
