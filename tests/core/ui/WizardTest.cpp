/*
 * Checks the start wizard. Its four sliders write through to the real Quality and Color bars, and
 * StartWizard1 switches the paper class and hides or shows the option tabs. The step panels roll
 * up like an accordion, and the start mode is stored only after the window's first activation. The
 * fixture clicks and changes controls by registry name through Dispatch, and reads the stored
 * Wizard value back from the settings store's main key.
 */
#include "ui/Wizard.h"

#include <gtest/gtest.h>

#include "persistence/SettingsStore.h"
#include "support/ProgramFixture.h"

namespace tessarik::testing {
namespace {

class WizardTest : public ProgramFixture {
 protected:
  void Click(const std::string& name) { ASSERT_TRUE(Dispatch(P(), name, Event::Click)); }
  WizardControls& W() { return C().wizard; }
  const WizardState& Steps() { return P().window.wizard; }
  // Opens the main key, reads Wizard and closes the key again, so the store is left closed for the
  // program. nullopt means nothing was stored.
  std::optional<int> StoredWizard() {
    EXPECT_TRUE(P().store.OpenKey(kMainKey));
    std::optional<int> value = P().store.ReadInteger("Wizard");
    P().store.CloseKey();
    return value;
  }
};

TEST_F(WizardTest, EachSliderAtBothEndsWritesItsLabelAndItsSetting) {
  Click("StartWizard1");
  struct Case {
    const char* bar;
    int position;
    const char* label;
    const char* setting;
    int expected;
  };
  // Each case moves one wizard slider and gives the label and the real bar position it should
  // produce. Cell size is four times the position (8 gives 32) and the amount is twice it. Blend
  // and colorize are five times it, stopping at 20, so position 10 gives 20. The percentage is
  // that value over 20 (15 gives 75%), marked (off) while the matching box is unchecked.
  const Case cases[] = {
      {"WizCellsizeBar", 8, "32 pixels", "CellsizeBar", 32},  {"WizCellsizeBar", 24, "96 pixels", "CellsizeBar", 96},
      {"WizAmountBar", 12, "24 t9", "AmountBar", 24},         {"WizAmountBar", 32, "64 t9", "AmountBar", 64},
      {"WizBlendBar", 0, "0% (off)", "BlendBar", 0},          {"WizBlendBar", 10, "100% (off)", "BlendBar", 20},
      {"WizBlendBar", 3, "75% (off)", "BlendBar", 15},        {"WizColBar", 0, "0% (off)", "ColzBar", 0},
      {"WizColBar", 10, "100% (off)", "ColzBar", 20},         {"WizColBar", 1, "25% (off)", "ColzBar", 5},
  };
  const std::map<std::string, Label*> labels = {{"WizCellsizeBar", &W().WizSizeLbl},
                                                {"WizAmountBar", &W().WizAmountLbl},
                                                {"WizBlendBar", &W().WizBlendLbl},
                                                {"WizColBar", &W().WizColLbl}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bar) + " at " + std::to_string(c.position));
    Change(c.bar, c.position);
    EXPECT_EQ(labels.at(c.bar)->caption, c.label);
    // The real bar is looked up by its registry name, which proves the wizard wrote to the setting
    // and not only to its own label.
    EXPECT_EQ(P().registry.FindAs<ScrollBar>(c.setting)->position, c.expected);
  }
  // The settings' own handlers ran: the grid and the Color tab's labels follow.
  EXPECT_EQ(G().cellW, 96);
  EXPECT_EQ(G().cols, 64);
  EXPECT_EQ(C().color.Label11.caption, "T46: 75%");
  EXPECT_EQ(C().color.Label6.caption, "T41: 25%");
  // The sliders leave Blend and Colorize as the user set them; the labels say when one is off.
  EXPECT_FALSE(C().color.ColBox.checked);
  EXPECT_FALSE(C().color.BlendBox.checked);
  // With Blend checked, moving the slider leaves the box as it is, and the label loses its (off)
  // mark.
  C().color.BlendBox.checked = true;
  Change("WizBlendBar", 2);
  EXPECT_TRUE(C().color.BlendBox.checked);
  EXPECT_EQ(W().WizBlendLbl.caption, "50%");
  Change("WizBlendBar", 0);
  EXPECT_TRUE(C().color.BlendBox.checked);
  EXPECT_EQ(C().color.Label11.caption, "T46: 0%");
}

TEST_F(WizardTest, AValueBeyondTheRealBarsRangeStopsAtItsLimit) {
  Click("Savestonedata1");  // stone mode: cell sizes 10..40
  Click("StartWizard1");
  // Position 24 asks for 96 pixels, which the stone mode's upper limit cuts to 40; the label shows
  // 40 as well.
  Change("WizCellsizeBar", 24);
  EXPECT_EQ(W().WizSizeLbl.caption, "40 pixels");  // the size a run uses
  EXPECT_EQ(C().quality.CellsizeBar.position, 40);
  // Position 8 gives 32, which is inside the stone range, so nothing is cut.
  Change("WizCellsizeBar", 8);
  EXPECT_EQ(C().quality.CellsizeBar.position, 32);
}

// Switching the wizard on changes the paper class alone: the user's values stay, and the sliders
// and labels show them, until a wizard slider moves.
TEST_F(WizardTest, SwitchingOnShowsThePanelAtThePresentSettingsAndOffBringsTheTabsBack) {
  // These values are set on the real bars before the wizard opens, because the wizard sliders are
  // derived from them and not the other way round.
  Change("CellsizeBar", 50);
  Change("ColzBar", 8);
  Change("BlendBar", 7);
  C().color.BlendBox.checked = true;
  C().color.ColBox.checked = false;
  Click("StartWizard1");
  EXPECT_TRUE(C().menus.StartWizard1.checked);
  EXPECT_TRUE(W().WizPanel.visible);
  EXPECT_FALSE(Steps().optionTabsVisible);
  // The wizard uses paper class 1, whose amount range goes up to 120.
  EXPECT_EQ(C().quality.PaperBox.itemIndex, 1);
  EXPECT_EQ(C().quality.AmountBar.max, 120);
  EXPECT_EQ(C().quality.CellsizeBar.position, 50);
  EXPECT_EQ(C().color.ColzBar.position, 8);
  EXPECT_EQ(C().color.BlendBar.position, 7);
  EXPECT_TRUE(C().color.BlendBox.checked);
  EXPECT_FALSE(C().color.ColBox.checked);
  EXPECT_EQ(W().WizCellsizeBar.position, 12);  // Round(12.5), half to even
  EXPECT_EQ(W().WizSizeLbl.caption, "50 pixels");
  EXPECT_EQ(W().WizAmountLbl.caption, "24 t9");
  // Blend 7 divided by 5 gives 1.4, so position 1, shown as 35%. Colorize 8 gives 1.6, so position
  // 2, shown as 40% with (off) because ColBox is unchecked.
  EXPECT_EQ(W().WizBlendBar.position, 1);
  EXPECT_EQ(W().WizBlendLbl.caption, "35%");
  EXPECT_EQ(W().WizColBar.position, 2);
  EXPECT_EQ(W().WizColLbl.caption, "40% (off)");
  EXPECT_EQ(G().cellW, 50);

  // Off: paper A4, whose smaller range takes the wizard's largest amount down to 50.
  Change("WizAmountBar", 32);
  // Position 32 gives 64 while paper class 1 is in effect.
  EXPECT_EQ(C().quality.AmountBar.position, 64);
  Click("StartWizard1");
  EXPECT_FALSE(C().menus.StartWizard1.checked);
  EXPECT_FALSE(W().WizPanel.visible);
  EXPECT_TRUE(Steps().optionTabsVisible);
  // Back on paper 0 the amount range ends at 50, so 64 is cut to 50 and the grid's columns follow.
  EXPECT_EQ(C().quality.PaperBox.itemIndex, 0);
  EXPECT_EQ(C().quality.AmountBar.max, 50);
  EXPECT_EQ(C().quality.AmountBar.position, 50);
  EXPECT_EQ(G().cols, 50);
}

TEST_F(WizardTest, StepsRollUpLikeAnAccordionOnceStepOneWasOpened) {
  using Rolled = std::array<bool, 3>;
  // Before step 1 was ever opened, the other steps have no handler: they open side by side.
  Click("Step2Panel");
  // Step 2 opens while 1 and 3 stay rolled up. Opening 3 then leaves 2 open as well.
  EXPECT_EQ(Steps().rolledUp, (Rolled{true, false, true}));
  Click("Step3Panel");
  EXPECT_EQ(Steps().rolledUp, (Rolled{true, false, false}));
  EXPECT_FALSE(W().Step4Lbl.visible);

  // Opening step 1 switches on the accordion. From then on, opening a step rolls the others up,
  // and opening step 3 also shows Step4Lbl.
  Click("Step1Panel");
  EXPECT_EQ(Steps().rolledUp, (Rolled{false, true, true}));
  Click("Step3Panel");
  EXPECT_EQ(Steps().rolledUp, (Rolled{true, true, false}));
  EXPECT_TRUE(W().Step4Lbl.visible);
  Click("Step2Panel");
  EXPECT_EQ(Steps().rolledUp, (Rolled{true, false, true}));
  // Rolling the open step up touches nothing else.
  Click("Step2Panel");
  EXPECT_EQ(Steps().rolledUp, (Rolled{true, true, true}));
}

TEST_F(WizardTest, TheStartModeIsStoredOnlyAfterTheFirstActivation) {
  // Before the first activation, the mode boxes' click handler stores nothing.
  ASSERT_FALSE(P().window.activated);
  W().NormalBox.SetChecked(true);
  Click("NormalBox");
  EXPECT_EQ(StoredWizard(), std::nullopt);

  FormActivate(P());
  Click("NormalBox");
  EXPECT_EQ(StoredWizard(), 0);
  // Checking WizBox unchecks NormalBox, so the two boxes act as a pair.
  W().WizBox.SetChecked(true);
  EXPECT_FALSE(W().NormalBox.checked);
  Click("WizBox");
  EXPECT_EQ(StoredWizard(), 1);
  // The menu switches the wizard without storing anything.
  Click("StartWizard1");
  EXPECT_EQ(StoredWizard(), 1);
}

TEST_F(WizardTest, FirstActivationSwitchesTheWizardOnWhenTheStoreSaysSo) {
  P().startup.wizard = false;
  FormActivate(P());
  EXPECT_FALSE(C().menus.StartWizard1.checked);
  EXPECT_TRUE(Steps().optionTabsVisible);

  // Clearing activated lets FormActivate take its first-activation path again, this time with
  // startup.wizard set.
  P().window.activated = false;
  P().startup.wizard = true;
  FormActivate(P());
  EXPECT_TRUE(C().menus.StartWizard1.checked);
  EXPECT_FALSE(Steps().optionTabsVisible);
}

TEST_F(WizardTest, TheViewNoteShowsWhileTheWizardStandsInForTheTabs) {
  // While the option tabs are shown, Masks1 changes the view without any message.
  Click("Masks1");
  EXPECT_TRUE(host.messages.empty());
  Click("StartWizard1");
  Click("Masks1");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "T309");
  // The change is kept for when the tabs come back.
  EXPECT_TRUE(C().masks.TabMasks.visible);
  Click("StartWizard1");
  EXPECT_TRUE(Steps().optionTabsVisible);
  EXPECT_TRUE(C().masks.TabMasks.visible);
}

TEST_F(WizardTest, SelectSourceIsFileNew) {
  // nullopt answers the file dialog as cancelled; the button opens a single dialog, as File New
  // does.
  host.fileAnswers.push_back(std::nullopt);
  Click("WizSourceBtn");
  EXPECT_EQ(host.fileDialogs.size(), 1u);
}

}  // namespace
}  // namespace tessarik::testing
