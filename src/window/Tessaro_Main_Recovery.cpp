// The window's side of the recovery guard: what it reads of the work and how restored work
// comes back into the window.

#include "document/RecoveryFile.h"
#include "pictures/PictureDocument.h"
#include "platform/Canvas.h"
#include "window/RecoveryGuard.h"
#include "window/Tessaro_Main.h"

#include <utility>

void TMain::StartRecovery() {
    TRecoveryWindow window;
    window.Parent = this;
    window.WorkUnsaved = [this] { return HasUnsavedWork(); };
    window.Document = &Document;
    window.CurrentFile = [this] { return FileName(); };
    // The piece keeps its place in the picture.
    window.FloatPiece = [this](TRecoveryPiece& piece) {
        TCanvas& source = piece.Bitmap->Canvas();
        if (piece.Points.empty())
            Document.LiftRect(source, piece.Bitmap->BoundsRect(), {piece.Left, piece.Top}, false);
        else
            Document.LiftPolygon(source, piece.Points, {piece.Left, piece.Top}, false);
    };
    window.AdoptWork = [this](const QString& fileName) { AdoptRecoveredWork(fileName); };
    FRecovery = std::make_unique<TRecoveryGuard>(std::move(window));
    FRecovery->Start();
}

void TMain::AdoptRecoveredWork(const QString& fileName) {
    if (!fileName.isEmpty())
        SetFileName(fileName, FileFormatOfName(fileName));
    Document.SetRecovered(true);
    UpdateEditMenu();
}
