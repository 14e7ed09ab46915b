#include "ui/SaveResult.h"

#include <filesystem>

#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/Paintbrush.h"
#include "job/Program.h"
#include "persistence/OwnTexts.h"
#include "ui/TileSourceOffer.h"

namespace tessarik {

bool ApplyPictureExtension(std::string& name, int filterIndex) {
  if (name.empty()) return false;
  const size_t lastSeparator = name.find_last_of('/');
  const size_t componentStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  const size_t period = name.find_last_of('.');
  if (period != std::string::npos && period >= componentStart) name.erase(period);
  name += filterIndex == kSaveFilterBitmaps ? ".bmp" : ".jpg";
  return true;
}

Status SaveMosaicPicture(const std::filesystem::path& file, const Bitmap32& picture, MosaicFileType type,
                         int dotsPerInch, PathOrigin origin) {
  return type == MosaicFileType::Bmp ? WriteBmp(file, picture, dotsPerInch, origin)
                                     : WriteJpeg(file, picture, kSaveJpegQuality, dotsPerInch, origin);
}

void SaveResult(Program& program, Control* sender) {
  WindowState& window = program.window;
  const bool paintbrush = sender == &program.controls.window.Savepaintbrush1;
  if (!paintbrush && program.job.runStopped) {
    const MessageAnswer answer = program.host.ShowMessage(program.texts.Own(OwnText::SaveStoppedQuestion),
                                                          MessageIcon::Confirmation, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) return;
  }
  // Saved in place: the dialogs are modal and no command runs until the save returns, so the
  // picture cannot change under the writer; the writers drop alpha themselves.
  const Bitmap32& picture = paintbrush ? window.paintView : program.status.resultView;

  FileDialogRequest request;
  request.title = "Save file";
  request.filter = kSavePictureFilter;
  request.initialFolder = program.folders.pictures.string();
  request.confirmOverwrite = true;
  request.filterIndex = window.saveFilterIndex;
  const std::optional<FileChoice> choice = program.host.ChooseSaveFileAndFilter(request);
  if (!choice) return;
  window.saveFilterIndex = choice->filterIndex;

  std::string name = choice->path;
  if (!ApplyPictureExtension(name, choice->filterIndex)) return;
  // The dialog asked about replacing the name as typed; a different existing file that the new
  // extension names is not replaced without asking.
  std::error_code error;
  if (name != choice->path && std::filesystem::exists(name, error)) {
    const MessageAnswer answer = program.host.ShowMessage(
        std::filesystem::path(name).filename().string() + " already exists.\r\nDo you want to replace it?",
        MessageIcon::Confirmation, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) return;
  }
  const Status written = SaveMosaicPicture(
      name, picture, choice->filterIndex == kSaveFilterBitmaps ? MosaicFileType::Bmp : MosaicFileType::Jpeg,
      window.printDensity);
  if (!written) {
    ShowError(program.host, written.error());
    return;
  }
  if (!paintbrush) program.editing.unsaved = false;
}

bool KeepEditsOrGoOn(Program& program) {
  if (!program.editing.unsaved || !program.host.AsksBeforeLosingWork()) return true;
  const MessageAnswer answer = program.host.ShowMessage(program.texts.Own(OwnText::UnsavedEditsQuestion),
                                                        MessageIcon::Confirmation, MessageButtons::YesNoCancel);
  if (answer == MessageAnswer::No) {
    program.editing.unsaved = false;
    return true;
  }
  if (answer != MessageAnswer::Yes) return false;
  SaveResult(program, &program.controls.menus.Savemosaic1);
  // A cancelled or failed save keeps the edits and what the user was doing.
  return !program.editing.unsaved;
}

void PaintBoxToggle(Program& program, Control* sender) {
  CheckBox& box = program.controls.info.PaintBox;
  // Switching the paintbrush on runs a matching-only Start: it replaces the mosaic as Start does.
  if (box.checked && !program.status.busy && !KeepEditsOrGoOn(program)) {
    box.checked = false;
    return;
  }
  PaintBoxClick(program, sender);
}

void StartClick(Program& program, Control* sender) {
  if (program.status.busy || !KeepEditsOrGoOn(program) || !OfferOwnTiles(program)) return;
  CreateMosaic(program, sender);
}

}  // namespace tessarik
