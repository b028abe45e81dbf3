#pragma once
// TDocument: the picture being edited. It owns the layer stack, the selection (the floating
// piece lifted off a layer or brought in from outside, which belongs to no layer until it is
// dropped) and what it knows of the file it belongs to. Lifting, dropping, putting back,
// discarding and undoing with a piece in hand are its operations; views only show it, and
// its listeners hear what changed.
//
// Coordinates are picture pixels throughout: a piece is lifted at its place in the picture
// and stays there until it is moved.

#include "document/FileFormat.h"
#include "document/FloatingPiece.h"
#include "document/LayerStack.h"
#include "document/MagicWand.h"
#include "document/SelectionMask.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a document tells about its changes, each after the change. A piece that goes is told at
// once, even within an operation, as whatever shows it must let go of it.
class TDocumentListener {
public:
    virtual ~TDocumentListener() = default;
    // The composed picture changed within area and is to be shown.
    virtual void PictureChanged(const TRect& /*area*/) {}
    // What a list of the layers shows changed: their number, visibility, names, the current one.
    virtual void LayersChanged() {}
    // An edit closed, a step was undone or redone, or the history started anew.
    virtual void HistoryChanged() {}
    // A piece came, went, or moved or changed in place; or the selected pixels changed.
    virtual void SelectionChanged() {}
};

class TDocument {
public:
    TDocument();
    ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    TLayerStack& Stack() { return FStack; }
    const TLayerStack& Stack() const { return FStack; }

    // Listeners are told in the order they were added; one that goes away removes itself.
    void AddListener(TDocumentListener& listener);
    void RemoveListener(TDocumentListener& listener);

    // ---- The file ----------------------------------------------------------------------
    // The file the picture was last loaded from or saved to (UTF-8, absolute), empty for none,
    // and the format "저장하기" writes it back in.
    const std::string& FileName() const { return FFileName; }
    const TFileFormat& FileFormat() const { return FFormat; }
    // The picture now belongs to fileName: it is no longer restored work.
    void SetFile(const std::string& fileName, const TFileFormat& format);
    // The picture belongs to no file (a new picture).
    void ForgetFile();
    // Restored work counts as unsaved until it is saved or another file is loaded.
    bool Recovered() const { return FRecovered; }
    void SetRecovered(bool recovered) { FRecovered = recovered; }
    // Whether there is work that loading or closing would lose: the layers changed since the
    // last load or save, a piece floats, or the work was restored.
    bool HasUnsavedWork() const;

    // ---- The selection -----------------------------------------------------------------
    // The floating piece, or nullptr when none floats.
    TFloatingPiece* Selection() { return FSelection.get(); }
    const TFloatingPiece* Selection() const { return FSelection.get(); }

    // A new piece at place holding source's pixels in rect, or inside the closed outline
    // points; with cut they leave source. A piece floating before goes unpasted. The layer
    // source is the canvas of, if any, is noted, so the piece can go back there. The cut
    // shows as one repaint, after listeners heard of the piece; a piece that cannot get its
    // memory is not left floating half made, and the refusal is raised.
    void LiftRect(TTileCanvas& source, const TRect& rect, TPoint place, bool cut);
    void LiftRect(TCanvas& source, const TRect& rect, TPoint place, bool cut);
    void LiftPolygon(TTileCanvas& source, std::vector<TPoint> points, TPoint place, bool cut);
    void LiftPolygon(TCanvas& source, std::vector<TPoint> points, TPoint place, bool cut);
    // A new piece at place holding width x height premultiplied 32-bit pixels (blue, green,
    // red, alpha; rows stride bytes apart), turned opaque or transparent by
    // PieceFromPremultiplied. It floats as a pasted picture does: it cut nothing and belongs
    // to no layer. A piece floating before goes unpasted; a size beyond the limits is refused
    // and raised, nothing floating.
    void FloatPremultiplied(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                            TPoint place);
    // The whole current layer lifted as a rectangle of the whole picture, in one step of the
    // history when it cuts; a piece floating before goes unpasted. False when there is no
    // current layer or no picture.
    bool LiftLayer(bool cut);
    // The step that has just closed cut the floating piece out: undoing while it floats, or
    // dropping it, goes together with that step.
    void KeepHole();
    // Moves the piece to place in the picture.
    void MoveSelection(TPoint place);

    // Pastes the piece onto the current layer where it floats, as one step of the history (one
    // with its cut when that is the newest step), and lets it go. False, the piece left
    // floating, without a current layer; true when no piece floats.
    bool DropSelection();
    // Undoes the piece's lift: a cut that is the newest step is undone and forgotten, so
    // neither undo nor redo knows of it; a cut with later steps on it is pasted back where it
    // was lifted, onto the layer it came from, as a step of its own; a piece that cut nothing,
    // or whose layer is gone, is discarded.
    void PutSelectionBack();
    // Lets the piece go unpasted; a cut it came from stays as its step.
    void DiscardSelection();

    // Undo with a piece in hand undoes the piece first: it goes, and when its lift cut the
    // newest step, that is undone too. A cut too large for the history was never kept as a
    // step, so its pixels live only in the piece: they are put back. Without a piece, the
    // stack's undo. False when there was nothing to undo.
    bool Undo();
    bool Redo();

    // ---- The selected pixels -------------------------------------------------------------
    // Which pixels of the picture are selected, or nullptr when none are. Every change of it
    // below is a step of the history (a part of the edit open, if any), so undo brings a
    // lost selection back; a change that selects the same pixels as before is none.
    const TSelectionMask* Mask() const { return FMask.get(); }
    // Where the mask shows: moved with the piece lifted from it while that floats, (0, 0)
    // otherwise.
    TPoint MaskOffset() const;
    // shape (the picture's size) meets the selection by mode.
    void Select(TSelectionMask shape, TSelectMode mode);
    // The pixels the wand finds at seed on the current layer or, with visible, on the
    // visible layers composed; nothing without a current layer.
    TSelectionMask WandShape(TPoint seed, const TWandOptions& options, bool visible) const;
    void SelectNone();
    // Every pixel of the picture that was not selected, and only those.
    void InvertSelection();
    // Forgets the selection outside the history, as a load that starts the history anew.
    void ForgetMask();
    // The selected pixels of the current layer become clKeyColor, one step of the history.
    // False, nothing changed, without a selection or a current layer.
    bool ClearSelected();
    // The selected pixels of the current layer, the mask's bounds, clKeyColor elsewhere;
    // nullptr without a selection or a current layer.
    std::unique_ptr<TBitmap> SelectedPixels() const;
    // Lifts the selected pixels of the current layer into a new floating piece at their
    // place, as a lift of a rectangle does (the cut one step); the mask goes with the piece,
    // and its drop leaves the selection where the piece landed, in the drop's step. False,
    // nothing lifted, without a selection or a current layer.
    bool LiftMask(bool cut);

private:
    // Exchanges the mask with other and tells the listeners.
    void SwapMask(std::unique_ptr<TSelectionMask>& other);
    // Makes mask (null or empty for none) the selection as a step, when it differs.
    void ChangeMask(std::unique_ptr<TSelectionMask> mask);

    // The lift's common frame: a new piece at place, grab fills it from source.
    void Lift(const std::function<void(TFloatingPiece&)>& grab, const TTileCanvas* source,
              TPoint place);
    // Pastes the piece onto layer where it floats and lets it go.
    void DropOnto(TImageLayer& layer);
    // The piece goes, and the listeners hear of it at once: a view of it must not outlive it.
    void ReleaseSelection();
    void NotifySelection();
    void Notify(const std::function<void(TDocumentListener&)>& tell);

    TLayerStack FStack;
    std::unique_ptr<TFloatingPiece> FSelection;
    std::unique_ptr<TSelectionMask> FMask;
    // The floating piece was lifted from the mask, which follows it.
    bool FCarriesMask = false;
    std::vector<TDocumentListener*> FListeners;
    std::string FFileName;
    TFileFormat FFormat;
    bool FRecovered = false;
};
