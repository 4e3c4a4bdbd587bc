// Model texts go through the application's translator, in the context their area names.
#include "zelta7/unit.h"

#include "common/s11n.h"
#include "common/tagged_enum.h"

#include <QCoreApplication>

#include "support/inert_unit.h"
#include "support/table_translator.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

class named_leaf : public test::inert<leaf_unit> {
public:
    std::string display_name() const override { return tr_utf8("test", "Pump"); }
    unit* clone() const override { return new named_leaf(*this); }

protected:
    void do_load(const s11n::storage& node) override { node.get_child("x"); }
};

// Built in a translated session: the captions keep the language of their first use.
struct late_definition {
    TAGGED_ENUM_NAME(late_definition);
    static std::vector<tagged_enum_row> build()
    {
        return {{0, "a", tr_utf8("late", "First")}, {1, "b", tr_utf8("late", "Second")}};
    }
};

} // namespace

TEST(unit_translation, texts_follow_the_installed_translator)
{
    int argc = 1;
    char name[] = "unit_test";
    char* argv[] = {name, nullptr};
    // The application object must exist before a translator can be installed, and argc is taken by
    // reference, so argc and argv have to live at least as long as app.
    QCoreApplication app(argc, argv);
    test::table_translator tr;
    // Keys are (context, source text) pairs; a text is replaced only when both the context and the
    // exact source match.
    tr.texts[{"test", "Pump"}] = QString::fromUtf8("\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81");
    // The first %s of the load error format gets the unit's display name and the second gets the
    // inner message.
    tr.texts[{"unit", "%s: load error. %s"}] =
        QString::fromUtf8("%s: \xD0\xBE\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0. %s");
    tr.texts[{"late", "Second"}] = QString::fromUtf8("\xD0\x92\xD1\x82\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB9");
    // A broken translation must not break the error report.
    tr.texts[{"unit", "%s: save error. %s"}] = QString::fromUtf8("%s");
    // From here on every tr_utf8 call goes through tr until removeTranslator below.
    app.installTranslator(&tr);

    // The "late" context holds only "Second", so "First" falls back to its source text.
    EXPECT_EQ(tr_utf8("late", "First"), "First") << "untranslated text comes back as it is";
    EXPECT_EQ(tr_utf8("other", "Second"), "Second") << "contexts are kept apart";

    // The test passes an empty storage, so the do_load override's request for child "x" cannot
    // succeed and load must throw.
    named_leaf leaf;
    s11n::storage node;
    try {
        leaf.load(node);
        // This is reached only if load returned without throwing.
        FAIL();
    } catch (const unit::load_error& e) {
        // Both the translated display name and the translated load error format show up in the
        // message.
        EXPECT_EQ(std::string(e.what()),
                  "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81: \xD0\xBE\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0. "
                  "\xD0\x9D\xD0\xB5 \xD0\xBD\xD0\xB0\xD0\xB9\xD0\xB4\xD0\xB5\xD0\xBD\xD0\xBE "
                  "\xD0\xB7\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 \xD1\x81 "
                  "\xD0\xB8\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB5\xD0\xBC .x");
    }
    // The save error translation keeps only one %s, so the expected text uses the untranslated
    // format while the display name is still translated.
    const unit::save_error bad(leaf, "inner");
    EXPECT_EQ(std::string(bad.what()),
              "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81: save error. inner");

    // This first read of the table runs build under the translator, so caption 1 is stored already
    // translated.
    EXPECT_EQ(tagged_enum<late_definition>::caption(1), "\xD0\x92\xD1\x82\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB9");
    app.removeTranslator(&tr);
    // The table is not built again after the translator is removed.
    EXPECT_EQ(tagged_enum<late_definition>::caption(1), "\xD0\x92\xD1\x82\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB9")
        << "a table keeps the language of its first use";
    // The display name is looked up on each call, so it goes back to the source text once the
    // translator is gone.
    EXPECT_EQ(tr_utf8("test", "Pump"), "Pump");
}
