/*
 * Reads the slider positions into GraySettings and runs AnalyseGray on the working source and the
 * current library. It then redraws the histogram, gray scale and reconstruction pictures and the
 * quality label from job.gray. The drawing must follow the analysis because every picture and the
 * caption read its result.
 */
#include "job/GrayAnalysis.h"

#include "core/Format.h"
#include "engine/Matching.h"
#include "job/Program.h"

namespace tessarik {

namespace {

enum : int { kTxtGrayQuality = 69 };

}  // namespace

GraySettings CurrentGraySettings(const Program& program) {
  const MainControls& c = program.controls;
  GraySettings s;
  s.brightness = c.processing.BrightBar.position;
  s.contrast = c.processing.ContrastBar.position;
  s.saturation = c.processing.SatBar.position;
  s.distBar = c.quality.DistBar.position;
  s.qBar = c.quality.QBar.position;
  return s;
}

std::string GrayQualityCaption(const Program& program, int quality) {
  // The entry is the label's designed caption before "100%" and so ends in a colon already.
  std::string word = program.Txt(kTxtGrayQuality);
  while (!word.empty() && (word.back() == ':' || word.back() == ' ')) word.pop_back();
  // For the entry "Gray quality:", the trimming gives "Gray quality" and the caption becomes "Gray
  // quality: 87%". The "%" is appended after Format, so it is never read as a directive.
  return Format("%s: %d", word.c_str(), quality) + "%";
}

bool RunGrayAnalysis(Program& program) {
  // For any other method, or while the window is being created, nothing is touched: job.gray and
  // the pictures keep their previous values.
  if (program.controls.quality.MethodBox.itemIndex != kMethodBlackAndWhite || program.window.creating) return false;
  const GridQuantities& g = program.settings.grid;
  JobState& job = program.job;
  job.gray = AnalyseGray(job.workingSource, g.cols, g.rows, program.library, CurrentGraySettings(program),
                         program.random);

  BlackWhiteViews& views = program.window.blackWhite;
  views.histogram = DrawGrayHistograms(job.gray, views.histogramWidth, views.histogramHeight, views.background,
                                       program.controls.editing.RBTrueRatio.checked);
  views.grayScale = DrawGrayScale(views.histogramWidth);
  views.reconstruction = DrawGrayReconstruction(job.gray);
  program.controls.editing.GrayQLbl.caption = GrayQualityCaption(program, job.gray.quality);
  return true;
}

}  // namespace tessarik
