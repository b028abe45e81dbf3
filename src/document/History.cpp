#include "document/History.h"

#include "platform/SystemMemory.h"

#include <algorithm>

std::size_t THistory::DefaultBudget() {
    constexpr std::uint64_t Cap = std::uint64_t(1) << 30;
    return std::size_t(std::min(PhysicalMemoryBytes() / 4, Cap));
}

void THistory::Push(std::unique_ptr<THistoryStep> step) {
    while (FSteps.size() > FApplied) {
        FBytes -= FSteps.back().Step->Bytes();
        FSteps.pop_back();
    }
    const std::uint64_t id = FNextId++;
    if (step->Bytes() > FBudget) {
        // Nothing older can be undone past this step either.
        Clear();
        FBaseId = id;
        return;
    }
    FBytes += step->Bytes();
    FSteps.push_back({std::move(step), id});
    FApplied = FSteps.size();
    Evict();
}

// The oldest applied steps go first; with none applied, the undone ones go from the newest,
// so that what is left still leads from the present state.
void THistory::Evict() {
    while (FBytes > FBudget && !FSteps.empty()) {
        if (FApplied == 0) {
            FBytes -= FSteps.back().Step->Bytes();
            FSteps.pop_back();
            continue;
        }
        FBytes -= FSteps.front().Step->Bytes();
        FBaseId = FSteps.front().Id;
        FSteps.pop_front();
        --FApplied;
    }
}

// A step counts as undone or redone only once it is: one that raises leaves the history
// where it was, so the next undo or redo tries the same step again.
bool THistory::Undo() {
    if (!CanUndo())
        return false;
    FSteps[FApplied - 1].Step->Undo();
    --FApplied;
    return true;
}

bool THistory::Redo() {
    if (!CanRedo())
        return false;
    FSteps[FApplied].Step->Redo();
    ++FApplied;
    return true;
}

void THistory::Clear() {
    FBaseId = StateId();
    FSteps.clear();
    FApplied = 0;
    FBytes = 0;
}

std::uint64_t THistory::StateId() const {
    return FApplied == 0 ? FBaseId : FSteps[FApplied - 1].Id;
}

void THistory::SetBudget(std::size_t budget) {
    FBudget = budget;
    Evict();
}
