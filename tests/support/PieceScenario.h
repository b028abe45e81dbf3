#pragma once
// A floating piece's life on a small layer stack, driven by a string of bytes and checked
// after every operation against a model that shares nothing with the code under test: plain
// colour arrays, its own even-odd inside test and its own list of history states. The fuzz
// target feeds it arbitrary bytes, the document tests seeded random ones.
//
// The bytes: canvas width and height (1 to 12 each) and the number of layers (1 to 3), then
// operations, each a byte choosing it followed by its arguments: lift a rectangle or a
// polygon (with or without cut) off a layer, move the piece, drop it onto a layer, discard it,
// undo and redo, undo while it floats (the piece goes, and with it its cut when that is the
// newest step), and an unrelated edit that fills a rectangle. Missing bytes read as 0.
//
// Header-only and free of GoogleTest, so the fuzz build can use it too.

#include "document/FloatingPiece.h"
#include "document/History.h"
#include "document/ImageLayer.h"
#include "document/LayerStack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace piece_scenario {

using TPixels = std::vector<TColor>; // one layer, row by row from the top
using TLayers = std::vector<TPixels>;

// Whether the centre of pixel (x, y) lies inside the closed polygon through points by the
// even-odd rule: the crossings of a ray from the centre to the right are counted, in doubled
// coordinates so that everything stays an integer. A centre exactly on an edge counts as
// right of that edge. No vertex lies on the ray, as vertices are whole and centres half.
inline bool Inside(const std::vector<TPoint>& points, int x, int y) {
    const std::int64_t cx = 2 * std::int64_t(x) + 1;
    const std::int64_t cy = 2 * std::int64_t(y) + 1;
    bool inside = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint a = points[i];
        const TPoint b = points[(i + 1) % points.size()];
        const std::int64_t ax = 2 * std::int64_t(a.X), ay = 2 * std::int64_t(a.Y);
        const std::int64_t bx = 2 * std::int64_t(b.X), by = 2 * std::int64_t(b.Y);
        if ((ay > cy) == (by > cy))
            continue;
        // The edge crosses the ray's line at ax + (cy - ay) (bx - ax) / (by - ay); it counts
        // when that lies right of the centre.
        const std::int64_t lhs = (cx - ax) * (by - ay);
        const std::int64_t rhs = (cy - ay) * (bx - ax);
        if (by > ay ? lhs < rhs : lhs > rhs)
            inside = !inside;
    }
    return inside;
}

struct TModelPiece {
    int Width = 0;
    int Height = 0;
    TPixels Pixels;
    TPoint Position;
    std::uint64_t Hole = 0; // the model's state id right after the cut, or 0
};

// The layers and their history as lists of whole states: state Cursor is the present one.
class TModel {
public:
    explicit TModel(TLayers layers) {
        States.push_back(std::move(layers));
        Ids.push_back(0);
    }

    TLayers& Now() { return Layers; }
    const TLayers& Present() const { return States[Cursor]; }
    // Makes the working layers a step when they differ from the present state.
    bool Close() {
        if (Layers == States[Cursor])
            return false;
        States.resize(Cursor + 1);
        Ids.resize(Cursor + 1);
        States.push_back(Layers);
        Ids.push_back(NextId++);
        ++Cursor;
        return true;
    }
    std::uint64_t Id() const { return Ids[Cursor]; }
    bool CanUndo() const { return Cursor > 0; }
    bool CanRedo() const { return Cursor + 1 < States.size(); }
    void Undo() {
        if (CanUndo())
            Layers = States[--Cursor];
    }
    void Redo() {
        if (CanRedo())
            Layers = States[++Cursor];
    }
    // The newest step and the one before become one, keeping the newest state's id.
    void JoinNewest() {
        States.erase(States.begin() + std::ptrdiff_t(Cursor - 1));
        Ids.erase(Ids.begin() + std::ptrdiff_t(Cursor - 1));
        --Cursor;
    }
    // Begins the changes of the next edit from the present state.
    void Begin() { Layers = States[Cursor]; }

private:
    TLayers Layers;
    std::vector<TLayers> States;
    std::vector<std::uint64_t> Ids;
    std::size_t Cursor = 0;
    std::uint64_t NextId = 1;
};

class TReader {
public:
    explicit TReader(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
    bool AtEnd() const { return FAt >= FBytes.size(); }
    int Next() { return AtEnd() ? 0 : FBytes[FAt++]; }
    // A number in 0..count-1.
    int Below(int count) { return Next() % count; }

private:
    std::span<const std::uint8_t> FBytes;
    std::size_t FAt = 0;
};

// The layers' starting pixels: each its own colours, with see-through pixels among them.
inline TColor Start(int layer, int x, int y) {
    if ((3 * x + y + layer) % 5 == 0)
        return clKeyColor;
    return RGB(std::uint8_t(10 + x), std::uint8_t(100 + y), std::uint8_t(7 + 50 * layer));
}

class TScenario {
public:
    explicit TScenario(std::span<const std::uint8_t> bytes)
        : In(bytes), W(1 + In.Below(12)), H(1 + In.Below(12)), N(1 + In.Below(3)),
          Model(StartLayers()) {
        Stack.Frame().Resize(W, H);
        while (Stack.Count() < N)
            Stack.AddLayer();
        for (int i = 0; i < N; ++i)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    Stack.GetLayer(i)->PutPixel(x, y, Start(i, x, y));
        Stack.Repaint();
        Stack.History().Clear();
        Model.Begin();
    }

    // Runs every operation; the first difference from the model, or an empty string.
    std::string Run() {
        std::string fault = Check("the start");
        for (int step = 1; fault.empty() && !In.AtEnd(); ++step)
            fault = Check(Operate() + " (operation " + std::to_string(step) + ")");
        return fault;
    }

private:
    TLayers StartLayers() const {
        TLayers layers(std::size_t(N), TPixels(std::size_t(W * H)));
        for (int i = 0; i < N; ++i)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    layers[std::size_t(i)][std::size_t(y * W + x)] = Start(i, x, y);
        return layers;
    }

    TColor& At(int layer, int x, int y) {
        return Model.Now()[std::size_t(layer)][std::size_t(y * W + x)];
    }

    // The piece is lifted as the window lifts it: the cut is the lift's own step, and the
    // piece keeps that step's state when there is one.
    void LiftStep(int layer, bool cut, const TRect& box, bool rect,
                  const std::vector<TPoint>& points) {
        if (!Piece)
            Piece = std::make_unique<TFloatingPiece>();
        TImageLayer& source = *Stack.GetLayer(layer);
        Stack.BeginEdit();
        if (cut)
            Stack.SaveForUndo(source, box);
        if (rect)
            Piece->GrabRect(source.GetCanvas(), box, cut);
        else
            Piece->GrabPolygon(source.GetCanvas(), points, cut);
        Piece->MoveTo({box.Left, box.Top});
        if (Stack.EndEdit())
            Piece->SetHole(Stack.History().StateId());
    }

    void LiftModel(int layer, bool cut, const TRect& box, bool rect,
                   const std::vector<TPoint>& points) {
        Expected = TModelPiece{};
        Expected->Width = box.Right - box.Left;
        Expected->Height = box.Bottom - box.Top;
        Expected->Position = {box.Left, box.Top};
        Expected->Pixels.assign(std::size_t(Expected->Width * Expected->Height), clKeyColor);
        std::vector<TPoint> moved = points;
        for (TPoint& p : moved)
            p = {p.X - box.Left, p.Y - box.Top};
        Model.Begin();
        for (int y = 0; y < Expected->Height; ++y)
            for (int x = 0; x < Expected->Width; ++x) {
                const int sx = box.Left + x, sy = box.Top + y;
                const bool onSource = sx >= 0 && sx < W && sy >= 0 && sy < H;
                const bool taken = rect || Inside(moved, x, y);
                if (!taken)
                    continue;
                if (onSource)
                    Expected->Pixels[std::size_t(y * Expected->Width + x)] = At(layer, sx, sy);
                if (onSource && cut)
                    At(layer, sx, sy) = clKeyColor;
            }
        if (Model.Close())
            Expected->Hole = Model.Id();
    }

    std::string Operate() {
        switch (In.Below(9)) {
        case 0: {
            const int layer = In.Below(N);
            const bool cut = In.Below(2) != 0;
            const int x1 = In.Below(W + 1), y1 = In.Below(H + 1);
            const int x2 = In.Below(W + 1), y2 = In.Below(H + 1);
            const TRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
            LiftStep(layer, cut, box, true, {});
            LiftModel(layer, cut, box, true, {});
            return "rectangle lift";
        }
        case 1: {
            const int layer = In.Below(N);
            const bool cut = In.Below(2) != 0;
            std::vector<TPoint> points(std::size_t(1 + In.Below(6)));
            for (TPoint& p : points)
                p = {In.Below(W + 5) - 2, In.Below(H + 5) - 2};
            points.push_back(points.front());
            TRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
            for (const TPoint& p : points)
                box = {std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X),
                       std::max(box.Bottom, p.Y)};
            box.Right += 1;
            box.Bottom += 1;
            LiftStep(layer, cut, box, false, points);
            LiftModel(layer, cut, box, false, points);
            return "polygon lift";
        }
        case 2: {
            const TPoint to{In.Below(W + 12) - 6, In.Below(H + 12) - 6};
            if (Piece) {
                Piece->MoveTo(to);
                Expected->Position = to;
            }
            return "move";
        }
        case 3: {
            const int layer = In.Below(N);
            if (Piece)
                Drop(layer);
            return "drop";
        }
        case 4:
            Piece.reset();
            Expected.reset();
            return "discard";
        case 5:
            Stack.Undo();
            Model.Undo();
            return "undo";
        case 6:
            Stack.Redo();
            Model.Redo();
            return "redo";
        case 7:
            if (Piece) {
                const bool hole = Piece->HoleIsNewest(Stack.History());
                const bool expectedHole = Expected->Hole != 0 && Expected->Hole == Model.Id();
                if (hole != expectedHole)
                    return "undo while floating: the cut was taken as newest wrongly";
                Piece.reset();
                Expected.reset();
                if (hole) {
                    Stack.Undo();
                    Model.Undo();
                }
            }
            return "undo while floating";
        default:
            Fill();
            return "fill";
        }
    }

    void Drop(int layer) {
        Piece->Drop(Stack, *Stack.GetLayer(layer), Stack.Frame().ClientRect(),
                    [this] { Piece.reset(); });
        const bool moved = Expected->Hole != 0 && Expected->Hole == Model.Id();
        Model.Begin();
        for (int y = 0; y < Expected->Height; ++y)
            for (int x = 0; x < Expected->Width; ++x) {
                const TColor colour = Expected->Pixels[std::size_t(y * Expected->Width + x)];
                const int dx = Expected->Position.X + x, dy = Expected->Position.Y + y;
                if (colour != clKeyColor && dx >= 0 && dx < W && dy >= 0 && dy < H)
                    At(layer, dx, dy) = colour;
            }
        if (Model.Close() && moved)
            Model.JoinNewest();
        Expected.reset();
    }

    void Fill() {
        const int layer = In.Below(N);
        const int x1 = In.Below(W + 1), y1 = In.Below(H + 1);
        const int x2 = In.Below(W + 1), y2 = In.Below(H + 1);
        const int shade = In.Next();
        const TColor colour = shade % 4 == 0 ? clKeyColor : RGB(std::uint8_t(shade), 0, 200);
        const TRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        TTileCanvas& canvas = Stack.GetLayer(layer)->GetCanvas();
        Stack.BeginEdit();
        Stack.SaveForUndo(*Stack.GetLayer(layer), box);
        canvas.Brush.SetColor(colour);
        canvas.Brush.SetStyle(bsSolid);
        canvas.FillRect(box);
        Stack.EndEdit();
        Model.Begin();
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                At(layer, x, y) = colour;
        Model.Close();
    }

    std::string Check(const std::string& after) {
        const TLayers& expected = Model.Present();
        for (int i = 0; i < N; ++i)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (Stack.GetLayer(i)->Pixel(x, y) !=
                        expected[std::size_t(i)][std::size_t(y * W + x)])
                        return "layer " + std::to_string(i) + " differs at " + std::to_string(x) +
                               ", " + std::to_string(y) + " after " + after;
        if (Stack.CanUndo() != Model.CanUndo() || Stack.CanRedo() != Model.CanRedo())
            return "the history's steps differ after " + after;
        if (bool(Piece) != Expected.has_value())
            return "a piece floats in only one of them after " + after;
        if (!Piece)
            return {};
        if (Piece->Width() != Expected->Width || Piece->Height() != Expected->Height ||
            Piece->Position().X != Expected->Position.X ||
            Piece->Position().Y != Expected->Position.Y)
            return "the piece's place or size differs after " + after;
        for (int y = 0; y < Expected->Height; ++y)
            for (int x = 0; x < Expected->Width; ++x)
                if (Piece->Bitmap().GetPixel(x, y) !=
                    Expected->Pixels[std::size_t(y * Expected->Width + x)])
                    return "the piece differs at " + std::to_string(x) + ", " + std::to_string(y) +
                           " after " + after;
        return {};
    }

    TReader In;
    const int W;
    const int H;
    const int N;
    TLayerStack Stack;
    TModel Model;
    std::unique_ptr<TFloatingPiece> Piece;
    std::optional<TModelPiece> Expected;
};

} // namespace piece_scenario

// The first difference between the code and the model for these bytes, or an empty string.
inline std::string RunPieceScenario(std::span<const std::uint8_t> bytes) {
    return piece_scenario::TScenario(bytes).Run();
}
