// The most complete configuration's schema and flow diagram are what the scenes store when the
// diagrams are drawn on them. With ZCFG7_WRITE_FIXTURES set the test writes the texts anew
// into tests/support/full_config_diagrams_data.cpp instead of comparing.
#include "full_config_diagrams_draw.h"

#include "common/s11n.h"
#include "zelta7/zelta7.h"

#include "support/build_paths.h"
#include "support/full_config.h"
#include "support/full_config_diagrams.h"
#include "support/gui_host_window.h"
#include "support/gui_test_page.h"
#include "support/project_text.h"
#include "support/through_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The file's text of a subprogram, lines ended by "\n" alone as a source file keeps them.
std::string subprogram_text(const subprogram& s)
{
    s11n::storage node;
    node.name() = "subprogram";
    s.save(node);
    std::string text = test::xml_text(node);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class full_config_diagrams : public test::project_file_test {};

} // namespace

TEST_F(full_config_diagrams, are_what_the_scenes_store)
{
    zelta7 root;
    for (const char* caption : {test::full_config::schema_caption, test::full_config::flow_caption}) {
        subprogram s;
        s.set_caption(caption);
        root.prog.push_back(s);
    }
    subprogram& schema = root.prog.at(0);
    schema.view = subprogram_view(SUBPROGRAM_SCHEMA);
    subprogram& flow = root.prog.at(1);
    {
        test::host_window window;
        test::page<> page(&window);
        window.show_page(page, schema);
        schema_scene drawn(&page);
        full_config_draw::draw_schema(drawn);
        window.show_page(page, flow);
        diagram_scene flow_drawn(&page);
        full_config_draw::draw_flow(flow_drawn);
    }
    const std::string schema_text = subprogram_text(schema);
    const std::string flow_text = subprogram_text(flow);

    if (std::getenv("ZCFG7_WRITE_FIXTURES")) {
        std::ofstream out(test::source_dir() + "/tests/support/full_config_diagrams_data.cpp");
        out << "// Written by the test full_config_diagrams.are_what_the_scenes_store with ZCFG7_WRITE_FIXTURES\n"
               "// set: the subprograms' texts as the scenes store them.\n"
               "#include \"support/full_config_diagrams.h\"\n\n"
               "namespace test {\nnamespace full_config {\n\n"
               "const char* const schema_subprogram_xml = R\"zcfg7(" << schema_text << ")zcfg7\";\n\n"
               "const char* const flow_subprogram_xml = R\"zcfg7(" << flow_text << ")zcfg7\";\n\n"
               "} // namespace full_config\n} // namespace test\n";
        ASSERT_TRUE(out.good());
        GTEST_SKIP() << "written";
    }
    EXPECT_EQ(test::text_difference(schema_text, test::full_config::schema_subprogram_xml), "");
    EXPECT_EQ(test::text_difference(flow_text, test::full_config::flow_subprogram_xml), "");
    // They are drawn: records with routes, program texts, a public name.
    ASSERT_EQ(schema.poses.size(), 8u);
    EXPECT_FALSE(schema.poses.back().arrs.empty());
    std::size_t routed = 0;
    for (const schema_block& r : schema.poses)
        for (const schema_route& route : r.routes)
            routed += route.points.empty() ? 0 : 1;
    EXPECT_EQ(routed, 7u);
    EXPECT_NE(root.prog.find_name_record("pump", test::full_config::schema_caption), nullptr);
    EXPECT_EQ(flow.poses.size(), 4u);
    EXPECT_NE(flow.get_text().find("check_if_goto = if_goto(check; run; wait)"), std::string::npos);
}

TEST_F(full_config_diagrams, the_configuration_holds_them_with_their_blocks)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    const subprogram* schema = nullptr;
    const subprogram* flow = nullptr;
    for (const subprogram& s : root->prog) {
        if (s.caption() == test::full_config::schema_caption)
            schema = &s;
        if (s.caption() == test::full_config::flow_caption)
            flow = &s;
    }
    ASSERT_NE(schema, nullptr);
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(schema->view.value(), static_cast<std::uint32_t>(SUBPROGRAM_SCHEMA));
    // The blocks of the five program lines; reference blocks and comments write none.
    EXPECT_EQ(schema->size(), 5u);
    EXPECT_GT(flow->size(), 5u);
    EXPECT_NE(root->prog.find_name_record("pump", test::full_config::schema_caption), nullptr);
}

// Showing the configuration's diagrams and storing them as the subprogram page does, without
// an edit, leaves the project file as it was.
TEST_F(full_config_diagrams, a_visit_without_an_edit_changes_nothing)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    const std::string before = test::project_text(*root);
    test::host_window window;
    test::page<> page(&window);
    for (subprogram& s : root->prog) {
        if (s.caption() == test::full_config::schema_caption) {
            window.show_page(page, s);
            schema_scene scene(&page);
            scene.load_subprogram(&s);
            scene.store(s);
        } else if (s.caption() == test::full_config::flow_caption) {
            window.show_page(page, s);
            diagram_scene scene(&page);
            scene.load_subprogram(&s);
            scene.do_save(s, false);
        }
    }
    EXPECT_EQ(test::text_difference(test::project_text(*root), before), "");
}
