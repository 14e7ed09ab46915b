/*
 * Holds fixed tables that pair numbers with control names, and reads a language file into a
 * TextTable. ReadLanguageTexts walks four sections of a .lan file, each covering a range of
 * numbers, and stores the text for every number. HoldsLanguageTexts tells a language file from
 * other INI files. LanguageFile and BuildLanguageList turn names into files in the Languages
 * folder and back. The tables are function-local statics, built on first use and shared by every
 * later call.
 */
#include "persistence/LanguageRead.h"

#include <algorithm>
#include <system_error>

#include "core/FolderListing.h"
#include "persistence/IniFile.h"
#include "persistence/TextTable.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// A section name and the inclusive range of numbered keys read from it.
struct SectionRange {
  const char* name;
  int first;
  int last;
};

// The ranges 1 to 179, 180 to 217, 218 to 321 and 350 to 400 are inclusive, 372 numbers in all.
// Numbers 322 to 349 fall in no range and are never read.
constexpr SectionRange kSections[] = {
    {"interface", 1, 179}, {"dynamic", 180, 217}, {"messages", 218, 321}, {"temporary", 350, 400}};

}  // namespace

const std::vector<CaptionLine>& MainCaptionTable() {
  // Entries ascend by their leading number, and each of those numbers falls within a range that
  // ReadLanguageTexts fills. One number can list several names. 115 heads two entries, Library1
  // and Libraryinfo1, which differ in their trailing strings. The static is initialised once, and
  // C++ makes that first initialisation thread-safe.
  static const std::vector<CaptionLine> kTable = {
      {1, {"AddLibBtn"}, "", ""},
      {2, {"BackColorBtn", "GridColorBtn"}, "", ""},
      {3, {"Showlogfile1"}, "", ""},
      {4, {"Exit1", "LibCancelBtn", "MergeCancelBtn"}, "", ""},
      {7, {"Skin1"}, "", ""},
      {8, {"Delete1"}, "", ""},
      {10, {"ApplyPostBtn"}, "", ""},
      {11, {"Button5", "ResetPreBtn"}, "", ""},
      {12, {"RBTrueRatio"}, "", ""},
      {13, {"StartBtn"}, "", ""},
      {14, {"AlsoBox"}, "", ""},
      {15, {"AutoBox"}, "", ""},
      {16, {"BackgroundBox"}, "", ""},
      {17, {"BlurBox"}, "", ""},
      {18, {"GridBox"}, "", ""},
      {19, {"LibResizeBox"}, "", ""},
      {20, {"LumBox"}, "", ""},
      {21, {"MaskBoxPnt", "MaskBox"}, "", ""},
      {22, {"OverBoxPnt", "OverBox"}, "", ""},
      {23, {"SingleBox"}, "", ""},
      {24, {"SubBox"}, "", ""},
      {27, {"AmountLbl", "Label42"}, "", ""},
      {28, {"AmountRLbl"}, "", ""},
      {29, {"AngLbl1"}, "", ""},
      {30, {"AngLbl2"}, "", ""},
      {31, {"AngLbl3"}, "", ""},
      {32, {"AvailBmpLbl"}, "", ""},
      {33, {"CellsizeLbl", "MosSizeLbl"}, "", ""},
      {34, {"ColCorrBox"}, "", ""},
      {35, {"DistLbl"}, "", ""},
      {36, {"Label1"}, "", ""},
      {37, {"Label2", "TxtSizeLbl"}, "", ""},
      {38, {"QualSizeBox"}, "", ""},
      {39, {"Label4"}, "", ""},
      {40, {"TessarikBox"}, "", ""},
      {41, {"ColBoxPnt", "Label38", "Label6"}, "", ""},
      {42, {"Label7"}, "", ""},
      {43, {"Label8"}, "", ""},
      {44, {"TextureBox"}, "", ""},
      {45, {"Label10"}, "", ""},
      {46, {"BlendBoxPnt", "Label11", "Label39"}, "", ""},
      {47, {"InfoBox"}, "", ""},
      {48, {"RandomBox"}, "", ""},
      {49, {"Label14"}, "", ""},
      {50, {"Label15"}, "", ""},
      {51, {"SingleCellBox"}, "", ""},
      {52, {"Label17"}, "", ""},
      {53, {"CircularsBox"}, "", ""},
      {54, {"PatternBox"}, "", ""},
      {56, {"MasksGroup", "Masks1", "TabMasks"}, "", ""},
      {57, {"EditBox"}, "", ""},
      {58, {"LibMatchBox"}, "", ""},
      {59, {"Label24"}, "", ""},
      {60, {"Label25"}, "", ""},
      {61, {"Label28", "SourceLbl"}, "", ""},
      {62, {"Label29", "LibLbl"}, "", ""},
      {63, {"Label31"}, "", ""},
      {64, {"Create1", "Label32", "New1"}, "", ""},
      {65, {"Label33"}, "", ""},
      {66, {"Label35"}, "", ""},
      {67, {"Label36", "Label40"}, "", ""},
      {68, {"Label37"}, "", ""},
      {69, {"GrayQLbl"}, "", "100%"},
      {70, {"RefreshBtn"}, "", ""},
      {71, {"Savemosaicdata1"}, "", ""},
      {72, {"NewLibBox", "Mergelibraries1"}, "", ""},
      {73, {"MergeLibBtn"}, "", ""},
      {74, {"Label44"}, "", ""},
      {75, {"Label46"}, "", ""},
      {76, {"Label23"}, "", ":"},
      {79, {"Label48"}, "", ""},
      {80, {"Label49", "TxtTransLbl"}, "", ""},
      {81, {"ShadBoxPnt", "ShadeBox"}, "", ""},
      {82, {"Label51"}, "", ""},
      {83, {"Label55"}, "", ""},
      {84, {"Label56"}, "", ""},
      {85, {"GroupBox1"}, "", ""},
      {86, {"Label67"}, "", ""},
      {87, {"GroupBox22"}, "", ""},
      {88, {"GroupBox23"}, "", ""},
      {89, {"Label84"}, "", ""},
      {90, {"LibResizeLbl"}, "", ""},
      {91, {"Label27"}, "", ":"},
      {92, {"QLbl", "TabQuality"}, "", ""},
      {93, {"RandomLbl"}, "", ""},
      {94, {"Label34"}, "", ":"},
      {102, {"IrregularBox"}, "", ""},
      {103, {"AdaptiveBtn"}, "", ""},
      {104, {"StartWizard1"}, "", ""},
      {105, {"SmartRB"}, "", ""},
      {106, {"RedrawBox"}, "", ""},
      {107, {"Aboutus1"}, "", ""},
      {108, {"Changeall1"}, "", ""},
      {109, {"Changeselected1"}, "", ""},
      {110, {"Colors1", "TabColor"}, "", ""},
      {113, {"File1"}, "", ""},
      {114, {"Help1"}, "", ""},
      {115, {"Library1"}, "", ""},
      {115, {"Libraryinfo1"}, "", " info"},
      {116, {"Button1", "Load2", "Open1", "OpenProject1"}, "", ""},
      {121, {"Patterns1", "TabPattern"}, "", ""},
      {122, {"Postprocess1", "TabPostproc"}, "", ""},
      {123, {"Printmosaic1"}, "", ""},
      {124, {"Projects1"}, "", ""},
      {125, {"Savestonedata1"}, "", ""},
      {126, {"Savemosaic1"}, "", ""},
      {127, {"Saveproject1"}, "", ""},
      {128, {"Sendemail1"}, "", ""},
      {129, {"Specials1", "TabSpecial"}, "", ""},
      {130, {"Tools1"}, "", ""},
      {131, {"View1"}, "", ""},
      {132, {"Visitwebsite1"}, "", ""},
      {133, {"Radio1"}, "", ""},
      {134, {"Radio2"}, "", ""},
      {135, {"Radio3"}, "", ""},
      {136, {"Radio4"}, "", ""},
      {139, {"ZoomBtn0"}, "", ""},
      {140, {"TabResult"}, "", ""},
      {141, {"TabSheet3"}, "", ""},
      {143, {"Language1"}, "", ""},
      {144, {"TabPreproc"}, "", ""},
      {151, {"AnaDirBtn"}, "", ""},
      {157, {"Showdefaults1"}, "", ""},
      {164, {"ThresholdLbl"}, "", ""},
      {165, {"HighQBox"}, "", ""},
      {167, {"Label16"}, "", ":"},
      {168, {"Label18"}, "", ":"},
      {169, {"Label19"}, "", ":"},
      {170, {"Label21"}, "", ":"},
      {171, {"MacroJPGlbl"}, "", ""},
      {172, {"Label22"}, "", ""},
      {173, {"MacroCancelBtn"}, "", ""},
      {174, {"MacroRunBtn"}, "", ""},
      {175, {"Showmacrocontrols1"}, "", ""},
      {176, {"Showblackandwhiteanalysis1"}, "", ""},
      {177, {"Specialfunctions1"}, "", ""},
      {178, {"CBLoRes"}, "", ""},
      {192, {"RandSeqBox"}, "", ""},
      {193, {"AltBox"}, "", ""},
      {194, {"Resettodefault1"}, "", ""},
      {195, {"RotateBoxPnt"}, "", ""},
      {196, {"ResizeBoxPnt"}, "", ""},
      {197, {"PaintBox"}, "", ""},
      {198, {"Button2"}, "", ""},
      {199, {"Label20"}, "", ""},
      {200, {"SMaskBox"}, "", ""},
      {201, {"GenuineBox"}, "", ""},
      {202, {"Step1Panel"}, "", ""},
      {203, {"Step2Panel"}, "", ""},
      {204, {"Step3Panel"}, "", ""},
      {205, {"Label9"}, "", ""},
      {206, {"WizSourceBtn"}, "", ""},
      {207, {"Label3"}, "", ""},
      {208, {"Label5"}, "", ""},
      {209, {"Label12"}, "", ""},
      {210, {"Label13"}, "", ""},
      {211, {"Step4Lbl"}, "", ""},
      {212, {"WizBox"}, "", ""},
      {308, {"NormalBox"}, "", ""},
  };
  return kTable;
}

const std::vector<CaptionLine>& PrintCaptionTable() {
  // The same layout as the main table. Every leading number here lies in the "interface" range,
  // and some entries have " " as their first string.
  static const std::vector<CaptionLine> kTable = {
      {5, {"CancelBtn"}, "", ""},        {6, {"OKBtn"}, "", ""},
      {25, {"CenterBox"}, " ", ""},      {26, {"FillBox"}, " ", ""},
      {78, {"OrientationBox"}, "", ""},  {96, {"PositionBox"}, "", ""},
      {97, {"Label2"}, "", ""},          {99, {"Label4"}, "", ""},
      {137, {"Orient1"}, " ", ""},       {138, {"Orient2"}, " ", ""},
  };
  return kTable;
}

const std::vector<PaddedControl>& PaddedControls() {
  // 43 entries, each with 1 except PosPanel with 4. DatePanel, LibPanel, PosPanel, RAMPanel,
  // SizePanel and StatusPanel appear in neither caption table.
  static const std::vector<PaddedControl> kList = {
      {"AlsoBox", 1},      {"AutoBox", 1},      {"BackgroundBox", 1}, {"BlurBox", 1},      {"HighQBox", 1},
      {"RandSeqBox", 1},   {"DatePanel", 1},    {"GridBox", 1},       {"AltBox", 1},       {"ShadBoxPnt", 1},
      {"BlendBoxPnt", 1},  {"ColBoxPnt", 1},    {"MaskBoxPnt", 1},    {"OverBoxPnt", 1},   {"PaintBox", 1},
      {"RotateBoxPnt", 1}, {"ResizeBoxPnt", 1}, {"GroupBox1", 1},     {"GroupBox22", 1},   {"GroupBox23", 1},
      {"IrregularBox", 1}, {"LibPanel", 1},     {"LibResizeBox", 1},  {"CBLoRes", 1},      {"LumBox", 1},
      {"MaskBox", 1},      {"OverBox", 1},      {"PosPanel", 4},      {"Radio1", 1},       {"Radio2", 1},
      {"Radio3", 1},       {"Radio4", 1},       {"RAMPanel", 1},      {"RedrawBox", 1},    {"SingleBox", 1},
      {"SizePanel", 1},    {"SmartRB", 1},      {"StatusPanel", 1},   {"Step1Panel", 1},   {"Step2Panel", 1},
      {"Step3Panel", 1},   {"SubBox", 1},       {"WizBox", 1},
  };
  return kList;
}

void ReadLanguageTexts(const IniFile& file, TextTable& texts) {
  // Every number in the ranges is set, a missing key to the empty string because ReadString's
  // fallback is empty. Section names match case-blind through IniFile.
  texts.Clear();
  for (const SectionRange& section : kSections) {
    for (int n = section.first; n <= section.last; ++n) {
      // The key is the plain decimal number; ReadString matches it as a name, so "0180" or
      // "+180" in the file is a different key and fills nothing.
      texts.Set(n, file.ReadString(section.name, std::to_string(n)));
    }
  }
  texts.CopyDialogTexts();
}

bool HoldsLanguageTexts(const IniFile& file) {
  // One of the four sections being present, even empty and in any case, is enough.
  return std::any_of(std::begin(kSections), std::end(kSections),
                     [&file](const SectionRange& section) { return file.SectionExists(section.name); });
}

fs::path LanguageFile(const Folders& folders, const std::string& name) {
  // The name is used as given and nothing checks that the file exists: "German" gives
  // Languages/German.lan.
  return folders.languages / (name + ".lan");
}

std::vector<std::string> BuildLanguageList(const Folders& folders) {
  std::vector<std::string> names;
  // A name returned with another spelling of the extension, such as "X.LAN", is left out.
  for (const std::string& file : FileNamesWithExtension(folders.languages, {".lan"})) {
    // A language is loaded as its name + ".lan": only that spelling names one.
    if (file.ends_with(".lan")) names.push_back(fs::path(file).stem().string());
  }
  // Sorted by byte value, so upper-case names come before lower-case ones: "Zulu" sorts ahead of
  // "english".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tessarik
