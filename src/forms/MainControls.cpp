/*
 * Builds the main window's control set and exposes it as one flat list of pointers. The
 * constructor links each radio-button group by pointer and sets the enabled and visible states
 * that differ from the defaults every Control starts with (enabled and visible). All() then
 * returns raw pointers into this object's members in a fixed order. Both the group links and
 * All()'s pointers point into the members, so they are valid only while this MainControls lives
 * and stays where it is; copying is refused for that reason.
 */
#include "forms/MainControls.h"

namespace tessarik {

// Each group's designed check comes from its member initialisers (QuartBox, Radio1, Multi32Box,
// WizBox), which set the flag directly and do not pass through SetChecked. Linking the groups here
// leaves exactly one checked per group, so a later SetChecked(true) on HalfBox, for example,
// unchecks QuartBox.
MainControls::MainControls() {
  MakeRadioGroup({&masks.QuartBox, &masks.HalfBox});
  MakeRadioGroup({&pattern.Radio1, &pattern.Radio2, &pattern.Radio3, &pattern.Radio4});
  MakeRadioGroup({&window.MultiAlphaBox, &window.Multi32Box});
  MakeRadioGroup({&wizard.WizBox, &wizard.NormalBox});
  // SourceBox starts unchecked, so the bar starts disabled to match. Setting SourceBox from code
  // runs no handler, so code that checks it must enable this bar itself.
  special.ThresholdBar.enabled = false;  // follows SourceBox
  masks.MultiChk.enabled = false;        // needs two or more masks
  // The post-process bar and its Apply button start disabled together, and nothing in this file
  // enables them again.
  processing.ContrastBar2.enabled = false;
  processing.ApplyPostBtn.enabled = false;
  window.Button3.visible = false;
  window.Savepaintbrush1.enabled = false;  // until the paintbrush view holds a picture
}

// Handled controls come first, tab by tab, then processing, info and the two menu switches. After
// them come the captioned controls without handlers, followed by the library, editing, macro,
// wizard, menu and window groups. The MenuList members are not in the list. A control added to one
// of the structs is reached through this list only once it is also added here by hand. The
// references q, co, m and so on only shorten the initialiser.
std::vector<Control*> MainControls::All() {
  QualityTab& q = quality;
  ColorTab& co = color;
  MasksTab& m = masks;
  PatternTab& pa = pattern;
  SpecialTab& s = special;
  ProcessingControls& pr = processing;
  InfoControls& i = info;
  return {
      &q.TabQuality, &q.AmountBar, &q.CellsizeBar, &q.DistBar, &q.QBar, &q.MaskSizeBar, &q.MethodBox,
      &q.PaperBox, &q.HighQBox, &q.AmountLbl, &q.CellsizeLbl, &q.DistLbl, &q.QLbl, &q.Label51,
      &co.TabColor, &co.ColBox, &co.ColzBar, &co.LumBox, &co.BlendBox, &co.BlendBar, &co.BlurBox,
      &co.GridBox, &co.BackgroundBox, &co.BackColorBtn, &co.GridColorBtn, &co.Label6, &co.Label11,
      &m.TabMasks, &m.MaskBox, &m.OverBox, &m.MskCombo, &m.ResMaskBox, &m.RotMaskBox, &m.AlsoBox,
      &m.AngBar1, &m.AngBar2, &m.AngBar3, &m.AltBox, &m.QuartBox, &m.HalfBox, &m.MultiChk, &m.TxtBox,
      &m.TxtCombo, &m.TransBar3, &m.SizeBar3, &m.ShadBox, &m.ShadeSizeBar, &m.ShadeDepthBar,
      &m.AngLbl1, &m.AngLbl2, &m.AngLbl3, &m.Label1, &m.Label2,
      &pa.TabPattern, &pa.Radio1, &pa.Radio2, &pa.Radio3, &pa.Radio4, &pa.ShapeBar, &pa.ShiftBar,
      &pa.RandBox, &pa.DensityBar, &pa.RandomBar, &pa.RandSeqBox, &pa.SmartRB, &pa.NestBar,
      &pa.AccuBar, &pa.RedrawBox, &pa.CircAmountBar, &pa.CircDensityBar, &pa.CircBalanceBar,
      &pa.CircAngleBar, &pa.CircTransBar, &pa.ShapeLbl, &pa.RandomLbl, &pa.AmountRLbl, &pa.NestLbl, &pa.AccuLbl,
      &pa.Label42, &pa.Label44, &pa.Label46, &pa.Label48,
      &s.TabSpecial, &s.MosaCkBox, &s.MosBar, &s.SingleBox, &s.AutoBox, &s.SourceBox,
      &s.ThresholdBar, &s.Shape1, &s.MosSizeLbl, &s.MosNumberLbl, &s.ThresholdLbl,
      &pr.BrightBar, &pr.ContrastBar, &pr.SatBar, &pr.ColzBar2, &pr.BlendBar2, &pr.ContrastBar2,
      &pr.BrightLbl, &pr.ContrastLbl, &pr.SatLbl, &pr.ColzLbl2, &pr.BlendLbl2, &pr.ContrastLbl2,
      &pr.Label40, &pr.ApplyPostBtn, &pr.CBLoRes,
      &i.StartBtn, &i.Label7, &i.Label15, &i.Label17, &i.PaperLbl, &i.RenderLbl, &i.StatusPanel, &i.SizePanel,
      &i.PosPanel, &i.LibPanel, &i.TabPreproc, &i.TabResult, &i.TabPostproc, &i.TabPaint, &i.PaintBox,
      &menu.Savestonedata1, &menu.Savemosaicdata1,
      // Captioned controls with no handler of their own yet, listed after the option tabs so that
      // each tab's controls above still follow their tab.
      &q.QualSizeBox, &q.Label8, &q.Label14,
      &co.ColCorrBox, &co.Label24, &co.Label25,
      &m.MasksGroup, &m.TextureBox, &m.ShadeBox, &m.TxtSizeLbl, &m.Label49, &m.TxtTransLbl,
      &pa.PatternBox, &pa.RandomBox, &pa.CircularsBox, &pa.IrregularBox, &pa.AdaptiveBtn,
      &s.SingleCellBox, &s.SMaskBox,
      &pr.Button5, &pr.ResetPreBtn, &pr.Label35, &pr.Label36, &pr.Label37, &pr.Label38, &pr.Label39,
      &i.InfoBox, &i.TessarikBox, &i.Label4, &i.Label10, &i.ZoomBtn0, &i.Button1, &i.DatePanel, &i.RAMPanel,
      &library.TabSheet3, &library.GroupBox1, &library.GroupBox22, &library.GroupBox23, &library.AnaDirBtn,
      &library.AddLibBtn, &library.LibCancelBtn, &library.SubBox, &library.LibResizeBox, &library.SourceLbl,
      &library.LibLbl, &library.AvailBmpLbl, &library.Label55, &library.Label56, &library.Label67,
      &library.Label84, &library.LibResizeLbl, &library.NewLibBox, &library.Label23, &library.Label27,
      &library.Label34, &library.MergeLibBtn, &library.MergeCancelBtn, &library.LibResizeBar,
      &library.LibRatioBar, &library.LibCountBar, &library.Label26, &library.LibMinLbl, &library.LibMaxLbl,
      &library.LibOneBox, &library.LibTwoBox, &library.NewLibEdit,
      &editing.EditBox, &editing.Label31, &editing.Label32, &editing.Label33, &editing.LibMatchBox,
      &editing.Label28, &editing.Label29, &editing.GrayQLbl, &editing.RefreshBtn, &editing.RBTrueRatio,
      &editing.AutoBlend,
      &editing.GenuineBox, &editing.ShadBoxPnt, &editing.BlendBoxPnt, &editing.ColBoxPnt, &editing.MaskBoxPnt,
      &editing.OverBoxPnt, &editing.RotateBoxPnt, &editing.ResizeBoxPnt, &editing.Button2, &editing.Label20,
      &editing.PaintBtn1, &editing.PaintBtn2, &editing.EraserBar,
      &macro.MacroPanel, &macro.MacroHorz, &macro.MacroVert, &macro.MacroSizeBar, &macro.MacroDPI,
      &macro.MacroSizeLbl, &macro.MacroSubLbl, &macro.TilesSubLbl, &macro.MacroTotLbl, &macro.MacroPixLlbl,
      &macro.HorLbl, &macro.VerLbl, &macro.Label16, &macro.Label18, &macro.Label19, &macro.Label21, &macro.MacroJPGlbl, &macro.Label22,
      &macro.MacroCancelBtn, &macro.MacroRunBtn,
      &wizard.WizPanel, &wizard.Step1Panel, &wizard.Step2Panel, &wizard.Step3Panel, &wizard.Label9,
      &wizard.WizSourceBtn, &wizard.Label3, &wizard.Label5, &wizard.Label12, &wizard.Label13, &wizard.Step4Lbl,
      &wizard.WizCellsizeBar, &wizard.WizAmountBar, &wizard.WizBlendBar, &wizard.WizColBar, &wizard.WizSizeLbl,
      &wizard.WizAmountLbl, &wizard.WizBlendLbl, &wizard.WizColLbl, &wizard.WizBox, &wizard.NormalBox,
      &menus.File1, &menus.New1, &menus.Open1, &menus.Savemosaic1, &menus.Printmosaic1, &menus.ExportWebpage1, &menus.Showlogfile1,
      &menus.Exit1, &menus.Library1, &menus.Create1, &menus.Load2, &menus.Delete1, &menus.Libraryinfo1,
      &menus.Mergelibraries1, &menus.Showdefaults1, &menus.Projects1, &menus.OpenProject1, &menus.Saveproject1,
      &menus.Resettodefault1, &menus.View1, &menus.Masks1, &menus.Colors1, &menus.Patterns1,
      &menus.Postprocess1, &menus.Specials1, &menus.Specialfunctions1, &menus.Showmacrocontrols1,
      &menus.Showblackandwhiteanalysis1, &menus.Changeall1, &menus.Changeselected1, &menus.Rebuildfullmosaic1,
      &menus.Edit1, &menus.Undo1, &menus.Redo1, &menus.Tools1,
      &menus.StartWizard1, &menus.Skin1, &menus.Language1, &menus.Help1, &menus.Aboutus1, &menus.Sendemail1,
      &menus.Visitwebsite1, &menus.Webupdate1,
      &window.ZoomBar, &window.ZoomLbl, &window.ZoomBtn1, &window.ZoomBtn2, &window.InsPanel,
      &window.BackShape, &window.GridShape, &window.Button3, &window.Savepaintbrush1, &window.DefaultPanel,
      &window.SavePathLbl, &window.LibPathLbl, &window.NewSourceLbl, &window.StonePathLbl,
      &window.DefaultCancelBtn, &window.TransShow, &window.Label30, &window.MultiMaskBtn, &window.MultiPanel,
      &window.MultiOKBtn, &window.MultiCancelBtn, &window.MultiAlphaBox, &window.Multi32Box,
  };
}

}  // namespace tessarik
