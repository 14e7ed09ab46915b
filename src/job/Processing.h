// Pre- and post-processing: the brightness, contrast and saturation of the working source before
// the cells are measured, the blend of the result with the source after rendering, and the
// post-process view `PostImgView`, which previews stronger colorizing and blending on a reduced
// copy of the result and whose "Apply" runs the mosaic again with them.
//
// The post-process view's layers (window.post), bottom to top: base (the mosaic area of the result
// fitted into the view, opaque), colorize (the base with the hue and saturation of each cell's
// colour), blend (the working source after pre-processing); all of the fitted size, drawn at
// window.post.fitted. A view whose client size is not known yet counts as 400 × 300.
#pragma once

#include "forms/WindowState.h"

namespace tessarik {

struct Program;
struct Control;

constexpr int kDefaultPostViewWidth = 400;
constexpr int kDefaultPostViewHeight = 300;

// A picture of pictureW × pictureH fitted into a viewW × viewH view keeping its aspect q = width /
// height, centred: if viewW / viewH >= q the fitted size is Round(q × viewH) × viewH, else
// viewW × Round(viewW × pictureH / pictureW).
ViewRect FittedRect(int viewW, int viewH, int pictureW, int pictureH);

// BrightBar, ContrastBar, SatBar changed: their labels, and the crop view picture adjusted with
// the three positions for display (from its unadjusted copy, so changes never compound). The
// working source is not touched. Also call it after the crop view picture was made again.
void PreProcessChange(Program& program, Control* sender);

// The mouse was released on one of those bars: the source colour chart is drawn again.
void PreProcessMouseUp(Program& program, Control* sender);

// ResetPreBtn: the three bars to 0, the crop selection removed and the whole source taken as the
// working source; the preview and the chart follow.
void ResetPrep(Program& program, Control* sender);

// In a run, after the working source was trimmed to whole cells: the working source adjusted with
// the three bars (skipped when all are 0), the post-process view fitted and its blend layer made,
// DistBar lowered to Round((N − 1) / 2) for a library of N tiles, the crop of this run recorded.
void PreProcess(Program& program);

// After rendering, with BlendBox checked: the working source (blurred with radius 2 when BlurBox
// is checked) resized to the mosaic area and laid over it with alpha 255 − blend weight, row by
// row with the progress window; then, with SingleBox, ContrastBar2's contrast on the whole result.
// Running out of memory reports the allocation error and leaves the result as it is.
void BlendWithSource(Program& program);

// After each run: the post-process view fitted again, the base layer made from the mosaic area of
// the result view picture, and the colorize layer (CreateColzLayer). Also after the view was
// resized: the blend layer is then resized to the new fitted size.
void PostProcess(Program& program);
// After a stopped run: the post-processing preview shows nothing (there is no mosaic to adjust).
void ClearPostProcessView(Program& program);

// The colorize layer: every pixel of the base takes the hue and saturation of the colour of the
// cell it lies in (the low-resolution copy stretched over the fitted size, nearest pixel) and
// keeps its own lightness.
void CreateColzLayer(Program& program);

// ColzBar2, BlendBar2, ContrastBar2 changed (and after each run, sender nullptr): the labels, the
// layer opacities Round(12.75 × position), and, when ContrastBar2 itself moved, the base layer
// made again from the fitted result with its contrast.
void PostProcessChange(Program& program, Control* sender);

// ApplyPostBtn: the mosaic again with colorizing and blending on at ColzBar2 and BlendBar2, from
// the crop of the last run; ColBox and BlendBox return to their states afterwards and the result
// tab is shown.
void ApplyPostProcessing(Program& program, Control* sender);

// Button5: the three post-process bars to 0, with their effect on the view.
void ResetPost(Program& program, Control* sender);

// Binds the handlers above to their controls' Change and Click events. PreProcessMouseUp has no
// event of the table: the front end calls it when one of the three bars is released.
void RegisterProcessingHandlers(Program& program);

}  // namespace tessarik
