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
  const Case cases[] = {
      {"WizCellsizeBar", 8, "32 pixels", "CellsizeBar", 32},  {"WizCellsizeBar", 24, "96 pixels", "CellsizeBar", 96},
      {"WizAmountBar", 12, "24 t9", "AmountBar", 24},         {"WizAmountBar", 32, "64 t9", "AmountBar", 64},
      {"WizBlendBar", 0, "0%", "BlendBar", 0},                {"WizBlendBar", 10, "50%", "BlendBar", 10},
      {"WizColBar", 0, "0%", "ColzBar", 0},                   {"WizColBar", 10, "50%", "ColzBar", 10},
  };
  const std::map<std::string, Label*> labels = {{"WizCellsizeBar", &W().WizSizeLbl},
                                                {"WizAmountBar", &W().WizAmountLbl},
                                                {"WizBlendBar", &W().WizBlendLbl},
                                                {"WizColBar", &W().WizColLbl}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bar) + " at " + std::to_string(c.position));
    Change(c.bar, c.position);
    EXPECT_EQ(labels.at(c.bar)->caption, c.label);
    EXPECT_EQ(P().registry.FindAs<ScrollBar>(c.setting)->position, c.expected);
  }
  // The settings' own handlers ran: the grid and the Color tab's labels follow.
  EXPECT_EQ(G().cellW, 96);
  EXPECT_EQ(G().cols, 64);
  EXPECT_EQ(C().color.Label11.caption, "T46: 50%");
  EXPECT_EQ(C().color.Label6.caption, "T41: 50%");
  // Blending and colorizing are switched on by a step above 0 and off at 0.
  EXPECT_TRUE(C().color.ColBox.checked);
  EXPECT_TRUE(C().color.BlendBox.checked);
  Change("WizBlendBar", 0);
  EXPECT_FALSE(C().color.BlendBox.checked);
  EXPECT_EQ(C().color.Label11.caption, "T46: 0%");
}

TEST_F(WizardTest, AValueBeyondTheRealBarsRangeStopsAtItsLimit) {
  Click("Savestonedata1");  // stone mode: cell sizes 10..40
  Click("StartWizard1");
  Change("WizCellsizeBar", 24);
  EXPECT_EQ(W().WizSizeLbl.caption, "96 pixels");
  EXPECT_EQ(C().quality.CellsizeBar.position, 40);
  Change("WizCellsizeBar", 8);
  EXPECT_EQ(C().quality.CellsizeBar.position, 32);
}

TEST_F(WizardTest, SwitchingOnShowsThePanelAtThePresentSettingsAndOffBringsTheTabsBack) {
  C().color.BlendBox.checked = true;
  C().color.BlendBar.SetPosition(14);  // beyond the wizard's 50 %: it shows and sets its largest step
  Click("StartWizard1");
  EXPECT_TRUE(C().menus.StartWizard1.checked);
  EXPECT_TRUE(W().WizPanel.visible);
  EXPECT_FALSE(Steps().optionTabsVisible);
  EXPECT_EQ(C().quality.PaperBox.itemIndex, 1);
  EXPECT_EQ(C().quality.AmountBar.max, 120);
  EXPECT_EQ(W().WizCellsizeBar.position, 9);
  EXPECT_EQ(W().WizSizeLbl.caption, "36 pixels");
  EXPECT_EQ(C().quality.CellsizeBar.position, 36);
  EXPECT_EQ(W().WizAmountLbl.caption, "24 t9");
  EXPECT_EQ(C().quality.AmountBar.position, 24);
  EXPECT_EQ(W().WizBlendBar.position, 10);
  EXPECT_EQ(C().color.BlendBar.position, 10);
  EXPECT_EQ(W().WizColLbl.caption, "0%");
  EXPECT_FALSE(C().color.ColBox.checked);

  // Off: paper A4, whose smaller range takes the wizard's largest amount down to 50.
  Change("WizAmountBar", 32);
  EXPECT_EQ(C().quality.AmountBar.position, 64);
  Click("StartWizard1");
  EXPECT_FALSE(C().menus.StartWizard1.checked);
  EXPECT_FALSE(W().WizPanel.visible);
  EXPECT_TRUE(Steps().optionTabsVisible);
  EXPECT_EQ(C().quality.PaperBox.itemIndex, 0);
  EXPECT_EQ(C().quality.AmountBar.max, 50);
  EXPECT_EQ(C().quality.AmountBar.position, 50);
  EXPECT_EQ(G().cols, 50);
}

TEST_F(WizardTest, StepsRollUpLikeAnAccordionOnceStepOneWasOpened) {
  using Rolled = std::array<bool, 3>;
  // Before step 1 was ever opened, the other steps have no handler: they open side by side.
  Click("Step2Panel");
  EXPECT_EQ(Steps().rolledUp, (Rolled{true, false, true}));
  Click("Step3Panel");
  EXPECT_EQ(Steps().rolledUp, (Rolled{true, false, false}));
  EXPECT_FALSE(W().Step4Lbl.visible);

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
  ASSERT_FALSE(P().window.activated);
  W().NormalBox.SetChecked(true);
  Click("NormalBox");
  EXPECT_EQ(StoredWizard(), std::nullopt);

  FormActivate(P());
  Click("NormalBox");
  EXPECT_EQ(StoredWizard(), 0);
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

  P().window.activated = false;
  P().startup.wizard = true;
  FormActivate(P());
  EXPECT_TRUE(C().menus.StartWizard1.checked);
  EXPECT_FALSE(Steps().optionTabsVisible);
}

TEST_F(WizardTest, TheViewNoteShowsWhileTheWizardStandsInForTheTabs) {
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
  host.fileAnswers.push_back(std::nullopt);
  Click("WizSourceBtn");
  EXPECT_EQ(host.fileDialogs.size(), 1u);
}

}  // namespace
}  // namespace tessarik::testing
