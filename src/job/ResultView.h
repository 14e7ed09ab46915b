#pragma once


namespace tessarik {

struct Program;
struct Control;

// Makes the result fit the result view: fit scale, view scale, zoom bar and its label.
void SetZoomBar(Program& program);

// Shows the result at its own size (zoom 100%).
void ShowResultAtActualSize(Program& program);

// The zoom at which the whole source fits the crop view.
void StoreIdealCropZoom(Program& program);

}  // namespace tessarik
