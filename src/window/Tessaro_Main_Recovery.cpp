// The window's side of the recovery guard: what it reads of the work and how restored work
// comes back into the window.

#include "document/RecoveryFile.h"
#include "pictures/PictureDocument.h"
#include "platform/Canvas.h"
#include "views/ImageLayerList.h"
#include "window/RecoveryGuard.h"
#include "window/Tessaro_Main.h"
#include "window/Tessaro_MainState.h"

#include <utility>

void TMain::StartRecovery() {
    TRecoveryWindow window;
    window.Parent = this;
    window.WorkUnsaved = [this] { return HasUnsavedWork(); };
    window.CurrentFile = [this] { return FFileName; };
    // The piece keeps its place in the picture; a lift takes the window's coordinates.
    window.FloatPiece = [this](TRecoveryPiece& piece) {
        TCanvas& source = piece.Bitmap->Canvas();
        const QPoint at = LayerList->ToScreen({piece.Left, piece.Top});
        const int left = at.x();
        const int top = at.y();
        if (piece.Points.empty())
            LiftRect(source, piece.Bitmap->BoundsRect(), left, top, false);
        else
            LiftPolygon(source, piece.Points, left, top, false);
    };
    window.AdoptWork = [this](const QString& fileName) { AdoptRecoveredWork(fileName); };
    FRecovery = std::make_unique<TRecoveryGuard>(std::move(window));
    FRecovery->Start();
}

void TMain::AdoptRecoveredWork(const QString& fileName) {
    if (!fileName.isEmpty())
        SetFileName(fileName, FileFormatOfName(fileName));
    FRecovered = true;
    UpdateEditMenu();
}
