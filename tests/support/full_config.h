// The most complete configuration the model can build: every part of the root that exists
// filled, every channel of every group enabled, long captions and descriptions. Benchmarks
// measure project files on it and the round-trip tests check that it survives a file.
//
// One filler per part, all called from fill_full_config; a part that joins the root adds its
// own filler here and calls it from there.
#pragma once

#include <boost/filesystem/path.hpp>

#include <memory>

class zelta7;

namespace test {

// A new root filled by fill_full_config. The process-wide block store then holds this
// configuration's history alone, so every build is equal to the last and saves alike.
std::unique_ptr<zelta7> make_full_config();

// A new full configuration saved as the project file file, as the window tests open it.
void save_full_config(const boost::filesystem::path& file);

// Fills every part of root; expects a new root.
void fill_full_config(zelta7& root);

namespace full_config {
void fill_processor(zelta7& root);
void fill_modules(zelta7& root);
void fill_channels(zelta7& root);
void fill_program(zelta7& root);
void fill_nodes(zelta7& root);
} // namespace full_config

} // namespace test
