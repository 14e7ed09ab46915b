// A Program over a ScriptedHost in a fresh, installed home folder, started as the window starts,
// with a text table whose entry n reads "Tn" so that tests can see which entries a text uses.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "host/ScriptedHost.h"
#include "imaging/SourcePicture.h"
#include "job/MosaicSettings.h"
#include "persistence/Installation.h"
#include "support/TestSupport.h"
#include "ui/MainProgram.h"
#include "job/Program.h"
#include "job/SourceHandlers.h"
#include "core/Format.h"
#include "imaging/PictureIO.h"
#include "job/LibraryLoad.h"
#include "ui/WindowHandlers.h"

namespace tessarik::testing {

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FolderOverrides overrides;
    overrides.home = home.Path();
    folders = ResolveFolders(overrides);
    Result<InstallReport> installed = Install(folders);
    ASSERT_TRUE(installed.ok()) << installed.error().Describe();
    program = std::make_unique<Program>(host, folders, BindWindowHandlers);
    if (startLists_) {
      ASSERT_TRUE(FormCreate(*program));
    } else {
      // The start without the language, the start lists and the default project: for the tests
      // of those pieces, which build them from folders they arrange themselves.
      ASSERT_TRUE(CheckInstallation(*program));
      SetSource(*program, PrepareSourcePicture(MakeDefaultSourcePicture(), false), "");
    }
    // From the program as the window starts it, tests go on with texts that read "Tn" (so that an
    // expected text shows which entry it uses), without the one-tile library of the built-in
    // texture, and with a host record of their own actions only.
    for (int n = 1; n <= TextTable::kSize; ++n) program->texts.Set(n, "T" + std::to_string(n));
    program->library = TileLibrary{};
    program->random.Seed(1);  // runs repeat exactly; a test that needs other draws seeds again
    ApplySnapshot(*program, TakeSnapshot(*program));
    host.ClearRecords();
  }

  Program& P() { return *program; }

  // Whether SetUp starts the program as the window does (the default) or stops before the
  // language, the start lists and the default project.
  bool startLists_ = true;

 public:
  MainControls& C() { return program->controls; }
  const GridQuantities& G() { return program->settings.grid; }

  // A user's change of a slider or list: the model takes the value, the handler runs.
  void Change(const std::string& name, int value) {
    Control* control = program->registry.Find(name);
    ASSERT_NE(control, nullptr) << name;
    ASSERT_EQ(SetControlValue(*control, value), "");
    Dispatch(*program, name, Event::Change);
  }
  // Every scroll bar, check box and list moved off its value (model only, no handler), then the
  // pattern radio button `pattern` checked and either the adaptive patterns or the random grid on
  // (they exclude each other). Two calls with other patterns and `adaptive` between them move
  // every value the settings snapshot applies.
  void MoveEveryControl(RadioButton& pattern, bool adaptive) {
    for (Control* control : program->registry.All()) {
      if (auto* bar = dynamic_cast<ScrollBar*>(control)) bar->SetPosition(bar->position == bar->max ? bar->min : bar->max - 1);
      if (auto* box = dynamic_cast<CheckBox*>(control)) box->checked = !box->checked;
      if (auto* combo = dynamic_cast<ComboBox*>(control); combo && !combo->items.empty())
        combo->SetItemIndex((combo->itemIndex + 1) % static_cast<int>(combo->items.size()));
    }
    pattern.SetChecked(true);
    C().pattern.SmartRB.checked = adaptive;
    C().pattern.RandBox.checked = !adaptive;
  }
  // A user's click on a check box or radio button that leaves it in `checked`.
  void Click(const std::string& name, bool checked) {
    Control* control = program->registry.Find(name);
    ASSERT_NE(control, nullptr) << name;
    ASSERT_EQ(SetControlValue(*control, checked ? 1 : 0), "");
    Dispatch(*program, name, Event::Click);
  }

 protected:
  // The current library becomes "Flat": 27 flat tiles of w × h pixels, every mix of the levels 20,
  // 130 and 240 of red, green and blue, in home/tiles. Returns their colours.
  std::set<Color> MakeFlatLibrary(int w, int h) {
    const auto folder = home / "tiles";
    std::filesystem::create_directories(folder);
    std::set<Color> colours;
    for (int r : {20, 130, 240}) {
      for (int g : {20, 130, 240}) {
        for (int b : {20, 130, 240}) {
          const Color colour = MakeColor(r, g, b);
          EXPECT_TRUE(WriteBmp(folder / Format("tile-%03d-%03d-%03d.bmp", r, g, b),
                               Bitmap32(w, h, ColorToPixel(colour)), 300).ok());
          colours.insert(colour);
        }
      }
    }
    Result<LibraryInfo> created = CreateLibraryFromFolder(*program, folder, "Flat");
    EXPECT_TRUE(created.ok()) << created.error().Describe();
    EXPECT_EQ(program->library.TileCount, 27);
    return colours;
  }

  TempDir home;
  Folders folders;
  ScriptedHost host;
  std::unique_ptr<Program> program;
};

}  // namespace tessarik::testing
