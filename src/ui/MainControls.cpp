/*
 * Builds the main window's controls in their designed states. The constructor groups the radio
 * buttons and disables controls that depend on other settings. All hands out the controls as one
 * flat list of pointers, for code that handles them by address rather than by group.
 */
#include "ui/MainControls.h"

namespace tessarik {

MainControls::MainControls() {
  // QuartBox and Radio1 are the designed checked buttons of these two groups.
  MakeRadioGroup({&masks.QuartBox, &masks.HalfBox});
  MakeRadioGroup({&pattern.Radio1, &pattern.Radio2, &pattern.Radio3, &pattern.Radio4});
  special.ThresholdBar.enabled = false;  // follows SourceBox
  masks.MultiChk.enabled = false;        // needs two or more masks
  // The post-process contrast slider and its Apply button also start disabled.
  processing.ContrastBar2.enabled = false;
  processing.ApplyPostBtn.enabled = false;
}

// The local references only shorten the list. The order follows the tabs as MainControls declares
// them, and within each tab the order of that struct's fields.
std::vector<Control*> MainControls::All() {
  QualityTab& q = quality;
  ColorTab& co = color;
  MasksTab& m = masks;
  PatternTab& pa = pattern;
  SpecialTab& s = special;
  ProcessingControls& pr = processing;
  InfoControls& i = info;
  // Each pointer points into this object, so the list holds only while it lives. MainControls
  // deletes copying, which also leaves it without an implicit move, so the addresses cannot end up
  // in a moved-from object.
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
      &pa.CircAngleBar, &pa.RandomLbl, &pa.AmountRLbl, &pa.NestLbl, &pa.AccuLbl,
      &pa.Label42, &pa.Label44, &pa.Label46, &pa.Label48,
      &s.TabSpecial, &s.MosaCkBox, &s.MosBar, &s.SingleBox, &s.AutoBox, &s.SourceBox,
      &s.ThresholdBar, &s.Shape1, &s.MosSizeLbl, &s.MosNumberLbl, &s.ThresholdLbl,
      &pr.BrightBar, &pr.ContrastBar, &pr.SatBar, &pr.ColzBar2, &pr.BlendBar2, &pr.ContrastBar2,
      &pr.BrightLbl, &pr.ContrastLbl, &pr.SatLbl, &pr.ColzLbl2, &pr.BlendLbl2, &pr.ContrastLbl2,
      &pr.Label40, &pr.ApplyPostBtn, &pr.CBLoRes,
      &i.StartBtn, &i.Label7, &i.Label15, &i.Label17, &i.PaperLbl, &i.RenderLbl, &i.StatusPanel, &i.SizePanel,
      &i.PosPanel, &i.LibPanel, &i.TabPreproc, &i.TabResult, &i.TabPostproc, &i.TabPaint, &i.PaintBox,
      &menu.Savestonedata1, &menu.Savemosaicdata1,
  };
}

}  // namespace tessarik
