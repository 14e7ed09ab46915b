// The build pipeline: what the Start command does, from the busy check to the finished result in
// the result view, with the progress window, the status text and the one failure a run handles
// itself (a result picture that cannot be allocated).
#pragma once

namespace tessarik {

struct Program;
struct Control;

// The Start command (StartBtn); the only entry point other units use.
void CreateMosaic(Program& program, Control* sender);

// The pattern the Start command runs with the pattern tab's choice: the rectangular grid, its
// adaptive form, circles, spirals or hexagons.
enum class StartPattern { Grid, Adaptive, Circle, Spiral, Hexagons };
StartPattern ChosenPattern(const Program& program);
// Its name as the command line spells it: "rect", "adaptive", "circle", "spiral", "hexagon".
const char* PatternName(StartPattern pattern);

// What a finished run of a pattern leaves behind, so that a command that needs it is refused
// before the run rather than after it:
// - ranked candidates for every drawn cell (tile substitution, the ranks and distances of the
//   match table): the grid and the adaptive pattern; circles, spirals and hexagons choose each
//   cell's tile as they draw it and rank nothing;
// - cells in the grid's columns and rows (macro parts, the mosaic and stone data reports, whose
//   summary, layout plan and scales are those of the grid): the rectangular grid only.
bool PatternRanksCandidates(StartPattern pattern);
bool PatternHasGridCells(StartPattern pattern);

// The Start command's preparation alone (job.prepareOnly): afterwards the settings' grid holds the
// figures of the run a Start would make now (cell size, grid, mosaic and result size), and nothing
// was matched or drawn. The memory question and the black-and-white analysis are left out.
void PrepareMosaic(Program& program);

// The rectangular-grid pipeline; called by CreateMosaic and by post-processing's "Apply".
void BuildMosaic(Program& program);

// The end of a prepare-only Start: progress window closed, timer and status back, not busy.
void EndPreparedRun(Program& program);

// After a run: the working source is the source's crop again and srcW, srcH follow it (skipped
// with adaptive patterns on).
void RestoreOriginalValues(Program& program);

// The cell-position marker of tile substitution: (cellW + 3) × (cellH + 3), transparent, with a
// lime frame of width 3 from (2, 2) to (cellW - 2, cellH - 2).
void CreateEditPosImage(Program& program);

// The source alpha picture: the working source's alpha channel as an opaque grey picture.
void MakeSourceAlphaPicture(Program& program);

// Records the failed result size as the store's memory limit and shows the allocation message.
void AllocationError(Program& program);

// The run's steps over the program, in the order BuildMosaic takes them; each reads the options it
// needs and hands values to the engine.
void GenerateGrid(Program& program);
void ComputeCellColours(Program& program);
// The single cell's picture, and with SingleBox and AutoBox the options a single cell sets.
void CreateSingleCell(Program& program);
// Tiles cut from the working source replace the library's arrays for this run (MosaCkBox).
void CreateMosatiles(Program& program);
void MatchCropWithCellSize(Program& program);
// Label17 and a run log line with the library coverage of the last run.
void ShowLibraryCoverage(Program& program);

}  // namespace tessarik
