// What the tests of the node pages share: configurations with a processor of a type, nodes
// with their lines, and widgets found by object name.
#pragma once

#include "zelta7/devices/node.h"
#include "zelta7/devices/version.h"
#include "zelta7/zelta7.h"

#include "support/gui_dialog_script.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace node_test {

inline boost::asio::ip::address_v4 ip(const char* text)
{
    return boost::asio::ip::make_address_v4(text);
}

// A configuration whose processor is of the type.
inline std::unique_ptr<zelta7> config(std::uint32_t cpu)
{
    auto root = std::make_unique<zelta7>();
    root->cpu.ver = version(module_modif(cpu));
    return root;
}

// A line between two group names ("DI3", "ao7"); an empty name leaves its side unset.
inline node_item line(const char* own, const char* ext)
{
    return { *own ? cnumber::parse(own) : cnumber(), *ext ? cnumber::parse(ext) : cnumber() };
}

inline node& add_node(zelta7& root, const char* address, const std::vector<node_item>& lines,
                      const std::string& path = std::string())
{
    node n;
    n.address = ip(address);
    for (const node_item& l : lines)
        n.push_back(l);
    n.config = path;
    root.nodes.push_back(n);
    return root.nodes.at(root.nodes.size() - 1);
}

// The lines of a node as "own>ext" texts.
inline std::vector<std::string> lines_of(const node& n)
{
    std::vector<std::string> out;
    for (const node_item& l : n)
        out.push_back(l.own.to_text() + ">" + l.ext.to_text());
    return out;
}

using test::child;
using test::dialog_script;

} // namespace node_test
