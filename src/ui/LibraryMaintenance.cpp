/*
 * Builds, merges, deletes and describes tile libraries from the library panel and the Library
 * menu. A folder scan fills ListBox2 with full paths and LibFolderFiles with file names, measuring
 * picture sizes while an analysis runs. The name prompt then creates a library from those paths,
 * or from resized copies written to a chosen folder. Merging and deleting take the library's lock
 * without waiting. Every change to the set of libraries ends in RefreshLibraryMenus, which
 * rebuilds the library list, both menus and the current index. The flags in
 * program.window.libraryCreation guard against re-entry, because ProcessMessages lets other clicks
 * run in the middle of a scan, an analysis or a copy.
 */
#include "ui/LibraryMaintenance.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "job/RunFrame.h"
#include "job/LibraryLoad.h"
#include "job/MosaicSettings.h"
#include "job/Program.h"
#include "job/Progress.h"
#include "library/LibraryCreation.h"
#include "library/LibraryMgt.h"
#include "persistence/OwnTexts.h"
#include "persistence/TextTable.h"
#include "ui/MainProgram.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

constexpr int kTxtPicturesFound = 32;
constexpr int kTxtMergeCaption = 72;
constexpr int kTxtResizeWord = 90;
constexpr int kTxtLibraryWord = 115;
constexpr int kTxtAnalyse = 151;
constexpr int kTxtStopAnalysis = 152;
constexpr int kTxtScanning = 187;
constexpr int kTxtReplaceQuestion = 221;
constexpr int kTxtUnreadablePicture = 224;
constexpr int kTxtLibraryCaption = 229;
constexpr int kTxtNamePrompt = 230;
constexpr int kTxtFolderCaption = 231;
constexpr int kTxtDeleteWarning = 311;
constexpr int kTxtDeleteQuestion = 312;
constexpr int kTxtInfoName = 317;
constexpr int kTxtInfoFolder = 318;
constexpr int kTxtInfoCount = 319;
constexpr int kTxtInfoDate = 320;
constexpr int kTxtMerged = 321;
constexpr int kTxtCancel = 350;
constexpr int kTxtOk = 359;

// Progress is shown on every 25th copy only, which keeps redraws out of most iterations.
constexpr int kCopyProgressEvery = 25;
constexpr int kPreviewSide = 64;                         // LibPic32
constexpr Pixel32 kButtonFace{240, 240, 240, 255};       // b, g, r, a
constexpr const char* kBasicPanel = "BasicPanel";
constexpr const char* kMergePanel = "MergePanel";

// A text table entry, or `fallback` while no language has given it.
std::string TxtOr(const Program& program, int n, const char* fallback) {
  const std::string& text = program.Txt(n);
  return text.empty() ? std::string(fallback) : text;
}

// A library just made current by creating or merging: nothing recorded for the old one holds.
void AfterLibraryReplaced(Program& program) {
  // The flags are cleared before QualityChange runs, so it sees the new library's state; it gets
  // no sender.
  program.job.mosaicComplete = false;
  program.job.candidatesValid = false;
  program.job.libraryReload = false;
  QualityChange(program, nullptr);
}

// The sizes of the pictures of ListBox2, in order; an empty picture ends the analysis.
void MeasurePictureSizes(Program& program) {
  LibraryCreationState& state = program.window.libraryCreation;
  LibraryTab& c = program.controls.library;
  const int count = static_cast<int>(state.ListBox2.size());
  // The range is at least 0..1, so an empty list still gives the bar a valid range.
  c.LibCountBar.SetRange(0, std::max(count, 1));
  // This moves the bar about every twentieth of the list: 100 pictures give step 5; fewer than 40
  // give step 1.
  const int step = std::max(1, count / 20);
  SurveyCallbacks callbacks;
  // Pumping messages here lets a second Analyze click reach ToggleAnalysis, which clears
  // analysing; returning that flag is what ends the survey.
  callbacks.proceed = [&](int) {
    program.host.ProcessMessages();
    if (state.stopRequested) {
      c.LibCountBar.SetPosition(0);
      state.stopRequested = false;
    }
    return state.analysing;
  };
  callbacks.measured = [&](int k) {
    if (k % step == 0) c.LibCountBar.SetPosition(k);
  };
  // Each unreadable picture gets its own warning naming its path.
  callbacks.unreadable = [&](const std::string& path, const std::string&) {
    program.host.ShowMessage(program.Txt(kTxtUnreadablePicture) + ": " + path, MessageIcon::Warning,
                             MessageButtons::Ok);
  };
  const PictureSizeSurvey survey = SurveyPictureSizes(state.ListBox2, callbacks);
  // An empty picture ends the analysis without touching the min and max labels, which keep their
  // previous values.
  if (!survey.emptyPicture.empty()) {
    program.host.ShowMessage("Picture \"" + survey.emptyPicture + "\" is empty.\r\nPlease remove this file from the folder",
                             MessageIcon::Warning, MessageButtons::Ok);
    SetStatus(program, program.Txt(kTxtReady), false);
    c.LibCountBar.SetPosition(0);
    state.analysing = false;
    return;
  }
  // The labels change only when there were pictures and the analysis was not stopped.
  if (count > 0 && state.analysing) {
    c.LibMinLbl.caption = Format("%d x %d", survey.minW, survey.minH);
    c.LibMaxLbl.caption = Format("%d x %d", survey.maxW, survey.maxH);
  }
}

// Scans the chosen folder into ListBox2 (and measures the pictures while an analysis runs).
void ScanFolder(Program& program, bool analyse) {
  LibraryCreationState& state = program.window.libraryCreation;
  LibraryTab& c = program.controls.library;
  const std::string folder = program.window.libraryCreationFolder;
  // The scan key is the folder plus the subfolder setting; an unchanged key is skipped, except
  // when an analysis needs a fresh pass.
  const bool same = state.scannedFolder == folder && state.scannedSubfolders == c.SubBox.checked;
  // The scanning flag stops a second scan started by a click delivered through ProcessMessages
  // below.
  if (state.scanning || (same && !analyse) || folder.empty()) return;
  state.scanning = true;
  // The lists are emptied first, so a failed scan leaves zero pictures and both buttons disabled.
  state.ListBox2.clear();
  state.LibFolderFiles.clear();
  SetStatus(program, program.Txt(kTxtScanning), true);
  program.host.ProcessMessages();

  Result<std::vector<std::string>> found = ScanPictureFolder(folder, c.SubBox.checked);
  if (!found) ShowError(program.host, found.error());
  else state.ListBox2 = std::move(*found);
  // LibFolderFiles runs parallel to ListBox2, in the same order, holding only file names.
  for (const std::string& path : state.ListBox2) state.LibFolderFiles.push_back(fs::path(path).filename().string());
  const int count = static_cast<int>(state.ListBox2.size());
  c.AvailBmpLbl.caption = program.Txt(kTxtPicturesFound) + ": " + std::to_string(count);
  SetStatus(program, program.Txt(kTxtReady), false);
  c.AddLibBtn.enabled = count > 0;
  c.AnaDirBtn.enabled = count > 0;
  if (state.analysing) MeasurePictureSizes(program);

  c.LibCountBar.SetPosition(0);
  // The key is recorded even after a failed scan, so the same folder is not rescanned until the
  // folder or the subfolder box changes.
  state.scannedFolder = folder;
  state.scannedSubfolders = c.SubBox.checked;
  state.scannedCount = count;
  state.scanning = false;
  // Clearing analysing here makes each analysis a single pass.
  state.analysing = false;
}

void ToggleAnalysis(Program& program) {
  LibraryCreationState& state = program.window.libraryCreation;
  Button& button = program.controls.library.AnaDirBtn;
  // The first click runs the whole scan synchronously; a second click arrives while ScanFolder is
  // still running and takes the branch below.
  if (!state.analysing) {
    state.analysing = true;
    // While the scan runs, the same button reads as the stop command.
    button.caption = TxtOr(program, kTxtStopAnalysis, "Stop analysis");
    ScanFolder(program, true);
    button.caption = TxtOr(program, kTxtAnalyse, "Analyze folder");
    SetStatus(program, program.Txt(kTxtReady), false);
    return;
  }
  state.analysing = false;
  // This sets the flags that the survey's proceed callback checks on its next picture.
  state.stopRequested = true;
  button.caption = TxtOr(program, kTxtAnalyse, "Analyze folder");
  SetStatus(program, program.Txt(kTxtScanning), false);
}

// Creates (or replaces) the library of `pictures` and makes it current; the menus follow.
void CreateTheLibrary(Program& program, const std::string& name, const std::vector<std::string>& pictures) {
  CreateOptions options;
  // The replace question has already been answered, so an existing library of this name is
  // overwritten.
  options.replace = true;  // the user has answered the replace question
  Result<LibraryInfo> created = CreateLibraryFromList(program, name, pictures, options);
  // Only a created library becomes current; the menus are refreshed before any error is shown.
  if (created) program.lists.currentLibraryFile = ListFileName(created->name);
  RefreshLibraryMenus(program);
  if (!created) {
    ShowError(program.host, created.error());
    return;
  }
  AfterLibraryReplaced(program);
}

// The folder the chooser gave for resized copies, checked before anything is written: it must be
// an existing folder (the chooser gives only those; anything else is not what the user chose), it
// must not hold any of the pictures themselves (the copies would mix with them), and the user
// agrees to the number of copies going there, the folder named in full.
bool CopyFolderAccepted(Program& program, const std::string& folder, const std::vector<std::string>& pictures) {
  std::error_code error;
  // The std::error_code overload keeps the check from throwing; any relative or non-folder path is
  // refused.
  if (folder.empty() || !fs::path(folder).is_absolute() || !fs::is_directory(folder, error)) {
    program.host.ShowMessage(Format(program.texts.Own(OwnText::CopyFolderMissing).c_str(), folder.c_str()),
                             MessageIcon::Warning, MessageButtons::Ok);
    return false;
  }
  for (const std::string& picture : pictures) {
    std::error_code ignored;
    // Comparison errors are ignored, so a picture whose folder cannot be compared counts as being
    // elsewhere.
    if (fs::equivalent(fs::path(picture).parent_path(), folder, ignored)) {
      program.host.ShowMessage(Format(program.texts.Own(OwnText::CopyFolderHoldsPictures).c_str(), folder.c_str()),
                               MessageIcon::Warning, MessageButtons::Ok);
      return false;
    }
  }
  const std::string question = Format(program.texts.Own(OwnText::CopiesQuestion).c_str(),
                                      static_cast<int>(pictures.size()), folder.c_str());
  // Only Ok proceeds; closing the question counts as a refusal.
  return program.host.ShowMessage(question, MessageIcon::Confirmation, MessageButtons::OkCancel) == MessageAnswer::Ok;
}

// ActuallyAddNewLib; true when the name prompt is to open again.
bool AddNewLibrary(Program& program, const std::string& name) {
  // Returning true reopens the name prompt with the rejected name, so it can be corrected.
  if (Status checked = CheckLibraryName(name); !checked) {
    ShowError(program.host, checked.error());
    return true;
  }
  if (!FindLibraryIgnoringCase(program.folders, name).empty()) {
    const std::string question =
        program.Txt(kTxtLibraryWord) + " (\"" + name + "\") " + program.Txt(kTxtReplaceQuestion);
    // Anything but Ok, including No, sends the user back to the name prompt.
    if (program.host.ShowMessage(question, MessageIcon::Information, MessageButtons::NoOk) != MessageAnswer::Ok)
      return true;
  }
  // Without resizing, the library lists the scanned originals.
  if (!program.controls.library.LibResizeBox.checked) {
    CreateTheLibrary(program, name, program.window.libraryCreation.ListBox2);
    return false;
  }
  FolderDialogRequest request;
  request.title = program.Txt(kTxtFolderCaption);
  request.label = name;
  request.initialFolder = program.folders.pictures.string();
  // A cancelled chooser closes the prompt without making a library.
  std::optional<std::string> folder = program.host.ChooseFolder(request);
  if (folder) ActuallyAddNewFolderLib(program, name, *folder);
  return false;
}

void AskForLibraryName(Program& program) {
  LibraryCreationState& state = program.window.libraryCreation;
  // The namePromptOpen flag blocks a second prompt; with no scanned pictures there is nothing to
  // build.
  if (state.namePromptOpen || state.ListBox2.empty()) return;
  TextPromptRequest request;
  request.title = program.Txt(kTxtLibraryCaption);
  request.label = program.Txt(kTxtNamePrompt) + ":";
  // The suggested name is the folder's last part plus the picture count; for example, a folder
  // named Beach holding 40 pictures gives "Beach 40".
  request.text = fs::path(state.scannedFolder).filename().string() + " " + std::to_string(state.scannedCount);
  request.okCaption = TxtOr(program, kTxtOk, "OK");
  request.cancelCaption = TxtOr(program, kTxtCancel, "Cancel");
  // The prompt reopens, showing the user's last text, until a name is accepted or the prompt is
  // cancelled.
  for (;;) {
    state.namePromptOpen = true;
    std::optional<std::string> name = program.host.AskText(request);
    state.namePromptOpen = false;
    if (!name || !AddNewLibrary(program, *name)) return;
    request.text = *name;
  }
}

// LibOneBox and LibTwoBox: "%d.  %s" for every library, the first chosen.
void FillMergeBoxes(Program& program) {
  std::vector<std::string> items;
  for (size_t i = 0; i < program.lists.libraries.size(); ++i)
    items.push_back(Format("%d.  %s", static_cast<int>(i) + 1, LibraryName(program.lists.libraries[i]).c_str()));
  LibraryTab& c = program.controls.library;
  c.LibOneBox.SetItems(items);
  c.LibTwoBox.SetItems(items);
  c.LibOneBox.SetItemIndex(0);
  c.LibTwoBox.SetItemIndex(0);
}

// Whether two list files of the Libraries folder are one library: the same name in any letter case.
bool SameLibrary(const Program& program, const std::string& a, const std::string& b) {
  // Comparing the files found on disk catches two list entries that differ only in letter case.
  return FindLibraryIgnoringCase(program.folders, LibraryName(a)) ==
         FindLibraryIgnoringCase(program.folders, LibraryName(b));
}

// The library's lock, taken without waiting; an error when another program holds it.
Result<LibraryLock> TakeLockNow(Program& program, const std::string& listFileName) {
  LibraryLock lock;
  // TryLock does not wait; an error from the attempt itself is passed on unchanged.
  Result<LibraryLock::Attempt> attempt = lock.TryLock(program.folders, listFileName);
  if (!attempt) return attempt.error();
  if (*attempt == LibraryLock::Attempt::Busy)
    return Error{"Another program is working on library " + LibraryName(listFileName) + "; try again when it is done",
                 ListFilePath(program.folders, listFileName).string()};
  // Callers hold this lock in a local variable until they return, across every file change they
  // make.
  return lock;
}

}  // namespace

void ShowNewLibraryForm(Program& program, Control* sender) {
  LibraryTab& c = program.controls.library;
  // One handler serves Create and Cancel; the sender decides whether the panel opens or closes.
  if (sender == &c.LibCancelBtn) {
    ClosePanelWindow(program, PanelWindow::Library, kBasicPanel);
    return;
  }
  if (program.window.libraryCreationFolder.empty())
    program.window.libraryCreationFolder = program.folders.pictures.string();
  // The buttons reflect the last scan, so reopening the panel keeps its result usable.
  const bool found = !program.window.libraryCreation.ListBox2.empty();
  c.AddLibBtn.enabled = found;
  c.AnaDirBtn.enabled = found;
  // The size labels and the preview are brought up to date before the panel is shown.
  ChangeLibSize(program, nullptr);
  OpenPanelWindow(program, PanelWindow::Library, kBasicPanel, program.Txt(kTxtLibraryCaption));
}

void ChangeLibraryFolder(Program& program, const std::string& folder) {
  program.window.libraryCreationFolder = folder;
  // The folder is rescanned only when it differs from the last scan or the subfolder setting
  // changed.
  ScanFolder(program, false);
}

void LibraryMgtControls(Program& program, Control* sender) {
  LibraryTab& c = program.controls.library;
  if (sender == &c.AnaDirBtn) ToggleAnalysis(program);
  else if (sender == &c.AddLibBtn) AskForLibraryName(program);
  else ScanFolder(program, false);
}

void ChangeLibSize(Program& program, Control* /*sender*/) {
  LibraryTab& c = program.controls.library;
  const CopySize target = ResizedCopySize(c.LibResizeBar.position, c.LibRatioBar.position);
  c.LibResizeLbl.caption = TxtOr(program, kTxtResizeWord, "Resize: w x h");
  c.Label26.caption = Format("= %d x %d", target.width, target.height);
  // A 64-pixel square preview of the copy's shape, drawn on the button-face colour.
  program.window.libraryCreation.LibPic32 = CopyShapePreview(kPreviewSide, kPreviewSide, target, kButtonFace);
}

// The reopen request is dropped, because no prompt is open when this is called.
void ActuallyAddNewLib(Program& program, const std::string& name) { (void)AddNewLibrary(program, name); }

void ActuallyAddNewFolderLib(Program& program, const std::string& name, const std::string& folder) {
  LibraryCreationState& state = program.window.libraryCreation;
  LibraryTab& c = program.controls.library;
  // Recomputing first keeps the labels in step with the size the copies will have.
  ChangeLibSize(program, nullptr);
  program.host.ProcessMessages();
  const int count = static_cast<int>(state.ListBox2.size());
  if (!CopyFolderAccepted(program, folder, state.ListBox2)) return;
  const CopySize target = ResizedCopySize(c.LibResizeBar.position, c.LibRatioBar.position);
  SetStatus(program, "Working", true);
  // The bar lags the count by one: with 100 pictures it ranges 0..99 and is set to 24 at copy 25.
  c.LibCountBar.SetRange(0, std::max(count - 1, 1));
  c.LibCountBar.SetPosition(0);
  state.copying = true;
  // The progress window's stop button ends the copies between pictures.
  ProgressOpen(program, Format("Resized copies of %d x %d pixels", target.width, target.height), count);
  const ResizedCopies copies =
      MakeResizedCopies(state.ListBox2, folder, target.width, target.height,
                        ResizeFilter(program.controls.quality.HighQBox.checked), 0, [&](int k) {
        if (k % kCopyProgressEvery == 0) {
          c.LibCountBar.SetPosition(k - 1);
          ProgressSetPosition(program, k);
        }
        program.host.ProcessMessages();
        // Returning false stops the copying between pictures.
        return program.status.running;
      });
  ProgressClose(program);
  state.copying = false;
  c.LibCountBar.SetPosition(0);
  SetStatus(program, "Ready", false);
  // Failed copies are only logged; the library is built from those that succeeded.
  for (const std::string& failure : copies.failed) program.job.runLog.push_back("Not copied: " + failure);
  // A stopped run makes no library and leaves ListBox2 listing the originals.
  if (copies.stopped) {
    SetStatus(program, Format("Stopped after %d of %d copies; no library was made", static_cast<int>(copies.paths.size()),
                              count),
              false);
    return;
  }
  // From here on, the scanned list names the copies, so the new library and any later prompt use
  // them.
  state.ListBox2 = copies.paths;
  CreateTheLibrary(program, name, copies.paths);
}

void ShowMergeLibraryForm(Program& program, Control* sender) {
  if (sender == &program.controls.library.MergeCancelBtn) {
    ClosePanelWindow(program, PanelWindow::Library, kMergePanel);
    return;
  }
  // Refreshing first makes both boxes list only libraries that are present, in menu order.
  RefreshLibraryMenus(program);
  FillMergeBoxes(program);
  OpenPanelWindow(program, PanelWindow::Library, kMergePanel, TxtOr(program, kTxtMergeCaption, "Merge libraries"));
}

void MergeTwoLibs(Program& program, Control* /*sender*/) {
  LibraryTab& c = program.controls.library;
  StartLists& lists = program.lists;
  const std::string name = c.NewLibEdit.text;
  if (Status checked = CheckLibraryName(name); !checked) {
    ShowError(program.host, checked.error());
    return;
  }
  const int first = c.LibOneBox.itemIndex;
  const int second = c.LibTwoBox.itemIndex;
  const int count = static_cast<int>(lists.libraries.size());
  // A missing or stale choice in either box ends the merge silently.
  if (first < 0 || second < 0 || first >= count || second >= count) return;
  // The same library twice would only list every picture twice.
  if (SameLibrary(program, lists.libraries[static_cast<size_t>(first)], lists.libraries[static_cast<size_t>(second)])) {
    program.host.ShowMessage(program.texts.Own(OwnText::MergeWithItself), MessageIcon::Warning, MessageButtons::Ok);
    return;
  }
  // An existing file is reused with its own letter case, so replacing it does not leave a second
  // file whose name differs only in case.
  std::string target = FindLibraryIgnoringCase(program.folders, name);
  if (!target.empty()) {
    const std::string question =
        program.Txt(kTxtLibraryWord) + " (\"" + name + "\") " + program.Txt(kTxtReplaceQuestion);
    // Here only No cancels; any other answer goes ahead with the replacement.
    if (program.host.ShowMessage(question, MessageIcon::Information, MessageButtons::YesNo) == MessageAnswer::No)
      return;
  } else {
    target = ListFileName(name);
  }
  // The lock is on the target, taken before both sources are read.
  Result<LibraryLock> lock = TakeLockNow(program, target);
  if (!lock) {
    ShowError(program.host, lock.error());
    return;
  }
  // Both libraries are read whole before any file is touched: a failure leaves everything as it was.
  Result<TileLibrary> merged = MergeLibraryFiles(program.folders, lists.libraries[static_cast<size_t>(first)],
                                                 lists.libraries[static_cast<size_t>(second)], target);
  if (!merged) {
    ShowError(program.host, merged.error());
    return;
  }
  // The list and the data file replace those of a library of that name together, or not at all
  // (a full disk): a failure leaves the libraries and the current library as they were.
  if (Status written = WriteLibraryFiles(program.folders, *merged, /*withList=*/true); !written) {
    ShowError(program.host, written.error());
    return;
  }
  // The loaded library and the current file change only after both files have been written.
  program.library = std::move(*merged);
  lists.currentLibraryFile = target;
  RefreshLibraryMenus(program);
  UpdateLibraryChart(program);
  FillMergeBoxes(program);
  // The leading blank matches the padding the status panel captions carry.
  program.controls.info.LibPanel.caption = " " + program.Txt(kTxtLibraryWord) + ": " + LibraryName(target);
  AfterLibraryReplaced(program);
  program.host.ShowMessage(program.Txt(kTxtMerged), MessageIcon::Information, MessageButtons::Ok);
}

void DeleteLibrary(Program& program, Control* sender) {
  StartLists& lists = program.lists;
  // The last remaining library cannot be deleted.
  if (lists.libraries.size() <= 1) return;
  // Positions are 1-based and follow lists.libraries, because RefreshLibraryMenus fills the delete
  // menu in that order.
  const int position = program.controls.menu.LibraryDeleteMenu.PositionOf(sender);
  if (position < 1 || position > static_cast<int>(lists.libraries.size())) return;
  const std::string listFile = lists.libraries[static_cast<size_t>(position - 1)];
  const std::string name = LibraryName(listFile);
  const std::string question =
      program.Txt(kTxtDeleteWarning) + "\r\n" + program.Txt(kTxtDeleteQuestion) + " \"" + name + "\" ?";
  if (program.host.ShowMessage(question, MessageIcon::Warning, MessageButtons::YesNo) == MessageAnswer::No) return;
  Result<LibraryLock> lock = TakeLockNow(program, listFile);
  if (!lock) {
    ShowError(program.host, lock.error());
    return;
  }
  bool deleted = true;
  // The list file goes first; a failure there leaves the data file untouched. A file that is
  // already gone counts as deleted.
  for (const fs::path& file : {ListFilePath(program.folders, listFile), DataFilePath(program.folders, listFile)}) {
    std::error_code error;
    if (!fs::remove(file, error) && error && error != std::errc::no_such_file_or_directory) {
      ShowError(program.host, Error{"The library's file cannot be deleted: " + error.message(), file.string()});
      deleted = false;
      break;
    }
  }
  // The menus are rebuilt even after a failed delete, so they show whatever remains on disk.
  RefreshLibraryMenus(program);
  // The tiles of the library in use stay loaded and a run goes on with them; the user is told, as
  // nothing in Library > Open is ticked any more.
  if (deleted && (listFile == lists.currentLibraryFile || listFile == program.library.name))
    SetStatus(program, Format(program.texts.Own(OwnText::CurrentLibraryDeleted).c_str(), name.c_str()), false);
}

std::string LibraryDateText(std::time_t time) {
  std::tm local{};
  // The thread-safe localtime_r fills a local copy of the time.
  localtime_r(&time, &local);
  std::locale locale = std::locale::classic();
  try {
    locale = std::locale("");
  } catch (const std::exception&) {
    // An unknown locale in the environment: the names stay English.
  }
  auto named = [&](const char* format) {
    std::ostringstream out;
    out.imbue(locale);
    out << std::put_time(&local, format);
    return out.str();
  };
  // The result has the form "weekday, day month year, hh:mm": names follow the user's locale,
  // while the numbers, with zero-padded hour and minute, come from Format.
  return Format("%s, %d %s %d, %02d:%02d", named("%A").c_str(), local.tm_mday, named("%B").c_str(),
                local.tm_year + 1900, local.tm_hour, local.tm_min);
}

void ShowLibInfo(Program& program, Control* /*sender*/) {
  const TileLibrary& library = program.library;
  std::string date;
  struct stat info;
  // The date stays blank when no library is loaded or its list file cannot be stat'ed; otherwise
  // it is the list file's modification time.
  if (!library.name.empty() && ::stat(ListFilePath(program.folders, library.name).c_str(), &info) == 0)
    date = LibraryDateText(info.st_mtime);
  const std::string text = program.Txt(kTxtInfoName) + ": " + LibraryName(library.name) + "\r\n" +
                           program.Txt(kTxtInfoFolder) + ": " + program.folders.libraries.string() + "\r\n" +
                           program.Txt(kTxtInfoCount) + ": " + std::to_string(library.TileCount) + "\r\n" +
                           program.Txt(kTxtInfoDate) + ": " + date;
  program.host.ShowMessage(text, MessageIcon::Information, MessageButtons::Ok);
}

void RefreshLibraryMenus(Program& program) {
  StartLists& lists = program.lists;
  const std::vector<std::string> present = ListLibraries(program.folders);
  std::vector<std::string> libraries;
  // Libraries still on disk keep their order and new ones are appended; for example, list {B, A}
  // with {A, B, C} present becomes {B, A, C}.
  for (const std::string& name : lists.libraries)
    if (std::find(present.begin(), present.end(), name) != present.end()) libraries.push_back(name);
  for (const std::string& name : present)
    if (std::find(libraries.begin(), libraries.end(), name) == libraries.end()) libraries.push_back(name);
  lists.libraries = std::move(libraries);

  MenuList& open = program.controls.menu.LibraryOpenMenu;
  MenuList& remove = program.controls.menu.LibraryDeleteMenu;
  open.Clear();
  remove.Clear();
  for (size_t i = 0; i < lists.libraries.size(); ++i) {
    const std::string name = LibraryName(lists.libraries[i]);
    open.Add(NumberedCaption(static_cast<int>(i) + 1, name));
    remove.Add(name);
  }
  const auto current = std::find(lists.libraries.begin(), lists.libraries.end(), lists.currentLibraryFile);
  // The current library is a 1-based index into the list, or 0 when the current list file is not
  // among the libraries.
  lists.currentLibrary = current == lists.libraries.end() ? 0 : static_cast<int>(current - lists.libraries.begin()) + 1;
  open.Check(lists.currentLibrary);
}

void RegisterLibraryHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  r.Bind("Create1", Event::Click, &ShowNewLibraryForm);
  r.Bind("LibCancelBtn", Event::Click, &ShowNewLibraryForm);
  r.Bind("AnaDirBtn", Event::Click, &LibraryMgtControls);
  r.Bind("AddLibBtn", Event::Click, &LibraryMgtControls);
  r.Bind("SubBox", Event::Click, &LibraryMgtControls);
  r.Bind("LibResizeBar", Event::Change, &ChangeLibSize);
  r.Bind("LibRatioBar", Event::Change, &ChangeLibSize);
  r.Bind("Mergelibraries1", Event::Click, &ShowMergeLibraryForm);
  r.Bind("MergeCancelBtn", Event::Click, &ShowMergeLibraryForm);
  r.Bind("MergeLibBtn", Event::Click, &MergeTwoLibs);
  r.Bind("Libraryinfo1", Event::Click, &ShowLibInfo);
  // The whole delete menu is bound at once; DeleteLibrary finds which item was clicked from its
  // sender.
  program.registry.BindMenu(program.controls.menu.LibraryDeleteMenu, &DeleteLibrary);
}

}  // namespace tessarik
