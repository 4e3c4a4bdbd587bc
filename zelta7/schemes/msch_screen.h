// Mnemonic schemes: the scheme screen with its elements, background, grid and edit history;
// the faceplate (a scheme of its own size that a button opens); the panel's scheme list with
// its image library, which also carries the schemes, faceplates and pictures to the panel;
// and the faceplate list.
#pragma once

#include "zelta7/panels/panel_screen.h"
#include "zelta7/schemes/msch_element.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class panel;

// The undo history of one scheme's editor: a ring of at most 50 snapshots.
struct msch_screen_history {
    static constexpr std::size_t capacity = 50;
    std::vector<std::deque<msch_element>> states;
    std::vector<std::vector<std::int32_t>> selections;
    std::int32_t position = -1;
    std::int32_t offset = 0;

    void push(const std::deque<msch_element>& elements, const std::vector<std::int32_t>& selection);
    void undo();
    void redo();
};

class msch_screen : public unit_list<msch_element, panel_screen, std::deque<msch_element>> {
public:
    // The default background colour (white); also what is_empty takes for "no colour".
    static constexpr std::uint16_t default_color = 0xFFFF;

    msch_screen();

    std::uint16_t color = default_color;
    std::vector<std::uint8_t> bg_image;
    std::string bg_image_name;
    bool show_borders = false;
    msch_screen_history history;
    std::int32_t off_x = 10;
    std::int32_t off_y = 10;
    bool is_grid = false;
    bool is_magnete = false;
    std::uint32_t step_x = 25;
    std::uint32_t step_y = 25;
    tagged_enum<msch_grid_color_definition> grid_color { 2 };
    tagged_enum<msch_grid_style_definition> grid_style { 3 };
    bool locked = false;
    std::uint32_t face_size_x = 512;
    std::uint32_t face_size_y = 359;

    std::string display_name() const override;
    std::string id_text() const override { return format_id(static_cast<std::uint32_t>(index())); }
    unit* clone() const override { return new msch_screen(*this); }
    // "Mnemoscheme %d" whatever the caption.
    virtual std::string number_title() const;
    virtual bool is_face() const { return false; }

    static std::string format_id(std::uint32_t index);
    static std::string id_pattern();

    // No elements, the default colour and no background picture.
    bool is_empty() const;
    // Appends a new element of the kind and returns it.
    msch_element& add_element(std::uint32_t kind);
    void swap_elements(std::size_t i, std::size_t j);

    // Against the panel's copy: colour, background (not for faceplates), element count, the
    // elements pairwise, and the face size of two faceplates.
    bool compare(validator* report, const msch_screen& other) const;
    friend bool operator==(const msch_screen& a, const msch_screen& b) { return a.compare(nullptr, b); }
    friend bool operator!=(const msch_screen& a, const msch_screen& b) { return !(a == b); }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    // The scheme checks against the panel (type, version, library, faceplates) and the
    // configuration; messages only, nothing changes.
    void do_validate(validator& store) override;
};

// The element limit of one scheme: 800 on type-1601 panels from version 80, else 100.
std::uint32_t max_msch_elements(const panel* p);

// The panel's canvas in pixels: 773 x 591, and 1024 x 718 on type-1601 panels.
struct msch_canvas_size {
    static constexpr std::uint32_t width = 773;
    static constexpr std::uint32_t height = 591;
    static constexpr std::uint32_t large_width = 1024;
    static constexpr std::uint32_t large_height = 718;
};

class msch_face : public msch_screen {
public:
    std::string display_name() const override;
    unit* clone() const override { return new msch_face(*this); }
    std::string number_title() const override;
    bool is_face() const override { return true; }
};

struct library_image {
    std::string name;
    std::vector<std::uint8_t> data;
    std::uint32_t x = 0;
    std::uint32_t y = 0;

    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);
    friend bool operator==(const library_image& a, const library_image& b)
    {
        return a.name == b.name && a.data == b.data && a.x == b.x && a.y == b.y;
    }
};

// The layout of the scheme area in a panel's image: A type 1601 from 80, B 1601 below 80, C
// the other types below 71, D the other types from 71.
enum class msch_generation { a, b, c, d };
msch_generation msch_generation_of(const panel& p);

class msch_screens : public panel_screen_group<msch_screen, 8> {
public:
    static constexpr std::size_t max_images = 200;
    // The directory keeps an image's size in 16 bits.
    static constexpr std::uint32_t max_image_size = 65535;

    std::vector<library_image> images;

    std::string display_name() const override;
    unit* clone() const override { return new msch_screens(*this); }
    std::string screen_key() const override;

    std::uint32_t total_elements() const;
    // The picture memory of one background (total false) or of all pictures (total true).
    static std::uint32_t background_limit(const panel* p, bool total);
    // Library pictures and scheme backgrounds: a percentage of the whole-memory limit, or
    // (free) the bytes left.
    double memory_use(bool free) const;
    // The element's pictures from the library by name.
    static void resolve_images(msch_element& e, const std::vector<library_image>& library);
    // 200 on type-1601 panels from version 80, else 50.
    static std::size_t image_capacity(const panel* p);
    // The library takes a converted picture only below this many bytes: 390000 on the
    // panels of the larger capacity, else 65535.
    static std::uint32_t image_byte_limit(const panel* p);

    // The panel that holds the list; null outside a panel.
    const panel* owner_panel() const;

    // The transfers of each generation (scheme count, scheme records, element slots).
    void write_screens_a(protocol& p);
    void write_screens_b(protocol& p);
    void write_screens_c(protocol& p);
    void write_screens_d(protocol& p);
    void write_face_headers(protocol& p);
    void read_screens_a(protocol& p);
    void read_screens_b(protocol& p);
    void read_screens_c(protocol& p);
    void read_screens_d(protocol& p);
    void read_faces(protocol& p, std::uint32_t& slot, const std::vector<std::uint8_t>& slots);
    // Runs the screen transfer, then the pictures.
    void write_with_images(protocol& p, void (msch_screens::*screens)(protocol&));
    void read_with_images(protocol& p, void (msch_screens::*screens)(protocol&));

    // Every capacity the panel's areas have, checked before anything is sent.
    void check_capacities() const;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    panel& target_panel();
};

class msch_faces : public panel_screen_group<msch_face, 80> {
public:
    std::string display_name() const override;
    unit* clone() const override { return new msch_faces(*this); }
    std::string screen_key() const override;
    std::uint32_t total_elements() const;

protected:
    // The faceplates travel with the schemes.
    void do_verify(validator& report, protocol& p) override;
};
