// Drives the layer document with arbitrary bytes, in one of two ways the first byte chooses.
//
// With its top bit clear, the loader at a small canvas: the first two bytes choose the canvas
// size (0 to 15 each). A load either raises and leaves the stack as it was, or gives layers
// whose shown picture is a from-scratch composition and that save to bytes that load back to
// the same stack.
//
// With its top bit set, a run of commands on a small picture: strokes, the layer commands,
// the picture commands (every anchor of a canvas size, scale, crop, flips, turns), undo, redo
// and reloads, any of them under an injected out-of-memory fault. After each command the
// stack is checked: a refused command changed nothing and left the history where it was;
// one that became a step is undone back to exactly the state before it and redone to the
// state after it; and undo and redo are offered exactly when the history has a step for them.

#include "FuzzBudget.h"
#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "document/StackCompositor.h"
#include "platform/Errors.h"
#include "platform/OutOfMemoryFault.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    const std::size_t row = std::size_t(a.Width()) * std::size_t(a.BytesPerPixel());
    for (int y = 0; row > 0 && y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), row) != 0)
            return false;
    return true;
}

// The checkerboard, then the visible layers one at a time bottom to top, the visible work
// layer directly above the current one.
std::unique_ptr<TBitmap> ComposedFromScratch(const TLayerStack& stack) {
    const TRect all = stack.PictureRect();
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(all.Right, all.Bottom);
    TStackCompositor().PaintBackground(picture->Canvas(), all);
    for (int index = 0; index < stack.Count(); ++index) {
        const TImageLayer& layer = *stack.GetLayer(index);
        if (layer.Visible())
            layer.DrawTo(picture->Canvas(), all, all);
        if (index == stack.ItemIndex() && stack.WorkLayer().Visible())
            stack.WorkLayer().DrawTo(picture->Canvas(), all, all);
    }
    return picture;
}

std::vector<std::uint8_t> Saved(const TLayerStack& stack) {
    TMemoryStream stream;
    SaveToStream(stack, stream);
    return stream.Bytes();
}

// Everything of the stack that undo and redo must bring back.
struct TState {
    std::vector<std::vector<std::uint8_t>> Pixels;
    std::vector<std::uint8_t> Visible;
    std::vector<std::string> Names;
    int Width = 0;
    int Height = 0;
    bool Fixed = false;
    int ItemIndex = 0;
    friend bool operator==(const TState&, const TState&) = default;
};

TState StateOf(const TLayerStack& stack) {
    TState state;
    for (int i = 0; i < stack.Count(); ++i) {
        const TImageLayer& layer = *stack.GetLayer(i);
        const std::unique_ptr<TBitmap> copy = layer.ToBitmap();
        const TBitmap& bitmap = *copy;
        std::vector<std::uint8_t> pixels;
        const std::size_t row = std::size_t(bitmap.Width()) * 3;
        for (int y = 0; row > 0 && y < bitmap.Height(); ++y)
            pixels.insert(pixels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + row);
        state.Pixels.push_back(std::move(pixels));
        state.Visible.push_back(layer.VisibleByte());
        state.Names.push_back(layer.Name());
    }
    state.Width = stack.PictureWidth();
    state.Height = stack.PictureHeight();
    state.Fixed = stack.Frame().FixedSize();
    state.ItemIndex = stack.ItemIndex();
    return state;
}

// The input read a byte at a time; zeros once it runs out.
class TReader {
public:
    TReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    bool More() const { return FAt < FSize; }
    std::uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    // 1 to 24: picture sides stay small, and may grow or shrink.
    int Side() { return 1 + Byte() % 24; }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FAt = 0;
};

// The line of the check that failed is told, as the checks are inlined out of the stack.
void Check(bool condition, int line = __builtin_LINE()) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_document.cpp:%d: check failed\n", line);
    std::abort();
}

// Undo and redo are offered exactly when the history holds a step for them: no edit is left
// open by a command that raised.
void CheckOffered(TLayerStack& stack) {
    Check(stack.CanUndo() == stack.History().CanUndo());
    Check(stack.CanRedo() == stack.History().CanRedo());
}

// A stroke as the tools make one: the area kept, then filled.
void Stroke(TLayerStack& stack, TReader& in) {
    TImageLayer* layer = stack.GetLayer(stack.ItemIndex());
    if (!layer)
        return;
    const int left = in.Byte() % 24;
    const int top = in.Byte() % 24;
    const TRect rect{left, top, left + 1 + in.Byte() % 8, top + 1 + in.Byte() % 8};
    const std::uint8_t shade = in.Byte();
    const TLayerStack::TEditScope edit(stack);
    stack.SaveForUndo(*layer, rect);
    layer->GetCanvas().Brush.SetColor(shade == 0 ? clKeyColor : RGB(shade, 255 - shade, 7));
    layer->GetCanvas().FillRect(rect);
}

// Saves the stack and loads it back: the same layers, a history started anew.
void Reload(TLayerStack& stack) {
    const std::vector<std::uint8_t> saved = Saved(stack);
    TMemoryStream stream(saved);
    LoadFromStream(stack, stream);
}

// The size the view last gave the canvas.
struct TView {
    int Width = 0;
    int Height = 0;
};

// Command kind (0 to 20) of the input, which reads its arguments when it runs.
std::function<void(TLayerStack&)> Command(std::uint8_t kind, TReader& in, TView& view) {
    const auto index = [&in](const TLayerStack& s) { return int(in.Byte()) % (s.Count() + 1); };
    switch (kind) {
    case 0:
        return [&in](TLayerStack& s) { Stroke(s, in); };
    case 1:
        return [](TLayerStack& s) { s.AddLayer(); };
    case 2:
        return [index](TLayerStack& s) { s.InsertLayer(index(s)); };
    case 3:
        return [index](TLayerStack& s) { s.DeleteLayer(index(s)); };
    case 4:
        return [index](TLayerStack& s) {
            const int from = index(s);
            s.MoveLayer(from, index(s));
        };
    case 5:
        return [](TLayerStack& s) { s.DuplicateLayer(); };
    case 6:
        return [](TLayerStack& s) { s.MergeDown(); };
    case 7:
        return [](TLayerStack& s) { s.FlattenVisible(); };
    case 8:
        return [&in](TLayerStack& s) {
            const int width = in.Side();
            const int height = in.Side();
            s.Frame().SetCanvasSize(width, height, TAnchor(in.Byte() % 9));
        };
    case 9:
        return [&in](TLayerStack& s) {
            const int width = in.Side();
            s.Frame().ScalePicture(width, in.Side());
        };
    case 10:
        return [&in](TLayerStack& s) {
            const int left = in.Byte() % 32 - 4;
            const int top = in.Byte() % 32 - 4;
            s.Frame().CropPicture({left, top, left + in.Side(), top + in.Side()});
        };
    case 11:
        return [](TLayerStack& s) { s.Frame().FlipHorizontal(); };
    case 12:
        return [](TLayerStack& s) { s.Frame().FlipVertical(); };
    case 13:
        return [](TLayerStack& s) { s.Frame().RotateClockwise(); };
    case 14:
        return [](TLayerStack& s) { s.Frame().RotateCounterClockwise(); };
    case 15:
        return [](TLayerStack& s) { s.Frame().RotateHalf(); };
    case 16:
        return [index](TLayerStack& s) { s.SetItemIndex(index(s)); };
    case 17:
        // A visibility toggled as the layer list does it: inside an edit.
        return [index](TLayerStack& s) {
            TImageLayer* layer = s.GetLayer(index(s));
            if (!layer)
                return;
            const TLayerStack::TEditScope edit(s);
            layer->SetVisible(layer->Visible() ? 0 : 1);
        };
    case 18:
        return [index](TLayerStack& s) {
            const int at = index(s);
            s.RenameLayer(at, std::string(1, char('a' + at % 26)));
        };
    case 19:
        // The view resized, and the size mode switched now and then.
        return [&in, &view](TLayerStack& s) {
            const std::uint8_t how = in.Byte();
            if (how & 1)
                s.Frame().SetFixedSize(!s.Frame().FixedSize());
            view = {how >> 4, in.Byte() % 16};
            s.Frame().Resize(view.Width, view.Height);
        };
    default:
        return [](TLayerStack& s) { Reload(s); };
    }
}

// Undo or redo under a fault: either it went, or it raised and left everything as it was.
void StepUnderFault(TLayerStack& stack, bool undo, std::optional<int> fault) {
    const TState before = StateOf(stack);
    const std::uint64_t position = stack.History().StateId();
    const bool could = undo ? stack.CanUndo() : stack.CanRedo();
    try {
        std::optional<TOutOfMemoryFault> failing;
        if (fault)
            failing.emplace(*fault);
        Check((undo ? stack.Undo() : stack.Redo()) == could);
    } catch (const EOutOfMemory&) {
        Check(fault.has_value());
        Check(StateOf(stack) == before);
        Check(stack.History().StateId() == position);
    }
    CheckOffered(stack);
}

void RunCommands(TReader& in) {
    TLayerStack stack;
    TView view;
    view.Width = in.Byte() % 16;
    view.Height = in.Byte() % 16;
    stack.Frame().Resize(view.Width, view.Height);
    if (in.Byte() & 1)
        stack.Frame().NewPicture(in.Side(), in.Side());
    while (in.More()) {
        const std::uint8_t op = in.Byte();
        // The top bit runs the command with the count-th new pixel buffer failing.
        std::optional<int> fault;
        if (op & 0x80)
            fault = 1 + (op >> 5 & 3);
        const std::uint8_t kind = op & 31;
        if (kind >= 21) {
            StepUnderFault(stack, (kind & 1) != 0, fault);
            continue;
        }
        const std::function<void(TLayerStack&)> command = Command(kind, in, view);
        // A picture that follows the view and could not grow to it under a fault grows now,
        // as at the window's next resize, and as an undo that lets it follow the view again
        // makes it grow.
        stack.Frame().Resize(view.Width, view.Height);
        const TState before = StateOf(stack);
        const std::uint64_t position = stack.History().StateId();
        const bool couldUndo = stack.CanUndo();
        const bool couldRedo = stack.CanRedo();
        try {
            std::optional<TOutOfMemoryFault> failing;
            if (fault)
                failing.emplace(*fault);
            command(stack);
        } catch (const EOutOfMemory&) {
            // A refusal changes nothing, the history included. The size mode is no step of
            // the history: switched, it stays switched when the repaint after it is refused.
            Check(fault.has_value());
            Check(StateOf(stack) == before || kind == 19);
            Check(stack.History().StateId() == position);
            Check(stack.CanUndo() == couldUndo && stack.CanRedo() == couldRedo);
            continue;
        }
        CheckOffered(stack);
        if (stack.History().StateId() == position || !stack.CanUndo())
            continue;
        // A new step: undone, it gives the state before; redone, the state after.
        const TState after = StateOf(stack);
        Check(stack.Undo());
        Check(StateOf(stack) == before);
        Check(stack.CanRedo());
        CheckOffered(stack);
        Check(stack.Redo());
        Check(StateOf(stack) == after);
        Check(stack.CanUndo());
        CheckOffered(stack);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 1 && (data[0] & 0x80)) {
        TReader in(data + 1, size - 1);
        RunCommands(in);
        return 0;
    }
    if (size < 2)
        return 0;
    TLayerStack stack;
    stack.Frame().Resize(data[0] & 15, data[1] & 15);
    const std::vector<std::uint8_t> before = Saved(stack);
    TMemoryStream stream(std::vector<std::uint8_t>(data + 2, data + size));
    try {
        LoadFromStream(stack, stream);
    } catch (const EPlatformError&) {
        if (Saved(stack) != before)
            std::abort();
        return 0;
    }

    // The composite covers the whole picture, which may be larger than the canvas.
    const TRect picture = stack.PictureRect();
    TBitmap shown;
    shown.SetPixelFormat(pf32bit);
    shown.SetSize(picture.Right, picture.Bottom);
    shown.Canvas().CopyRect(picture, stack.Composite().Canvas(), picture);
    // The picture the load showed is what a from-scratch composition gives.
    if (!SamePixels(shown, *ComposedFromScratch(stack)))
        std::abort();

    const std::vector<std::uint8_t> saved = Saved(stack);
    TLayerStack again;
    again.Frame().Resize(stack.Frame().Width(), stack.Frame().Height());
    TMemoryStream reread(saved);
    LoadFromStream(again, reread);
    if (again.Count() != stack.Count() || Saved(again) != saved)
        std::abort();
    return 0;
}
