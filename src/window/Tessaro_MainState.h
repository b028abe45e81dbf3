#pragma once
// The main unit's working state. It lives at unit level rather than in TMain, as there
// is only ever one window; the window's source files and the tests reach it here.

#include "platform/Types.h"

#include <QString>
#include <cstdint>
#include <vector>

class TImageLayerList;
class TImagePart;

extern QString AppDir;                  // the program's folder, ending in a separator
extern QString RscDir;                  // AppDir + "Rsc/": the file dialogs' first folder
extern TImageLayerList* LayerList;      // the one layer stack control
extern TImagePart* FloatPart;           // the floating piece, or nullptr
extern std::uint8_t ToolType;           // the current tool number
extern bool Drawing;                    // a left-button gesture on the canvas is under way
extern TPoint StartPoint;               // start of the gesture, or the last pen point
extern std::vector<TPoint> LassoPoints; // outline of the free-form selection being drawn
extern TColor CurrentColor;             // the drawing colour, never clKeyColor
extern TRect FigureBox;                 // where the rubber-band figure lies on the work layer
extern std::uint64_t FloatPartHole;     // history state right after a cut lift made the piece

// Puts every global back to its value at program start.
void ResetMainUnitState();

// Frees the floating piece and sets FloatPart to nullptr in one step. A piece released from
// inside its own mouse release (its drop) is hidden and detached at once and deleted once
// control is back in the event loop, as Qt's dispatch may still read it after the handler.
enum class TRelease { Now, FromItsOwnEvent };
void ReleaseFloatPart(TRelease when = TRelease::Now);
