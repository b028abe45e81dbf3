#include "document/History.h"

#include "platform/SystemMemory.h"

#include <algorithm>
#include <utility>

namespace {

// Two steps as one: the first is undone last and redone first.
class TJoinedStep : public THistoryStep {
public:
    TJoinedStep(std::unique_ptr<THistoryStep> first, std::unique_ptr<THistoryStep> second)
        : FFirst(std::move(first)), FSecond(std::move(second)) {}
    void Undo() override {
        FSecond->Undo();
        FFirst->Undo();
    }
    void Redo() override {
        FFirst->Redo();
        FSecond->Redo();
    }
    std::size_t Bytes() const override { return FFirst->Bytes() + FSecond->Bytes(); }

private:
    std::unique_ptr<THistoryStep> FFirst;
    std::unique_ptr<THistoryStep> FSecond;
};

} // namespace

std::size_t THistory::DefaultBudget() {
    constexpr std::uint64_t Cap = std::uint64_t(1) << 30;
    return std::size_t(std::min(PhysicalMemoryBytes() / 4, Cap));
}

void THistory::Push(std::unique_ptr<THistoryStep> step) {
    DropUndone();
    const std::uint64_t id = FNextId++;
    if (step->Bytes() > FBudget) {
        // Nothing older can be undone past this step either.
        Clear();
        FBaseId = id;
        return;
    }
    const std::size_t bytes = step->Bytes();
    FSteps.push_back({std::move(step), id});
    FBytes += bytes;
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
// where it was, so the next undo or redo tries the same step again. What the step holds
// may change with the way it went (a layer taken out is held, one put back is not).
bool THistory::Undo() {
    if (!CanUndo())
        return false;
    Apply(FApplied - 1, true);
    --FApplied;
    Evict();
    return true;
}

bool THistory::Redo() {
    if (!CanRedo())
        return false;
    Apply(FApplied, false);
    ++FApplied;
    Evict();
    return true;
}

// A step that raised is as it was, but what it holds may have changed all the same (a layer
// put back grew to the picture's size before it was taken out again), so it is counted
// anew either way.
void THistory::Apply(std::size_t index, bool undo) {
    THistoryStep& step = *FSteps[index].Step;
    const std::size_t before = step.Bytes();
    try {
        if (undo)
            step.Undo();
        else
            step.Redo();
    } catch (...) {
        FBytes = FBytes - before + step.Bytes();
        throw;
    }
    FBytes = FBytes - before + step.Bytes();
}

void THistory::DropUndone() {
    while (FSteps.size() > FApplied) {
        FBytes -= FSteps.back().Step->Bytes();
        FSteps.pop_back();
    }
}

void THistory::Clear() {
    FBaseId = StateId();
    FSteps.clear();
    FApplied = 0;
    FBytes = 0;
}

bool THistory::JoinNewest(std::uint64_t earlier) {
    const std::size_t n = FSteps.size();
    if (n < 2 || FApplied != n || FSteps[n - 2].Id != earlier)
        return false;
    TEntry second = std::move(FSteps[n - 1]);
    FSteps.pop_back();
    TEntry& first = FSteps.back();
    first.Step = std::make_unique<TJoinedStep>(std::move(first.Step), std::move(second.Step));
    first.Id = second.Id;
    FApplied = FSteps.size();
    return true;
}

std::uint64_t THistory::StateId() const {
    return FApplied == 0 ? FBaseId : FSteps[FApplied - 1].Id;
}

void THistory::SetBudget(std::size_t budget) {
    FBudget = budget;
    Evict();
}
