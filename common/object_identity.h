// A number that tells one object from every other object made in this process, also from one
// made later at the same address. Whoever remembers an object beyond its lifetime (an editor's
// undo history) names it by this number, never by its address.
//
// A copy is another object and draws a new number; a move hands the contents, and with them the
// number, over to the target, and the emptied source draws a new one.
#pragma once

#include <atomic>
#include <cstdint>

class object_identity {
public:
    object_identity() noexcept : value_(next()) {}
    object_identity(const object_identity&) noexcept : value_(next()) {}
    object_identity(object_identity&& other) noexcept : value_(other.value_) { other.value_ = next(); }
    object_identity& operator=(const object_identity&) noexcept
    {
        value_ = next();
        return *this;
    }
    object_identity& operator=(object_identity&& other) noexcept
    {
        if (this != &other) {
            value_ = other.value_;
            other.value_ = next();
        }
        return *this;
    }

    std::uint64_t value() const noexcept { return value_; }

private:
    static std::uint64_t next() noexcept
    {
        static std::atomic<std::uint64_t> counter {0};
        return ++counter;
    }

    std::uint64_t value_;
};
