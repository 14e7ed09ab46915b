// The mask set: several masks or overlays that the renderer uses in turn, and the multi-mask
// window in which the user picks them.
//
// State lives in Program::window.multiMask (MultiMaskState): `left` holds the files offered (the
// Masks folder's ".jpg" files for " Alpha", its ".bmp" and ".png" files for " 32 Bit"), `right`
// the set being edited, `maskSet` the set the renderer uses. All are full paths; indexes into them
// are 0-based. The set's kind is the window's choice (Multi32Box: overlays), not the file names'.
//
// The window model keeps these rules:
//  - the right list is never emptied by the user: removing its only file does nothing;
//  - OK makes the right list the set, Cancel rebuilds the right list from the set;
//  - MultiChk is enabled only while the set holds two files or more, else it is also unchecked.
#pragma once

#include <string>
#include <vector>

#include "imaging/Functions32.h"

namespace tessarik {

struct Program;
struct Control;

// Makes set entry `index` (0-based) the current mask, as MaskChange does for a list entry: the
// preview, the mask and overlay pictures at the cell size, the overlay flag from Multi32Box and
// the blank-tile flag; then the shadow picture (ShadBox) and, with ResMaskBox or RotMaskBox, the
// variant caches of the mask (MaskBox), overlay (OverBox) and shadow (ShadBox). An index outside
// the set, or a file that has gone, leaves everything as it was.
void MultiMaskChange(Program& program, int index);

// The renderer's step before a new tile with MultiChk checked: the set's next entry becomes the
// current mask, the first again after the last. Nothing happens with an empty set.
void AdvanceMultiMask(Program& program);

// " Alpha" or " 32 Bit" chosen: the left list becomes the Masks folder's files of that kind (in
// byte order of their names), the right list and the set its first file (nothing when none).
void MultiTypeSelect(Program& program, Control* sender);

// A double click on the left list, or a drop of a left file on the right list: appends left file
// `leftIndex` to the right list. False (nothing changed) for an index outside the left list.
bool AddToSet(Program& program, int leftIndex);

// A drop of a right file on the left list: removes right file `rightIndex`, unless it is the only
// one. False when nothing changed.
bool RemoveFromSet(Program& program, int rightIndex);

// MultiChk enabled when the set holds at least two files; otherwise disabled and unchecked.
void EnableMultiChk(Program& program);

// The files of the Masks folder the left list offers for a kind, as full paths.
std::vector<std::string> MultiMaskFiles(const Program& program, bool overlays);

// The resized and rotated variants the mask options ask for (ResMaskBox, RotMaskBox, AngBar1..3,
// HighQBox).
VariantSettings CurrentVariantSettings(const Program& program);

}  // namespace tessarik
