/*
 * Defines the main unit's globals and two operations on them: a reset that drops the pointers
 * without deleting what they point to, and a release that disposes of the floating piece.
 */
#include "window/Tessaro_MainState.h"

#include "tools/ToolEngine.h"
#include "views/ImagePart.h"

#include <utility>

QString AppDir;
QString RscDir;
TImageLayerList* LayerList = nullptr;
TImagePart* FloatPart = nullptr;
std::uint8_t ToolType = 0;
TToolEngine ToolEngine;
const bool& Drawing = ToolEngine.Drawing();
TColor CurrentColor = clBlack;

void ResetMainUnitState() {
    AppDir.clear();
    RscDir.clear();
    LayerList = nullptr;
    FloatPart = nullptr;
    ToolType = 0;
    ToolEngine.Reset();
    CurrentColor = clBlack;
}

void ReleaseFloatPart(TRelease when) {
    // FloatPart is cleared before the deletion, so code run by the destructor finds no piece.
    TImagePart* piece = std::exchange(FloatPart, nullptr);
    if (piece == nullptr)
        return;
    if (when == TRelease::Now) {
        delete piece;
        return;
    }
    piece->OnDrop = nullptr;
    piece->hide();
    piece->deleteLater();
}
