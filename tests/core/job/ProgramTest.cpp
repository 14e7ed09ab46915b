#include "job/Program.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "core/Format.h"
#include "support/ProgramFixture.h"
#include "ui/WindowHandlers.h"

namespace tessarik {
namespace {

using ProgramTest = testing::ProgramFixture;

// The handlers are bound in two parts, job/'s by the constructor and the window's by the binding it
// is given: a control's event bound in both would run only the first handler, silently.
TEST_F(ProgramTest, EveryControlEventIsBoundOnce) {
  std::set<std::pair<std::string, Event>> seen;
  for (const EventBinding& binding : P().registry.Bindings()) {
    EXPECT_TRUE(seen.insert({Lower(binding.control), binding.event}).second)
        << binding.control << " is bound twice for one event";
  }
  EXPECT_GT(seen.size(), 100u);
}

TEST_F(ProgramTest, TheConstructorBindsJobHandlersAndTheWindowsOnlyWhenGiven) {
  ScriptedHost bareHost;
  Program bare(bareHost, folders, nullptr);
  Program full(bareHost, folders, BindWindowHandlers);
  for (const char* jobControl : {"RandBox", "Undo1", "AdaptiveBtn", "ExportWebpage1"}) {
    EXPECT_NE(bare.registry.HandlerFor(jobControl, Event::Click), nullptr) << jobControl;
    EXPECT_EQ(bare.registry.HandlerFor(jobControl, Event::Click), full.registry.HandlerFor(jobControl, Event::Click))
        << jobControl;
  }
  for (const char* windowControl : {"StartBtn", "Savemosaic1", "Saveproject1", "MultiMaskBtn"}) {
    EXPECT_EQ(bare.registry.HandlerFor(windowControl, Event::Click), nullptr) << windowControl;
    EXPECT_NE(full.registry.HandlerFor(windowControl, Event::Click), nullptr) << windowControl;
  }
  // Every control is registered either way, so names resolve before any handler is bound.
  EXPECT_EQ(bare.registry.All().size(), full.registry.All().size());
  EXPECT_FALSE(Dispatch(bare, "StartBtn", Event::Click));
}

TEST_F(ProgramTest, DispatchRunsNothingWhileARunIsBusy) {
  P().status.busy = true;
  EXPECT_FALSE(Dispatch(P(), "RandBox", Event::Click));
  P().status.busy = false;
  EXPECT_TRUE(Dispatch(P(), "RandBox", Event::Click));
  EXPECT_FALSE(Dispatch(P(), "NoSuchControl", Event::Click));
}

}  // namespace
}  // namespace tessarik
