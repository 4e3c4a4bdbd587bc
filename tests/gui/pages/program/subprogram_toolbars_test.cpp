// The page's toolbars beyond their order: the zoom field that cannot be typed into, the shape
// buttons that are dragged rather than clicked, and the palette's drag picture at the schema's
// scale.
#include "subprogram_page_fixture.h"

#include "gui/framework/eater.h"

#include <QImage>
#include <QMouseEvent>
#include <QToolButton>

using namespace page_test;

namespace {

// No members are added; the tests use the page fixture as it is.
class subprogram_toolbars_test : public page_fixture {};

// The columns of an image that hold some ink (not transparent).
int inked_columns(const QImage& image)
{
    // Each column counts once. The inner loop stops at its first non-transparent pixel. For
    // example, a 10-pixel-wide image inked only in columns 2 to 4 gives 3.
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) != 0) {
                ++n;
                break;
            }
    return n;
}

} // namespace

TEST_F(subprogram_toolbars_test, the_scale_field_shows_the_percent_and_ignores_leaving_it)
{
    show(sub(schema_sub));
    QLineEdit* field = page->schema_zoom()->scale_field;
    page->schema_zoom()->set_scale(125);
    EXPECT_EQ(field->text(), QStringLiteral("125%"));
    // A typed key leaves the text as it was, so the field takes no typing.
    QTest::keyClicks(field, QStringLiteral("9"));
    EXPECT_EQ(field->text(), QStringLiteral("125%"));
    // After set_scale(125) and leaving the field, the schema's grid_scale reads 75. Neither step
    // writes 125 into the schema settings.
    emit field->editingFinished();
    EXPECT_EQ(sub(schema_sub).scheme_settings.grid_scale, 75u);
}

TEST_F(subprogram_toolbars_test, a_shape_button_swallows_other_presses_than_the_left)
{
    diagram_toolbar bar(nullptr);
    // The toolbar has six actions, each checkable, with its data equal to its text.
    ASSERT_EQ(bar.actions().size(), 6) << "every shape but none";
    QAction* first = bar.actions().front();
    EXPECT_TRUE(first->isCheckable());
    EXPECT_EQ(first->data().toString(), first->text());
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(first));
    ASSERT_NE(button, nullptr);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(4, 4), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // The press is sent straight to the button. The filter installed on it swallows the press, so
    // the action stays unchecked.
    QApplication::sendEvent(button, &right);
    EXPECT_FALSE(first->isChecked()) << "the press never reached the button";
    // A separate Eater tests the filter directly: an Enter event passes through, and the
    // right-button press is eaten.
    Eater eater(&bar);
    QEvent other(QEvent::Enter);
    EXPECT_FALSE(eater.eventFilter(button, &other));
    EXPECT_TRUE(eater.eventFilter(button, &right));
}

TEST_F(subprogram_toolbars_test, the_palette_drags_a_block_picture_at_the_schema_scale)
{
    subprogram& s = sub(schema_sub);
    // The scale is set to 100 and then to 50 without showing the page again. drag_picture reads
    // the schema settings at each call.
    s.scheme_settings.grid_scale = 100;
    show(s);
    const QImage full = page->palette()->drag_picture(OP_AND).toImage();
    s.scheme_settings.grid_scale = 50;
    const QImage half = page->palette()->drag_picture(OP_AND).toImage();
    EXPECT_EQ(full.size(), half.size()) << "the picture is as large as the block's area";
    EXPECT_GT(inked_columns(full), 0);
    // At half scale, the block is drawn inside a picture of the same size, so it inks fewer
    // columns.
    EXPECT_LT(inked_columns(half), inked_columns(full));
}
