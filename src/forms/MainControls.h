// The main window's controls, under their own names, grouped by the tab or region that holds them.
// Ranges and defaults are those the window is designed with; handlers change some ranges at run
// time. Every control is registered by name in the program's ControlRegistry (Program.cpp).
#pragma once

#include "forms/Controls.h"
#include "forms/MenuList.h"

namespace tessarik {

// Tab "Quality", group "Quality and size".
struct QualityTab {
  TabSheet TabQuality{"TabQuality", "Quality"};
  // Scroll bars take a name, minimum, maximum and design position. The constructor stores the
  // position as given, without the clamping SetPosition does, so a new default must lie inside its
  // range (here 24 in 4..100).
  ScrollBar AmountBar{"AmountBar", 4, 100, 24};
  ScrollBar CellsizeBar{"CellsizeBar", 24, 100, 36};
  ScrollBar DistBar{"DistBar", 2, 18, 6};
  ScrollBar QBar{"QBar", 0, 10, 8};
  ScrollBar MaskSizeBar{"MaskSizeBar", 25, 150, 50};
  // The constructor routes index 0 through SetItemIndex, so Text() starts as items[0], "Random
  // tiles".
  ComboBox MethodBox{"MethodBox",
                     {"Random tiles", "Optimized variety", "Force to use all tiles", "Full randomization",
                      "Psychedelic colors", "Black and white optimized"},
                     0};
  // PaperBox also starts at item 0, "A4".
  ComboBox PaperBox{"PaperBox", {"A4", "A3", "A2", "A1", "A0", "XXL"}, 0};
  // The leading space in check box and radio button captions is part of the designed text.
  CheckBox HighQBox{"HighQBox", " High quality rendering (slower)"};
  Label AmountLbl{"AmountLbl"};
  Label CellsizeLbl{"CellsizeLbl"};
  Label DistLbl{"DistLbl"};
  Label QLbl{"QLbl"};
  Label Label51{"Label51"};
  // These panels and the labels after them carry only designed text, and MainControls::All lists
  // them after the handled controls.
  Panel QualSizeBox{"QualSizeBox", "Quality and size"};  // group boxes are captioned panels
  Label Label8{"Label8", "Tile matching method"};
  Label Label14{"Label14", "Size range"};
};

// Tab "Color", group "Color correction".
struct ColorTab {
  TabSheet TabColor{"TabColor", "Color"};
  CheckBox ColBox{"ColBox", " Colorize"};
  ScrollBar ColzBar{"ColzBar", 0, 20, 4};
  // LumBox is the only check box of this tab that starts checked.
  CheckBox LumBox{"LumBox", " Keep", true};
  CheckBox BlendBox{"BlendBox", " Blend"};
  // BlendBar and ColzBar share the range 0..20 and the design position 4.
  ScrollBar BlendBar{"BlendBar", 0, 20, 4};
  CheckBox BlurBox{"BlurBox", " Blur"};
  CheckBox GridBox{"GridBox", " Grid"};
  CheckBox BackgroundBox{"BackgroundBox", " Background"};
  Button BackColorBtn{"BackColorBtn", "Background color"};
  Button GridColorBtn{"GridColorBtn", "Grid color"};
  Label Label6{"Label6"};
  Label Label11{"Label11"};
  Panel ColCorrBox{"ColCorrBox", "Color correction"};
  Label Label24{"Label24", "luminance"};
  Label Label25{"Label25", "before blend"};
};

// Tab "Masks".
struct MasksTab {
  TabSheet TabMasks{"TabMasks", "Masks"};
  CheckBox MaskBox{"MaskBox", " Mask"};
  CheckBox OverBox{"OverBox", " Overlay"};
  // MskCombo and TxtCombo start with no items and index -1, so Text() returns an empty string
  // until SetItems fills them and an index is chosen.
  ComboBox MskCombo{"MskCombo"};
  CheckBox ResMaskBox{"ResMaskBox", " Resize"};
  CheckBox RotMaskBox{"RotMaskBox", " Rotate"};
  CheckBox AlsoBox{"AlsoBox", " Rotate tile"};
  // AngBar1 and AngBar2 span -180..180 and start at -30 and 30; AngBar3 has its own range of
  // 20..100.
  ScrollBar AngBar1{"AngBar1", -180, 180, -30};
  ScrollBar AngBar2{"AngBar2", -180, 180, 30};
  ScrollBar AngBar3{"AngBar3", 20, 100, 50};
  CheckBox AltBox{"AltBox", " Alternate mask rotation"};
  // QuartBox and HalfBox become one group in MainControls' constructor, with QuartBox as the
  // designed choice.
  RadioButton QuartBox{"QuartBox", "1/4", true};
  RadioButton HalfBox{"HalfBox", "1/2"};
  CheckBox MultiChk{"MultiChk", " Multiple masks"};
  CheckBox TxtBox{"TxtBox", " Texture"};
  ComboBox TxtCombo{"TxtCombo"};
  // TxtTransLbl and TxtSizeLbl below start with texts that match these positions (100, and 10
  // shown as 1.0). Setting a bar from code runs no handler, so changing a default here means
  // changing those captions too.
  ScrollBar TransBar3{"TransBar3", 0, 100, 100};
  ScrollBar SizeBar3{"SizeBar3", 2, 20, 10};
  CheckBox ShadBox{"ShadBox", " Shadow"};
  ScrollBar ShadeSizeBar{"ShadeSizeBar", 0, 10, 2};
  ScrollBar ShadeDepthBar{"ShadeDepthBar", -10, 10, 3};
  Label AngLbl1{"AngLbl1"};
  Label AngLbl2{"AngLbl2"};
  Label AngLbl3{"AngLbl3"};
  Label Label1{"Label1"};
  Label Label2{"Label2"};
  Panel MasksGroup{"MasksGroup", "Masks"};
  Panel TextureBox{"TextureBox", "Textures"};
  Panel ShadeBox{"ShadeBox", "Shadow"};
  Label TxtSizeLbl{"TxtSizeLbl", "Size: 1.0"};
  Label Label49{"Label49", "Transparency"};
  Label TxtTransLbl{"TxtTransLbl", "Transparency: 100"};
};

// Tab "Pattern".
struct PatternTab {
  TabSheet TabPattern{"TabPattern", "Pattern"};
  // Radio1 to Radio4 form one group in MainControls' constructor, and Radio1 starts checked.
  RadioButton Radio1{"Radio1", " Rectangular", true};
  RadioButton Radio2{"Radio2", " Circle"};
  RadioButton Radio3{"Radio3", " Spiral"};
  RadioButton Radio4{"Radio4", " Hexagons"};
  // ShapeLbl's designed text "1.50" corresponds to this design position of 150, so keep the two in
  // step when either default changes.
  ScrollBar ShapeBar{"ShapeBar", 60, 160, 150};
  ScrollBar ShiftBar{"ShiftBar", 0, 12, 0};
  CheckBox RandBox{"RandBox", " Random grid"};
  ScrollBar DensityBar{"DensityBar", 0, 100, 20};
  ScrollBar RandomBar{"RandomBar", 0, 100, 20};
  CheckBox RandSeqBox{"RandSeqBox", " Random placement sequence"};
  CheckBox SmartRB{"SmartRB", " Use adaptive patterns"};
  ScrollBar NestBar{"NestBar", 2, 6, 3};
  ScrollBar AccuBar{"AccuBar", 1, 10, 6};
  CheckBox RedrawBox{"RedrawBox", " Live redraw"};
  // The circular sliders' labels (Label42 to Label48) start empty and get their text only from
  // code.
  ScrollBar CircAmountBar{"CircAmountBar", 10, 100, 20};
  ScrollBar CircDensityBar{"CircDensityBar", 10, 100, 15};
  ScrollBar CircBalanceBar{"CircBalanceBar", 1, 36, 8};
  ScrollBar CircAngleBar{"CircAngleBar", -50, 50, 0};
  ScrollBar CircTransBar{"CircTransBar", 0, 100, 25};  // the pattern layer's opacity in percent
  Label ShapeLbl{"ShapeLbl", "1.50"};  // the cell aspect ShapeBar sets
  Label RandomLbl{"RandomLbl"};
  Label AmountRLbl{"AmountRLbl"};
  Label NestLbl{"NestLbl"};
  Label AccuLbl{"AccuLbl"};
  Label Label42{"Label42"};  // the circular sliders' labels
  Label Label44{"Label44"};
  Label Label46{"Label46"};
  Label Label48{"Label48"};
  Panel PatternBox{"PatternBox", "Pattern"};
  Panel RandomBox{"RandomBox", "Random grid"};
  Panel CircularsBox{"CircularsBox", "Circulars"};
  Panel IrregularBox{"IrregularBox", " Adaptive patterns"};
  Button AdaptiveBtn{"AdaptiveBtn", "Generate pattern"};
};

// Tab "Special".
struct SpecialTab {
  TabSheet TabSpecial{"TabSpecial", "Special"};
  CheckBox MosaCkBox{"MosaCkBox", " Make tiles from the source picture"};
  ScrollBar MosBar{"MosBar", 8, 144, 24};
  CheckBox SingleBox{"SingleBox", " Use a single cell"};
  CheckBox AutoBox{"AutoBox", " Automatic", true};
  CheckBox SourceBox{"SourceBox", " Use source mask"};
  ScrollBar ThresholdBar{"ThresholdBar", 0, 25, 20};
  Shape Shape1{"Shape1", MakeColor(200, 200, 200)};
  Label MosSizeLbl{"MosSizeLbl"};
  Label MosNumberLbl{"MosNumberLbl"};
  Label ThresholdLbl{"ThresholdLbl"};
  Panel SingleCellBox{"SingleCellBox", "Single cell"};
  Panel SMaskBox{"SMaskBox", "Source mask"};
};

// Pre- and post-processing controls that the settings read (tab "Pre-process", "Post-process").
struct ProcessingControls {
  // Every pre-process bar starts at 0, even where the range is not symmetric about it (BrightBar
  // -50..100, SatBar -100..200).
  ScrollBar BrightBar{"BrightBar", -50, 100, 0};
  ScrollBar ContrastBar{"ContrastBar", -80, 80, 0};
  ScrollBar SatBar{"SatBar", -100, 200, 0};
  ScrollBar ColzBar2{"ColzBar2", 0, 20, 0};
  ScrollBar BlendBar2{"BlendBar2", 0, 20, 0};
  ScrollBar ContrastBar2{"ContrastBar2", -50, 50, 0};
  Label BrightLbl{"BrightLbl"};
  Label ContrastLbl{"ContrastLbl"};
  Label SatLbl{"SatLbl"};
  Label ColzLbl2{"ColzLbl2"};
  Label BlendLbl2{"BlendLbl2"};
  Label ContrastLbl2{"ContrastLbl2"};
  Label Label40{"Label40"};
  // Starts disabled, together with ContrastBar2, in MainControls' constructor.
  Button ApplyPostBtn{"ApplyPostBtn", "Apply"};
  CheckBox CBLoRes{"CBLoRes", " Also create a low resolution mosaic"};
  Button Button5{"Button5", "Reset"};
  Button ResetPreBtn{"ResetPreBtn", "Reset"};
  Label Label35{"Label35", "Brightness"};
  Label Label36{"Label36", "Contrast"};
  Label Label37{"Label37", "Saturation"};
  Label Label38{"Label38", "Colorize"};
  Label Label39{"Label39", "Blend"};
};

// The left column's information box and the status bar.
struct InfoControls {
  Button StartBtn{"StartBtn", "Start"};
  Label Label7{"Label7"};    // ratio library/cells
  Label Label15{"Label15"};  // mosaic size
  Label Label17{"Label17"};  // library coverage
  Label PaperLbl{"PaperLbl"};
  Label RenderLbl{"RenderLbl"};  // the time of the last run
  Panel StatusPanel{"StatusPanel"};
  Panel SizePanel{"SizePanel"};
  Panel PosPanel{"PosPanel"};
  Panel LibPanel{"LibPanel"};  // the current library's name
  // The spaces around "Pre-process" are part of the designed caption.
  TabSheet TabPreproc{"TabPreproc", "    Pre-process    "};
  TabSheet TabResult{"TabResult", "Mosaic result"};
  TabSheet TabPostproc{"TabPostproc", "Post-process"};
  TabSheet TabPaint{"TabPaint", "Paintbrush"};
  CheckBox PaintBox{"PaintBox", " Activate paintbrush"};
  Panel InfoBox{"InfoBox", "Information"};
  Panel TessarikBox{"TessarikBox", "Tessarik"};
  Label Label4{"Label4", "Number of cells:"};
  Label Label10{"Label10", "Zoom"};
  Button ZoomBtn0{"ZoomBtn0", "Fit"};
  Button Button1{"Button1", "  Open  "};
  Panel DatePanel{"DatePanel"};
  Panel RAMPanel{"RAMPanel"};
};

// Menu switches of "Special functions".
struct MenuControls {
  MenuItem Savestonedata1{"Savestonedata1", "Save stone data"};
  MenuItem Savemosaicdata1{"Savemosaicdata1", "Save mosaic data"};
  // The lists built at start (persistence/StartLists.h).
  MenuList FileOpenMenu{"FileOpen"};          // recent source pictures
  // The MenuList members are not in MainControls::All's list.
  MenuList LibraryOpenMenu{"LibraryOpen"};
  // LibraryDeleteMenu is the only list that passes a second argument, false, to MenuList.
  MenuList LibraryDeleteMenu{"LibraryDelete", false};
  MenuList ProjectOpenMenu{"ProjectOpen"};
  MenuList LanguageMenu{"Language"};
};

// Tab "Library creation" with the merge group.
struct LibraryTab {
  TabSheet TabSheet3{"TabSheet3", "Library creation"};
  Panel GroupBox1{"GroupBox1", " Folder explorer "};
  Panel GroupBox22{"GroupBox22", " Picturelist summary "};
  Panel GroupBox23{"GroupBox23", " Resize options "};
  Button AnaDirBtn{"AnaDirBtn", "Analyze folder"};
  Button AddLibBtn{"AddLibBtn", "Add Library"};
  Button LibCancelBtn{"LibCancelBtn", "Exit"};
  // Unlike the other check boxes, SubBox's caption has no leading space.
  CheckBox SubBox{"SubBox", "Include subfolders"};
  CheckBox LibResizeBox{"LibResizeBox", " Resize pictures"};
  Label SourceLbl{"SourceLbl", "Source picture"};
  Label LibLbl{"LibLbl", "Library files"};
  Label AvailBmpLbl{"AvailBmpLbl", "Available bitmaps: 0"};
  Label Label55{"Label55", "New picture size (pixels)"};
  Label Label56{"Label56", "New aspect ratio (w : h)"};
  Label Label67{"Label67", "Smallest size:"};
  Label Label84{"Label84", "Largest size:"};
  Label LibResizeLbl{"LibResizeLbl", "Resize: w x h"};
  Panel NewLibBox{"NewLibBox", " Merge libraries "};
  Label Label23{"Label23", "First library:"};
  Label Label27{"Label27", "Second library:"};
  Label Label34{"Label34", "New library name:"};
  Button MergeLibBtn{"MergeLibBtn", "Merge Library"};
  Button MergeCancelBtn{"MergeCancelBtn", "Exit"};
  // The resize options, the analysis's results and progress, and the merge window's choices.
  ScrollBar LibResizeBar{"LibResizeBar", 48, 1800, 96};  // pixels
  ScrollBar LibRatioBar{"LibRatioBar", -20, 20, 0};      // aspect setting
  // The progress bar starts empty at 0 of 0..100.
  ScrollBar LibCountBar{"LibCountBar", 0, 100, 0};       // the progress bar
  // Starts as "= 96 x 96", matching LibResizeBar's design position of 96. No handler runs when the
  // bar is set from code, so keep the two in step.
  Label Label26{"Label26", "= 96 x 96"};
  Label LibMinLbl{"LibMinLbl"};
  Label LibMaxLbl{"LibMaxLbl"};
  ComboBox LibOneBox{"LibOneBox"};
  ComboBox LibTwoBox{"LibTwoBox"};
  // Designed default text for the merge. LibOneBox and LibTwoBox above start with no items and
  // nothing chosen.
  Edit NewLibEdit{"NewLibEdit", "MyMergedLibrary"};
};

// Tile editing, the black-and-white analysis and the paintbrush's own effects.
struct EditingControls {
  Panel EditBox{"EditBox", "Edit tiles"};
  Label Label31{"Label31", "Old"};
  Label Label32{"Label32", "New"};
  Label Label33{"Label33", "Best substitutes"};
  Panel LibMatchBox{"LibMatchBox", "Library match"};
  Label Label28{"Label28", "Source colors"};
  Label Label29{"Label29", "Library colors"};
  Label GrayQLbl{"GrayQLbl", "Gray quality: 100%"};
  Button RefreshBtn{"RefreshBtn", "Refresh"};
  CheckBox RBTrueRatio{"RBTrueRatio", " Show true ratio of source and library"};
  CheckBox AutoBlend{"AutoBlend", " Auto colorize"};
  Panel GenuineBox{"GenuineBox", "Genuine paintbrush "};
  // These check boxes repeat the captions of the option tabs' effect boxes, but they are separate
  // controls with their own names and state.
  CheckBox ShadBoxPnt{"ShadBoxPnt", " Shadow"};
  CheckBox BlendBoxPnt{"BlendBoxPnt", " Blend"};
  CheckBox ColBoxPnt{"ColBoxPnt", " Colorize"};
  CheckBox MaskBoxPnt{"MaskBoxPnt", " Mask"};
  CheckBox OverBoxPnt{"OverBoxPnt", " Overlay"};
  CheckBox RotateBoxPnt{"RotateBoxPnt", " Rotate"};
  CheckBox ResizeBoxPnt{"ResizeBoxPnt", " Resize"};
  Button Button2{"Button2", "  Background picture  "};
  Label Label20{"Label20", "No background picture"};
  Button PaintBtn1{"PaintBtn1", "Brush"};
  Button PaintBtn2{"PaintBtn2", "Eraser"};
  ScrollBar EraserBar{"EraserBar", 1, 10, 4};  // the eraser's thickness
};

// The macro mosaic panel.
struct MacroControls {
  Panel MacroPanel{"MacroPanel"};
  ScrollBar MacroHorz{"MacroHorz", 1, 24, 4};     // H, the parts across
  // Position 21 gives V = 25 − 21 = 4, equal to MacroHorz's 4 parts across. The ends give V = 24
  // at position 1 and V = 1 at position 24.
  ScrollBar MacroVert{"MacroVert", 1, 24, 21};    // V = 25 − position, the parts down
  // MacroSizeBar starts at its minimum of 48.
  ScrollBar MacroSizeBar{"MacroSizeBar", 48, 1000, 48};  // the tile width inside a part
  ScrollBar MacroDPI{"MacroDPI", 24, 300, 72};    // a spin edit: the print density, step 1
  Label MacroSizeLbl{"MacroSizeLbl"};
  Label MacroSubLbl{"MacroSubLbl"};
  Label TilesSubLbl{"TilesSubLbl"};
  Label MacroTotLbl{"MacroTotLbl"};
  Label MacroPixLlbl{"MacroPixLlbl"};
  Label HorLbl{"HorLbl"};  // shows the check or cross mark (WindowState::macro)
  Label VerLbl{"VerLbl"};
  Label Label16{"Label16", "Number of sub-mosaics:"};
  Label Label18{"Label18", "Number of tiles per sub:"};
  Label Label19{"Label19", "Total amount of tiles:"};
  Label Label21{"Label21", "Estimated sizes per sub:"};
  Label MacroJPGlbl{"MacroJPGlbl", "Bitmap on disk: 0 Mb"};
  Label Label22{"Label22", "Print density:"};
  Button MacroCancelBtn{"MacroCancelBtn", "Return"};
  Button MacroRunBtn{"MacroRunBtn", "Run"};
};

// The start wizard's panel: three roll-up steps that stand in for the option tabs, and the start
// mode. The four sliders are in the wizard's own units (4 pixels, 2 pictures, 5 %).
struct WizardControls {
  // All members below are constructed before this body runs, even though they are declared after
  // it. The paging steps are set here because ScrollBar's constructor takes no step; without them,
  // largeChange 0 would mean a tenth of the range.
  WizardControls() {
    WizCellsizeBar.largeChange = 2;
    WizAmountBar.largeChange = 4;
    WizBlendBar.largeChange = 4;
    WizColBar.largeChange = 4;
    Step4Lbl.visible = false;
    // WizPanel and Step4Lbl start hidden, although WizBox ("Start with wizard") starts checked.
    WizPanel.visible = false;
  }
  Panel WizPanel{"WizPanel"};
  Panel Step1Panel{"Step1Panel", "Step 1: select a picture"};
  Panel Step2Panel{"Step2Panel", "Step 2: select the mosaic size"};
  Panel Step3Panel{"Step3Panel", "Step 3: tune the colors"};
  Label Label9{"Label9", "Which picture would you like for the mosaic source?"};
  Button WizSourceBtn{"WizSourceBtn", "Select source"};
  Label Label3{"Label3", "What size of each miniature picture do you want?"};
  Label Label5{"Label5", "How many pictures do you want on the horizontal?"};
  Label Label12{"Label12", "How much do you want to blend with the original?"};
  Label Label13{"Label13", "How much do you want to recolor each picture?"};
  Label Step4Lbl{"Step4Lbl", ">>> When you're ready press the 'Start' button <<<"};
  // In wizard units, 12 is 48 pixels (range 32..96), WizAmountBar's 16 is 32 pictures (24..64),
  // and the two 0..10 bars at 3 mean 15 % (0..50 %).
  ScrollBar WizCellsizeBar{"WizCellsizeBar", 8, 24, 12};
  ScrollBar WizAmountBar{"WizAmountBar", 12, 32, 16};
  ScrollBar WizBlendBar{"WizBlendBar", 0, 10, 3};
  ScrollBar WizColBar{"WizColBar", 0, 10, 3};
  Label WizSizeLbl{"WizSizeLbl"};
  Label WizAmountLbl{"WizAmountLbl"};
  Label WizBlendLbl{"WizBlendLbl"};
  Label WizColLbl{"WizColLbl"};
  // WizBox and NormalBox form the start-mode group, and WizBox starts checked.
  RadioButton WizBox{"WizBox", " Start with wizard", true};
  RadioButton NormalBox{"NormalBox", " Start normal"};
};

// The main menu, menu by menu (the switches of "Special functions" are in MenuControls).
struct MainMenuControls {
  // Menu items take a name and a caption. Create1 and Load2 repeat the File menu's "New" and
  // "Open", and OpenProject1 repeats "Open", so items must be found by name, not by caption.
  MenuItem File1{"File1", "File"};
  MenuItem New1{"New1", "New"};
  MenuItem Open1{"Open1", "Open"};
  MenuItem Savemosaic1{"Savemosaic1", "Save mosaic"};
  MenuItem Printmosaic1{"Printmosaic1", "Print mosaic"};
  MenuItem ExportWebpage1{"ExportWebpage1", "Export zoomable web page..."};
  MenuItem Showlogfile1{"Showlogfile1", "Show log file"};
  MenuItem Exit1{"Exit1", "Exit"};
  MenuItem Library1{"Library1", "Library"};
  MenuItem Create1{"Create1", "New"};
  MenuItem Load2{"Load2", "Open"};
  MenuItem Delete1{"Delete1", "Delete"};
  MenuItem Libraryinfo1{"Libraryinfo1", "Library info"};
  MenuItem Mergelibraries1{"Mergelibraries1", "Merge libraries"};
  MenuItem Showdefaults1{"Showdefaults1", "Show defaults"};
  MenuItem Projects1{"Projects1", "Projects"};
  MenuItem OpenProject1{"OpenProject1", "Open"};
  MenuItem Saveproject1{"Saveproject1", "Save"};
  MenuItem Resettodefault1{"Resettodefault1", "Reset to default"};
  MenuItem View1{"View1", "View"};
  MenuItem Masks1{"Masks1", "Masks"};
  MenuItem Colors1{"Colors1", "Colors"};
  MenuItem Patterns1{"Patterns1", "Patterns"};
  MenuItem Postprocess1{"Postprocess1", "Post-process"};
  MenuItem Specials1{"Specials1", "Specials"};
  MenuItem Specialfunctions1{"Specialfunctions1", "Special functions"};
  MenuItem Showmacrocontrols1{"Showmacrocontrols1", "Show macro controls"};
  MenuItem Showblackandwhiteanalysis1{"Showblackandwhiteanalysis1", "Show black and white analysis"};
  MenuItem Changeall1{"Changeall1", "Change all"};
  MenuItem Changeselected1{"Changeselected1", "Change selected"};
  MenuItem Rebuildfullmosaic1{"Rebuildfullmosaic1", "Rebuild full mosaic"};
  MenuItem Edit1{"Edit1", "Edit"};
  MenuItem Undo1{"Undo1", "Undo"};
  MenuItem Redo1{"Redo1", "Redo"};
  MenuItem Tools1{"Tools1", "Tools"};
  MenuItem StartWizard1{"StartWizard1", "Start Wizard"};
  MenuItem Skin1{"Skin1", "Skin"};
  MenuItem Language1{"Language1", "Language"};
  MenuItem Help1{"Help1", "Help"};
  MenuItem Aboutus1{"Aboutus1", "About us"};
  MenuItem Sendemail1{"Sendemail1", "Send e-mail"};
  MenuItem Visitwebsite1{"Visitwebsite1", "Visit website"};
  MenuItem Webupdate1{"Webupdate1", "Web update"};
};

// The main window's own controls: the result view's zoom, the status bar's insert panel, the
// colour shapes, the defaults panel, the skin menu and the hidden self-test button.
struct WindowControls {
  // ZoomLbl's "20%" matches this design position of 20; no handler runs when the bar is set from
  // code.
  ScrollBar ZoomBar{"ZoomBar", 5, 200, 20};
  Label ZoomLbl{"ZoomLbl", "20%"};
  Button ZoomBtn1{"ZoomBtn1", "1x"};
  Button ZoomBtn2{"ZoomBtn2", "2x"};
  Panel InsPanel{"InsPanel", "Ins"};
  // BackShape and GridShape take Shape's default brush, kWhite.
  Shape BackShape{"BackShape"};
  Shape GridShape{"GridShape"};
  Button Button3{"Button3", "Testing"};  // hidden
  // This menu item sits with the window controls and starts disabled in MainControls' constructor.
  MenuItem Savepaintbrush1{"Savepaintbrush1", "Save paintbrush"};
  Panel DefaultPanel{"DefaultPanel", "Default folders"};
  Label SavePathLbl{"SavePathLbl"};
  Label LibPathLbl{"LibPathLbl"};
  Label NewSourceLbl{"NewSourceLbl"};
  Label StonePathLbl{"StonePathLbl"};
  Button DefaultCancelBtn{"DefaultCancelBtn", "Exit"};
  CheckBox TransShow{"TransShow", " Show pattern", true};
  Label Label30{"Label30", "Source mask"};
  MenuList SkinMenu{"Skin"};  // Tools > Skin: the twelve skins
  // The multi-mask window.
  Button MultiMaskBtn{"MultiMaskBtn", "Masks..."};
  Panel MultiPanel{"MultiPanel", "Multiple masks"};
  Button MultiOKBtn{"MultiOKBtn", "OK"};
  Button MultiCancelBtn{"MultiCancelBtn", "Cancel"};
  // MultiAlphaBox and Multi32Box form one group in MainControls' constructor, with Multi32Box as
  // the designed choice.
  RadioButton MultiAlphaBox{"MultiAlphaBox", " Alpha"};
  RadioButton Multi32Box{"Multi32Box", " 32 Bit", true};
};

// Holds every control model by value, so their addresses are fixed for the object's lifetime. The
// radio groups and All() rely on that, and copying is refused so that no second object ends up
// holding those pointers.
struct MainControls {
  MainControls();
  MainControls(const MainControls&) = delete;
  MainControls& operator=(const MainControls&) = delete;

  QualityTab quality;
  ColorTab color;
  MasksTab masks;
  PatternTab pattern;
  SpecialTab special;
  ProcessingControls processing;
  InfoControls info;
  MenuControls menu;
  LibraryTab library;
  EditingControls editing;
  MacroControls macro;
  WizardControls wizard;
  MainMenuControls menus;
  WindowControls window;

  // Every control above, in declaration order.
  std::vector<Control*> All();
};

}  // namespace tessarik
