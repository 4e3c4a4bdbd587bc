// A real number whose text form (and whatever goes to a device) is the value rounded to N
// decimal places. Project files store every real through it, so the text must stay exactly
// as older files have it: the rounding is done in double precision from the single-precision
// value and step, then the result is printed like printf "%g" (six significant digits).
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

template <class T, int N>
class basic_real {
public:
    typedef T value_type;

    basic_real() : value_() {}
    basic_real(T value) : value_(value) {}

    operator T() const { return value_; }
    T value() const { return value_; }
    basic_real& operator=(T value)
    {
        value_ = value;
        return *this;
    }

    // 1 / 10^N in T's precision (for float N=5 the float nearest 0.00001).
    static T step()
    {
        T power = T(1);
        for (int i = 0; i < N; ++i)
            power *= T(10);
        return T(1) / power;
    }

    // The count of steps in the value: floor(value / step + 0.5), in double precision.
    static double steps(T value)
    {
        return std::floor(static_cast<double>(value) / static_cast<double>(step()) + 0.5);
    }

    // The value rounded to a multiple of the step, stored back in T.
    static T round(T value)
    {
        return static_cast<T>(steps(value) * static_cast<double>(step()));
    }

    T rounded() const { return round(value_); }

    // The rounded value as a default-formatted stream writes it (printf "%g" in the "C"
    // locale), whatever the global locale.
    std::string to_string() const
    {
        char text[text_room];
        return std::string(text, to_chars(text));
    }

    // Room enough for the text form.
    static constexpr std::size_t text_room = 64;

    // Writes the text form of to_string at text, which has text_room bytes; returns its end.
    char* to_chars(char* text) const
    {
        const auto result = std::to_chars(text, text + text_room, static_cast<double>(rounded()),
                                          std::chars_format::general, 6);
        if (result.ec == std::errc())
            return result.ptr;
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << rounded();
        const std::string written = out.str();
        const std::size_t size = written.size() < text_room ? written.size() : text_room;
        written.copy(text, size);
        return text + size;
    }

    // Ordering on the rounded values, so values that print alike never compare unequal.
    friend bool operator<(const basic_real& a, const basic_real& b)
    {
        return steps(a.value_) - steps(b.value_) < 0;
    }
    friend bool operator>(const basic_real& a, const basic_real& b) { return b < a; }

private:
    T value_;
};

template <class T, int N>
std::ostream& operator<<(std::ostream& out, const basic_real<T, N>& r)
{
    return out << r.to_string();
}
