// The cyclogram: the configuration's list of stages, which the processor carries out.
//
// In the processor it is the cyclogram area of the program area, between the program and the
// programmed tasks: a stage count byte and one packed record per stage (stage.h).
#pragma once

#include "zelta7/process/stage.h"
#include "zelta7/unit_list.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class cyclogram : public unit_list<stage, unit, std::deque<stage>> {
public:
    static constexpr std::size_t capacity = 80;

    cyclogram();
    cyclogram(const cyclogram& other);
    cyclogram& operator=(const cyclogram& other);
    ~cyclogram() override;

    std::string display_name() const override;
    // The stage's caption becomes its caption-or-default.
    void link_child(std::size_t i) override;
    unit* clone() const override;

    stage* find(const std::string& text);
    const stage* find(const std::string& text) const;

    std::uint32_t image_size() const { return stages_image_size(begin(), end()); }

    // The area as do_write sends it, for the processor's modification letter. A stage whose
    // parameter has more points than its length byte counts is refused: the byte would wrap
    // and shift every later record.
    std::vector<std::uint8_t> pack(char letter) const;
    // Parses the whole area into a copy first; a short or garbled area ("Invalid cyclogram
    // format") leaves the stages as they were. An empty area changes nothing.
    void unpack(const std::vector<std::uint8_t>& area, char letter);

protected:
    void do_save(s11n::storage& node) const override;
    // At most 80 "stage" children.
    void do_load(const s11n::storage& node) override;
    // Sets the tasks offset of the program header behind the area.
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};
