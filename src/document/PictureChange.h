#pragma once
// The undo step of an operation on the whole picture (a new canvas size, a scale, a crop, a
// flip or a turn): the document's every layer, the picture's size and its size mode are
// replaced at once. The step holds the other set and swaps it with the document's on undo
// and on redo, through TPictureHost, which the document implements privately.

#include "document/History.h"
#include "document/ImageLayer.h"

#include <cstddef>
#include <memory>
#include <vector>

// Everything a whole-picture operation replaces.
struct TPictureState {
    // Bottom first, each of Width x Height.
    std::vector<std::unique_ptr<TImageLayer>> Layers;
    int Width = 0;
    int Height = 0;
    // Whether the picture keeps its size when the view changes size.
    bool Fixed = false;
};

class TPictureHost {
public:
    // Exchanges the document's layers, picture size and size mode with state's. Raises
    // EOutOfMemory (and changes nothing) when the work layer or the composite cannot take
    // the new size.
    virtual void SwapPicture(TPictureState& state) = 0;

protected:
    ~TPictureHost() = default;
};

class TPictureChange : public THistoryStep {
public:
    // other: what the host held before the change (after an undo, what it held after it).
    TPictureChange(TPictureHost& host, TPictureState other);
    void Undo() override { FHost.SwapPicture(FOther); }
    void Redo() override { FHost.SwapPicture(FOther); }
    std::size_t Bytes() const override;

private:
    TPictureHost& FHost;
    TPictureState FOther;
};
