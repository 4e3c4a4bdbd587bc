#include "gui/shell/prompt.h"

#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

namespace {

TEST(prompt, a_scripted_prompt_answers_while_installed)
{
    prompt* before = &prompt::current();
    {
        test::scripted_prompt script;
        EXPECT_EQ(&prompt::current(), &script);
        script.answer_file(QStringLiteral("/tmp/a.png"));
        script.answer_colour(QColor(Qt::red));
        int open_count = 0;
        script.while_open = [&] { ++open_count; };
        EXPECT_EQ(prompt::current().open_file_name(nullptr, QStringLiteral("Open"), {}, {}), QStringLiteral("/tmp/a.png"));
        EXPECT_EQ(prompt::current().colour(nullptr, QColor(), QStringLiteral("Colour")), QColor(Qt::red));
        EXPECT_EQ(open_count, 2);
        EXPECT_EQ(script.asked(), (std::vector<std::string> { "open_file_name: Open", "colour: Colour" }));
    }
    EXPECT_EQ(&prompt::current(), before);
    EXPECT_NE(dynamic_cast<dialog_prompt*>(&prompt::current()), nullptr);
}

} // namespace
