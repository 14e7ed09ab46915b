// The main window's controls, under their own names, grouped by the tab or region that holds them.
// Ranges and defaults are those the window is designed with; handlers change some ranges at run
// time. Every control is registered by name in the program's ControlRegistry (Program.cpp).
#pragma once

#include "forms/Controls.h"

namespace tessarik {

// Tab "Quality", group "Quality and size".
struct QualityTab {
  TabSheet TabQuality{"TabQuality", "Quality"};
  // A slider's three numbers are its range and its designed position: AmountBar runs from 4 to 100
  // and starts at 24.
  ScrollBar AmountBar{"AmountBar", 4, 100, 24};
  ScrollBar CellsizeBar{"CellsizeBar", 24, 100, 36};
  ScrollBar DistBar{"DistBar", 2, 18, 6};
  ScrollBar QBar{"QBar", 0, 10, 8};
  ScrollBar MaskSizeBar{"MaskSizeBar", 25, 150, 50};
  // The items' order is their index, and 0, "Random tiles", is the designed choice.
  ComboBox MethodBox{"MethodBox",
                     {"Random tiles", "Optimized variety", "Force to use all tiles", "Full randomization",
                      "Psychedelic colors", "Black and white optimized"},
                     0};
  // Paper sizes by index, from A4 (0) to XXL (5); A4 is designed.
  ComboBox PaperBox{"PaperBox", {"A4", "A3", "A2", "A1", "A0", "XXL"}, 0};
  CheckBox HighQBox{"HighQBox", " High quality rendering (slower)"};
  Label AmountLbl{"AmountLbl"};
  Label CellsizeLbl{"CellsizeLbl"};
  Label DistLbl{"DistLbl"};
  Label QLbl{"QLbl"};
  Label Label51{"Label51"};
};

// Tab "Color", group "Color correction".
struct ColorTab {
  TabSheet TabColor{"TabColor", "Color"};
  CheckBox ColBox{"ColBox", " Colorize"};
  ScrollBar ColzBar{"ColzBar", 0, 20, 4};
  // LumBox is the only check box of this tab that is designed checked, through its third argument.
  CheckBox LumBox{"LumBox", " Keep", true};
  CheckBox BlendBox{"BlendBox", " Blend"};
  ScrollBar BlendBar{"BlendBar", 0, 20, 4};
  CheckBox BlurBox{"BlurBox", " Blur"};
  CheckBox GridBox{"GridBox", " Grid"};
  CheckBox BackgroundBox{"BackgroundBox", " Background"};
  Button BackColorBtn{"BackColorBtn", "Background color"};
  Button GridColorBtn{"GridColorBtn", "Grid color"};
  Label Label6{"Label6"};
  Label Label11{"Label11"};
};

// Tab "Masks".
struct MasksTab {
  TabSheet TabMasks{"TabMasks", "Masks"};
  CheckBox MaskBox{"MaskBox", " Mask"};
  CheckBox OverBox{"OverBox", " Overlay"};
  // MskCombo and TxtCombo are designed with no items.
  ComboBox MskCombo{"MskCombo"};
  CheckBox ResMaskBox{"ResMaskBox", " Resize"};
  CheckBox RotMaskBox{"RotMaskBox", " Rotate"};
  CheckBox AlsoBox{"AlsoBox", " Rotate tile"};
  // AngBar1 and AngBar2 share the range -180 to 180 and start at -30 and 30. AngBar3 has its own
  // range, 20 to 100.
  ScrollBar AngBar1{"AngBar1", -180, 180, -30};
  ScrollBar AngBar2{"AngBar2", -180, 180, 30};
  ScrollBar AngBar3{"AngBar3", 20, 100, 50};
  CheckBox AltBox{"AltBox", " Alternate mask rotation"};
  // QuartBox and HalfBox form one radio group in the MainControls constructor, with 1/4 designed
  // as the choice.
  RadioButton QuartBox{"QuartBox", "1/4", true};
  RadioButton HalfBox{"HalfBox", "1/2"};
  // The MainControls constructor disables it from the start.
  CheckBox MultiChk{"MultiChk", " Multiple masks"};
  CheckBox TxtBox{"TxtBox", " Texture"};
  ComboBox TxtCombo{"TxtCombo"};
  // TransBar3 starts at the top of its range, 100.
  ScrollBar TransBar3{"TransBar3", 0, 100, 100};
  ScrollBar SizeBar3{"SizeBar3", 2, 20, 10};
  CheckBox ShadBox{"ShadBox", " Shadow"};
  ScrollBar ShadeSizeBar{"ShadeSizeBar", 0, 10, 2};
  // ShadeDepthBar runs from -10 to 10, so the depth can go below zero; it starts at 3.
  ScrollBar ShadeDepthBar{"ShadeDepthBar", -10, 10, 3};
  Label AngLbl1{"AngLbl1"};
  Label AngLbl2{"AngLbl2"};
  Label AngLbl3{"AngLbl3"};
  Label Label1{"Label1"};
  Label Label2{"Label2"};
};

// Tab "Pattern".
struct PatternTab {
  TabSheet TabPattern{"TabPattern", "Pattern"};
  // Radio1 to Radio4 are one radio group, and Rectangular is designed checked.
  RadioButton Radio1{"Radio1", " Rectangular", true};
  RadioButton Radio2{"Radio2", " Circle"};
  RadioButton Radio3{"Radio3", " Spiral"};
  RadioButton Radio4{"Radio4", " Hexagons"};
  // ShapeBar starts at 150, close to its maximum of 160.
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
  // Of the four circular sliders, only CircAngleBar has a signed range, -50 to 50 around 0.
  ScrollBar CircAmountBar{"CircAmountBar", 10, 100, 20};
  ScrollBar CircDensityBar{"CircDensityBar", 10, 100, 15};
  ScrollBar CircBalanceBar{"CircBalanceBar", 1, 36, 8};
  ScrollBar CircAngleBar{"CircAngleBar", -50, 50, 0};
  Label RandomLbl{"RandomLbl"};
  Label AmountRLbl{"AmountRLbl"};
  Label NestLbl{"NestLbl"};
  Label AccuLbl{"AccuLbl"};
  Label Label42{"Label42"};  // the circular sliders' labels
  Label Label44{"Label44"};
  Label Label46{"Label46"};
  Label Label48{"Label48"};
};

// Tab "Special".
struct SpecialTab {
  TabSheet TabSpecial{"TabSpecial", "Special"};
  CheckBox MosaCkBox{"MosaCkBox", " Make tiles from the source picture"};
  // MosBar runs from 8 to 144 and starts at 24.
  ScrollBar MosBar{"MosBar", 8, 144, 24};
  CheckBox SingleBox{"SingleBox", " Use a single cell"};
  // AutoBox is this tab's only check box designed checked.
  CheckBox AutoBox{"AutoBox", " Automatic", true};
  CheckBox SourceBox{"SourceBox", " Use source mask"};
  // ThresholdBar starts at 20 of 0 to 25 and is disabled in the MainControls constructor.
  ScrollBar ThresholdBar{"ThresholdBar", 0, 25, 20};
  // Shape1 is designed with the equal grey 200, 200, 200.
  Shape Shape1{"Shape1", MakeColor(200, 200, 200)};
  Label MosSizeLbl{"MosSizeLbl"};
  Label MosNumberLbl{"MosNumberLbl"};
  Label ThresholdLbl{"ThresholdLbl"};
};

// Pre- and post-processing controls that the settings read (tab "Pre-process", "Post-process").
struct ProcessingControls {
  // These sliders all start at 0. Brightness (-50 to 100) and saturation (-100 to 200) reach
  // further up than down.
  ScrollBar BrightBar{"BrightBar", -50, 100, 0};
  ScrollBar ContrastBar{"ContrastBar", -80, 80, 0};
  ScrollBar SatBar{"SatBar", -100, 200, 0};
  ScrollBar ColzBar2{"ColzBar2", 0, 20, 0};
  ScrollBar BlendBar2{"BlendBar2", 0, 20, 0};
  // ContrastBar2 and ApplyPostBtn start disabled in the MainControls constructor.
  ScrollBar ContrastBar2{"ContrastBar2", -50, 50, 0};
  Label BrightLbl{"BrightLbl"};
  Label ContrastLbl{"ContrastLbl"};
  Label SatLbl{"SatLbl"};
  Label ColzLbl2{"ColzLbl2"};
  Label BlendLbl2{"BlendLbl2"};
  Label ContrastLbl2{"ContrastLbl2"};
  Label Label40{"Label40"};
  Button ApplyPostBtn{"ApplyPostBtn", "Apply"};
  CheckBox CBLoRes{"CBLoRes", " Also create a low resolution mosaic"};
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
  TabSheet TabPreproc{"TabPreproc", "    Pre-process    "};
  TabSheet TabResult{"TabResult", "Mosaic result"};
  TabSheet TabPostproc{"TabPostproc", "Post-process"};
  TabSheet TabPaint{"TabPaint", "Paintbrush"};
  CheckBox PaintBox{"PaintBox", " Activate paintbrush"};
};

// Menu switches of "Special functions".
struct MenuControls {
  MenuItem Savestonedata1{"Savestonedata1", "Save stone data"};
  MenuItem Savemosaicdata1{"Savemosaicdata1", "Save mosaic data"};
};

// Owns all the groups of controls. All hands out their addresses, so copying is deleted, and with
// it the implicit move.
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
  // Declared last, so its two items end the list from All.
  MenuControls menu;

  // Every control above, in declaration order.
  std::vector<Control*> All();
};

}  // namespace tessarik
