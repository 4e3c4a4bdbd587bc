// Arbitrary bytes as a project file: the XML reader and the configuration's load must end in
// one of their errors, never a crash, and a failed load leaves the configuration as it was.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/zelta7.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    s11n::storage tree;
    try {
        s11n::xml::read(in, tree);
    } catch (const std::exception&) {
        return 0;
    }
    zelta7 root;
    const zelta7 before(root);
    try {
        root.load(tree);
    } catch (const std::exception&) {
        if (!(root == before))
            __builtin_trap();
    }
    return 0;
}
