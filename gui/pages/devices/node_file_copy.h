// Channel settings and channel identifiers taken from a network node's own project file, so
// that this controller and the node describe the channels they exchange alike. The file is
// only read: of it, its channels and its program identifiers are loaded into objects of their
// own and dropped afterwards.
#pragma once

#include "zelta7/devices/node.h"
#include "zelta7/program/program_records.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <vector>

class channel_group;
class channels;
class zelta7;

// The parts of a node's project file the copy takes.
struct node_project {
    std::unique_ptr<channels> chans;
    std::vector<prog_id> ids;
};

// Reads the project file at path. Only an existing regular file is read: a missing path, a
// folder or a device is refused with the program's exception naming the path. A file the XML
// reader refuses (broken, or declaring entities) or that lacks the channels or the program
// passes its reader's or loader's error on.
node_project read_node_project(const boost::filesystem::path& path);

// Copies each match's external group of source into root's own group: the identifiers of
// its channels position by position, then discrete and analog input groups whole (caption
// and channels), discrete and analog outputs channel by channel except their formulas and hand
// flags, which stay this configuration's. A match whose groups are missing or of different
// kinds is skipped. Returns the own groups the copy changed, each once, in match order.
std::vector<const channel_group*> copy_node_groups(zelta7& root, const node_project& source,
                                                   const std::vector<node_item>& matches);
