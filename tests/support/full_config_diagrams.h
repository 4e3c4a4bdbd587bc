// The most complete configuration's diagrams: a routed schema and a flow diagram, kept as the
// project file texts of their subprograms as the scenes stored them (the scenes need the
// widgets, which the configuration's users do not link; a widget test checks that the scenes
// still store exactly these texts, and writes them anew when asked to).
#pragma once

class zelta7;

namespace test {
namespace full_config {

constexpr const char* schema_caption = "Schema_of_the_pumps";
constexpr const char* flow_caption = "Flow_of_the_pumps";

// The subprograms' texts (full_config_diagrams_data.cpp, written by the test).
extern const char* const schema_subprogram_xml;
extern const char* const flow_subprogram_xml;

// Appends both subprograms, their public names registered and their blocks built.
void fill_diagrams(zelta7& root);

} // namespace full_config
} // namespace test
