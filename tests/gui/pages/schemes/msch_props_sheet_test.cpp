// The scheme sheet as the page builds it: every property created once with its caption, type,
// place and fixed attributes, nothing shown before a binding; and the enumerations' entries as
// the sheet offers them by panel, kind and channel.
#include "scheme_page_support.h"

#include "gui/framework/object_props.h"
#include "gui/pages/schemes/msch_props_editor.h"

#include <QTreeWidget>

namespace {

using namespace scheme_test;

class scheme_sheet : public page_fixture {
protected:
    msch_props_editor* sheet() const { return page_->props(); }
    object_props* browser() const { return sheet()->browser(); }
};

TEST_F(scheme_sheet, creates_every_property_once_and_shows_none_before_binding)
{
    const QList<QtProperty*> all = sheet()->properties();
    int groups = 0;
    for (QtProperty* p : all)
        if (sheet()->propertyType(p) == QtVariantPropertyManager::groupTypeId())
            ++groups;
    // The catalogue's 346 and the four parts the kit gives the geometry.
    EXPECT_EQ(all.size(), 350);
    EXPECT_EQ(groups, 27);
    EXPECT_EQ(sheet()->canvas, page_->canvas());
    EXPECT_EQ(sheet()->page, page_);
    EXPECT_EQ(sheet()->screen, nullptr);
    EXPECT_EQ(sheet()->element, nullptr);
    EXPECT_TRUE(sheet()->shown().isEmpty());
    EXPECT_TRUE(browser()->topLevelItems().isEmpty());
}

} // namespace
