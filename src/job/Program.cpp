/*
 * Builds the program's state and its event table, and routes control events to their handlers. The
 * constructor gives the tile source its disk cache, registers every control with the job-layer
 * handlers, lets the optional window binding add its own, and then starts the run log with its
 * header. Dispatch looks up the handler bound to a control name and event, and calls it with the
 * control of that name as sender. It refuses while a run is busy.
 */
#include "job/Program.h"

#include "engine/TileDiskCache.h"
#include "job/AdaptivePatterns.h"
#include "job/MaskHandlers.h"
#include "job/MosaicSettings.h"
#include "job/PatternTab.h"
#include "job/Processing.h"
#include "job/RunLog.h"
#include "job/SourceHandlers.h"
#include "job/TileEditing.h"
#include "job/WebExport.h"

namespace tessarik {

namespace {

// Adapts MaskChange, which takes only the program, to the handler signature of the event table.
void MaskChangeHandler(Program& program, Control* /*sender*/) { MaskChange(program); }

// ThresholdBar can be used only while SourceBox is checked; each click copies the box's new state
// onto the bar.
void SourceBoxClick(Program& program, Control* /*sender*/) {
  program.controls.special.ThresholdBar.enabled = program.controls.special.SourceBox.checked;
}

}  // namespace

Program::Program(Host& h, HandlerBinding bindWindowHandlers) : Program(h, ResolveFolders(), bindWindowHandlers) {}

Program::Program(Host& h, Folders f, HandlerBinding bindWindowHandlers)
    : host(h), folders(std::move(f)), store(folders.StoreFile()) {
  job.tileSource.SetDiskCache(MakeTileDiskCache(folders.tileCache, folders.tileCacheBytes));
  RegisterMainControls(*this);
  // Runs after RegisterMainControls, so every control is already in the table when the window
  // layer binds its handlers.
  if (bindWindowHandlers != nullptr) bindWindowHandlers(*this);
  job.runLog = NewRunLogMemo();
}

void RegisterMainControls(Program& program) {
  ControlRegistry& r = program.registry;
  // Every control is added before any Bind below names one.
  for (Control* control : program.controls.All()) r.Add(*control);

  // All the grid sliders share QualityChange; RandBox reaches the same handler through Click
  // rather than Change.
  for (const char* name : {"CellsizeBar", "DistBar", "QBar", "DensityBar", "RandomBar", "ThresholdBar"}) {
    r.Bind(name, Event::Change, &QualityChange);
  }
  r.Bind("RandBox", Event::Click, &QualityChange);
  r.Bind("PaperBox", Event::Change, &PaperBoxChange);
  for (const char* name : {"ColzBar", "BlendBar", "ShadeSizeBar", "ShadeDepthBar"}) {
    r.Bind(name, Event::Change, &QualityBarChange);
  }
  for (const char* name : {"AngBar1", "AngBar2", "AngBar3"}) r.Bind(name, Event::Change, &AngBarChange);
  r.Bind("MaskSizeBar", Event::Change, &MaskSizeBarChange);
  r.Bind("MosBar", Event::Change, &MosaSizeChange);
  r.Bind("AmountBar", Event::Change, &AmountBarChange);
  r.Bind("AccuBar", Event::Change, &AmountBarChange);
  r.Bind("NestBar", Event::Change, &NestBarChange);
  r.Bind("SmartRB", Event::Click, &NestBarChange);
  r.Bind("AdaptiveBtn", Event::Click, &CreateAdaptiveGrid);
  // Both substitute commands share one handler, which receives the clicked control as its sender.
  r.Bind("Changeall1", Event::Click, &SubstituteCell);
  r.Bind("Changeselected1", Event::Click, &SubstituteCell);
  r.Bind("Rebuildfullmosaic1", Event::Click, &RebuildFullMosaic);
  r.Bind("Undo1", Event::Click, &UndoEdit);
  r.Bind("Redo1", Event::Click, &RedoEdit);
  r.Bind("ShapeBar", Event::Change, &ShapeBarChange);
  r.Bind("ShiftBar", Event::Change, &ShapeBarChange);
  for (const char* name : {"Radio1", "Radio2", "Radio3", "Radio4"}) r.Bind(name, Event::Click, &PatternChange);
  for (const char* name : {"CircAmountBar", "CircDensityBar", "CircBalanceBar", "CircAngleBar"}) {
    r.Bind(name, Event::Change, &GaugeBarChange);
  }
  r.Bind("CircTransBar", Event::Change, &SetGridTransparency);
  r.Bind("TransShow", Event::Click, &SetGridTransparency);
  r.Bind("SourceBox", Event::Click, &SourceBoxClick);
  r.Bind("Savestonedata1", Event::Click, &SaveMosaicData);
  r.Bind("Savemosaicdata1", Event::Click, &SetSaveMosaicData);
  r.Bind("MskCombo", Event::Change, &MaskChangeHandler);
  r.Bind("ExportWebpage1", Event::Click, &ExportWebPageClick);
  r.Bind("Button1", Event::Click, &LoadSourceMask);
  // The processing, mask and paint handlers are bound by their own registration functions.
  RegisterProcessingHandlers(program);
  RegisterMaskHandlers(program);
  RegisterPaintHandlers(program);
}

bool Dispatch(Program& program, const std::string& controlName, Event event) {
  Handler handler = program.registry.HandlerFor(controlName, event);
  // An unbound control or event returns false before the busy check, so a caller cannot tell the
  // two refusals apart.
  if (handler == nullptr) return false;
  // A run lets pending events through so that its stop button works; every other command waits
  // for its end, as the run's pictures, grid and library must not change under it.
  if (program.status.busy) return false;
  // The sender is the control looked up by the same name.
  handler(program, program.registry.Find(controlName));
  return true;
}

}  // namespace tessarik
