#pragma once
// The undo step of a change of the selection mask: it holds the mask from the other side of
// the change, and undo and redo both exchange it with the one the owner holds.

#include "document/History.h"
#include "document/SelectionMask.h"

#include <functional>
#include <memory>
#include <utility>

class TSelectionChange : public THistoryStep {
public:
    // swap exchanges the owner's mask with the one it is given (null for no selection).
    using TSwap = std::function<void(std::unique_ptr<TSelectionMask>&)>;
    // After the change: other is the mask from before it.
    TSelectionChange(TSwap swap, std::unique_ptr<TSelectionMask> other)
        : FSwap(std::move(swap)), FOther(std::move(other)) {}

    void Undo() override { FSwap(FOther); }
    void Redo() override { FSwap(FOther); }
    std::size_t Bytes() const override { return sizeof(*this) + (FOther ? FOther->Bytes() : 0); }

private:
    TSwap FSwap;
    std::unique_ptr<TSelectionMask> FOther;
};
