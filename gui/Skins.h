// The desktop program's skins: twelve looks offered under Tools > Skin.
//
// A skin is Qt's Fusion style with a palette and a small application style sheet. The style sheet
// only sets colours, borders, radii and paddings of group boxes, tabs, sliders, the menu bar and
// the status bar, so every widget keeps the size it has under plain Fusion and the layouts stay as
// designed. Push buttons (and the faces of combo boxes) get their rounded corners from a thin proxy
// over Fusion instead of the style sheet: a style-sheet border would make Qt size buttons from
// their text alone and drop Fusion's minimum button width. The same proxy keeps check boxes,
// radio buttons, edits and pop-up menus outlined on dark windows. Pop-up menus take their colours
// from the palette.
//
// Skins are numbered by their position in the Skin menu, 0..kSkinCount-1. The palette carries all
// text colours: the style sheet never sets a text colour on labels, so a colour the program gives a
// widget through its palette (a coloured caption, the status panel) still wins, also across skin
// changes. Everything runs on the GUI thread.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <array>

#include "persistence/SettingsStore.h"

namespace tessarik::gui {

// The skin count is the one the settings store checks stored skin numbers against.
using ::tessarik::kSkinCount;

// The skin names as the Skin menu lists them.
const std::array<const char*, kSkinCount>& SkinNames();

// Whether the skin has a dark window colour. A number outside 0..kSkinCount-1 answers for the
// fallback skin, as ApplySkin does.
bool SkinIsDark(int skin);

// The skin's palette and style sheet (for tests and previews); a number outside the range gives
// the fallback skin's.
QPalette SkinPalette(int skin);
QString SkinStyleSheet(int skin);

// The skin a number outside 0..kSkinCount-1 takes: "Optima", the sober light look.
inline constexpr int kFallbackSkin = 4;

// Applies skin `skin` to the whole application (style Fusion, palette, style sheet); a number
// outside 0..kSkinCount-1 takes kFallbackSkin. Returns the skin number applied. Safe to call again
// at run time: every open window follows (top-level windows take the new palette when the event
// loop next runs). Turns on Qt::AA_UseStyleSheetPropagationInWidgetStyles, which keeps palettes
// set on single widgets through style-sheet changes.
int ApplySkin(QApplication& application, int skin);

// The skin last applied by ApplySkin; kFallbackSkin before the first call.
int AppliedSkin();

// The colour of button faces in the applied skin (the views use it as their background).
QColor ButtonFaceColor();

// The status panel's text colour in the applied skin: in light skins green (0, 128, 0) while busy
// and black otherwise; in dark skins a light green and the skin's normal text colour.
QColor StatusTextColor(bool busy);

}  // namespace tessarik::gui
