// The signals an operator panel records in its own flash memory, and the list of 72 of them
// that each panel holds (the first 24, 48 or 72 in use).
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/scale.h"
#include "zelta7/panels/trend_period.h"
#include "zelta7/unit_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class version;
class panel;

struct trend_length_definition {
    TAGGED_ENUM_NAME(trend_length_definition);
    struct row : tagged_enum_row {
        std::uint32_t days;
        // The length as compared: days times 86400.
        double seconds() const { return days * 86400.0; }
    };
    static std::vector<row> build();
};
using trend_length = tagged_enum<trend_length_definition>;

struct trend_store_definition {
    TAGGED_ENUM_NAME(trend_store_definition);
    static std::vector<tagged_enum_row> build();
};
using trend_store = tagged_enum<trend_store_definition>;

struct trend_sample_definition {
    TAGGED_ENUM_NAME(trend_sample_definition);
    static std::vector<tagged_enum_row> build();
};
using trend_sample = tagged_enum<trend_sample_definition>;

// The spans (minutes) a trend screen offers for each period: other panels, then 1601.
struct trend_period_length_definition {
    TAGGED_ENUM_NAME(trend_period_length_definition);
    struct row : tagged_enum_row {
        std::uint32_t minutes;
        std::uint32_t minutes_1601;
    };
    static std::vector<row> build();
};

// The panel's trend flash; a * b - 1336 bytes serve the archives.
struct flash_size_definition {
    TAGGED_ENUM_NAME(flash_size_definition);
    struct row : tagged_enum_row {
        std::uint32_t a;
        std::uint32_t b;
    };
    static std::vector<row> build();
};


class trend : public leaf_unit {
public:
    static constexpr std::uint32_t record_size = 32;

    trend();

    // "Trend %d", or "Trend %d - first ten - rest" from a caption.
    std::string display_name() const override;
    unit* clone() const override;

    void set_caption(const std::string& text);

    // Share of the flash in percent that the trend needs (panels other than 1601).
    double memory_percent(const version& v, std::uint32_t flash) const;
    // The same on a 1601 of the given verpo.
    double memory_percent_1601(std::uint8_t verpo) const;
    // The length rows a trend of the period may take: first and one past the last value.
    static std::pair<std::uint32_t, std::uint32_t> allowed_lengths(std::uint32_t period,
                                                                   std::uint32_t count,
                                                                   const version& v);

    void to_device(std::uint8_t* record) const;
    void from_device(const std::uint8_t* record);

    bool compare(validator* store, const trend& other, const unit* owner) const;
    friend bool operator==(const trend& a, const trend& b)
    {
        return a.compare(nullptr, b, nullptr);
    }

    bool enabled = false;
    std::string caption;
    cnumber channel { 0, 0 };
    ::scale scale;
    trend_period period { trend_period_definition::p1m };
    trend_length length { 0 };
    trend_store store;
    trend_sample sample;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator& store) override;

private:
    std::string default_name() const;
    const panel* owner_panel() const;
};

template <class T, std::size_t N>
using trend_storage = std::array<T, N>;

class trend_list : public unit_array<trend, 72, unit, trend_storage> {
public:
    trend_list();

    std::string display_name() const override;
    unit* clone() const override;
    std::size_t child_count() const override { return count; }

    // Rounds up to 24, 48 or 72, relinks and names the unnamed trends in use.
    void set_count(std::uint32_t n);
    std::uint32_t get_count() const { return count; }

    double memory_percent(const version& v) const;

    trend& operator[](std::size_t i) { return container()[i]; }
    const trend& operator[](std::size_t i) const { return container()[i]; }

    // The panel holding this list; null outside one.
    const panel* owner_panel() const;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    std::uint32_t count = 24;
};
