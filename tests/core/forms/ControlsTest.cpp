/*
 * Checks the value rules of the form controls: scroll bars clamp their position into the range, a
 * radio button unchecks only its own group, and a combo box index outside the list becomes -1. The
 * registry matches names ignoring case, and SetControlValue returns an empty string on success and
 * a message when it refuses a value.
 */
#include <gtest/gtest.h>

#include "job/ControlRegistry.h"
#include "forms/Controls.h"

namespace tessarik {
namespace {

TEST(ScrollBarTest, PositionStaysInsideTheRange) {
  struct Case { const char* name; int min, max, position; int set; int expected; };
  const Case cases[] = {
      {"inside", 0, 10, 5, 7, 7},
      {"below", 0, 10, 5, -3, 0},
      {"above", 0, 10, 5, 11, 10},
      {"negative range", -180, 180, -30, -200, -180},
  };
  for (const Case& c : cases) {
    ScrollBar bar("Bar", c.min, c.max, c.position);
    bar.SetPosition(c.set);
    EXPECT_EQ(bar.position, c.expected) << c.name;
  }
}

TEST(ScrollBarTest, ChangingTheRangeMovesThePositionIntoIt) {
  ScrollBar bar("AmountBar", 4, 100, 80);
  // Lowering the maximum to 50, below the position 80, pulls the position down to 50; raising the
  // minimum to 60 then pushes it up to 60.
  bar.SetMax(50);
  EXPECT_EQ(bar.position, 50);
  bar.SetRange(60, 80);
  EXPECT_EQ(bar.position, 60);
  // Reversed bounds throw and leave the earlier range as it was.
  EXPECT_THROW(bar.SetRange(10, 5), std::invalid_argument);
  EXPECT_EQ(bar.min, 60);
}

TEST(RadioButtonTest, CheckingOneUnchecksTheOthersOfItsGroupOnly) {
  // other starts checked and belongs to no group, so checking b must not touch it.
  RadioButton a("A", ""), b("B", ""), c("C", ""), other("Other", "", true);
  MakeRadioGroup({&a, &b, &c});
  a.SetChecked(true);
  b.SetChecked(true);
  EXPECT_FALSE(a.checked);
  EXPECT_TRUE(b.checked);
  EXPECT_TRUE(other.checked);
  b.SetChecked(false);  // unchecking leaves the group without a checked member
  EXPECT_FALSE(a.checked || b.checked || c.checked);
}

TEST(ComboBoxTest, AnIndexOutsideTheListChoosesNothing) {
  ComboBox box("PaperBox", {"A4", "A3"}, 1);
  EXPECT_EQ(box.Text(), "A3");
  box.SetItemIndex(5);
  EXPECT_EQ(box.itemIndex, -1);
  EXPECT_EQ(box.Text(), "");
}

TEST(ControlRegistryTest, FindsControlsWithoutRegardToCaseAndSetsValues) {
  ScrollBar bar("CellsizeBar", 24, 100, 36);
  CheckBox box("ColBox", " Colorize");
  ComboBox combo("MethodBox", {"a", "b"}, 0);
  Label label("QLbl");
  ControlRegistry registry;
  for (Control* control : std::initializer_list<Control*>{&bar, &box, &combo, &label}) registry.Add(*control);

  EXPECT_EQ(registry.Find("cellsizebar"), &bar);
  EXPECT_EQ(registry.Find("NoSuchBar"), nullptr);
  EXPECT_THROW(registry.Add(bar), std::logic_error);

  // Out-of-range values are clamped, not refused: 500 becomes the maximum 100 and the result is
  // still empty.
  EXPECT_EQ(SetControlValue(bar, 500), "");
  EXPECT_EQ(ControlValue(bar), 100);
  EXPECT_EQ(SetControlValue(box, 1), "");
  EXPECT_TRUE(box.checked);
  EXPECT_NE(SetControlValue(box, 2), "");
  EXPECT_NE(SetControlValue(combo, 2), "");
  EXPECT_EQ(combo.itemIndex, 0);
  EXPECT_NE(SetControlValue(label, 1), "");
}

}  // namespace
}  // namespace tessarik
