// Round trips of program objects through the project file's XML form.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/unit.h"

#include <sstream>
#include <string>

namespace program_test {

// Saves the object under root/key, writes the tree as XML, reads it back and returns the
// tree read.
inline s11n::storage through_xml(const unit& object, const std::string& key)
{
    s11n::storage root;
    root.name() = "zelta7";
    object.save(root.add_child(key));
    std::stringstream file;
    s11n::xml::write(file, root);
    s11n::storage back;
    s11n::xml::read(file, back);
    return back;
}

// Sets the build number of the "loaded" project file for the life of the object.
class file_build {
public:
    explicit file_build(std::uint32_t build) : saved_(loaded_file_version)
    {
        loaded_file_version = build;
    }
    ~file_build() { loaded_file_version = saved_; }

private:
    std::uint32_t saved_;
};

} // namespace program_test
