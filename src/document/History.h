#pragma once
// THistory: the undo and redo steps of a document, oldest first, within a memory budget.
// A step knows how to undo and redo itself on its document and what memory it holds; the
// history only orders, counts and drops steps. A step that raises must leave its document as
// it was; the history then stays where it was too.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class THistoryStep {
public:
    virtual ~THistoryStep() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // The bytes the step holds now, counted against the budget; may change only while
    // the step is undone or redone, whether that succeeds or raises.
    virtual std::size_t Bytes() const = 0;
};

class THistory {
public:
    // A quarter of physical memory, at most 1 GiB.
    static std::size_t DefaultBudget();

    explicit THistory(std::size_t budget = DefaultBudget()) : FBudget(budget) {}

    // Adds step as the newest, dropping the steps that were undone. When the steps then hold
    // more than the budget, the oldest go first; a step larger than the whole budget is not
    // kept at all (what it did stays done, it just cannot be undone).
    void Push(std::unique_ptr<THistoryStep> step);
    bool CanUndo() const { return FApplied > 0; }
    bool CanRedo() const { return FApplied < FSteps.size(); }
    // Undoes the newest applied step, or redoes the oldest undone one; false when there is
    // none. What the step raises passes through with the history unmoved. When the step
    // then holds more, the budget may drop steps as Push does.
    bool Undo();
    bool Redo();
    // Forgets every step: the present state becomes the start of the history.
    void Clear();
    // Forgets the steps that were undone, so that nothing is left to redo.
    void DropUndone();
    // Makes the newest step and the one before it a single step that undoes and redoes both,
    // when both are applied and the earlier one led to the state named earlier (StateId).
    // False, and nothing joined, otherwise. The joined step keeps the newest step's state.
    bool JoinNewest(std::uint64_t earlier);

    // Names the state the document is in: it changes with every push, undo and redo and
    // comes back when the same state is reached again by undo or redo.
    std::uint64_t StateId() const;

    std::size_t Bytes() const { return FBytes; }
    std::size_t Budget() const { return FBudget; }
    void SetBudget(std::size_t budget);
    std::size_t Count() const { return FSteps.size(); }

private:
    struct TEntry {
        std::unique_ptr<THistoryStep> Step;
        std::uint64_t Id = 0;
    };
    void Evict();
    // Undoes or redoes the step at index, counting what it holds afterwards.
    void Apply(std::size_t index, bool undo);

    std::deque<TEntry> FSteps;
    // Steps [0, FApplied) are applied; the rest were undone.
    std::size_t FApplied = 0;
    std::size_t FBytes = 0;
    std::size_t FBudget;
    std::uint64_t FNextId = 1;
    // The state before the oldest kept step.
    std::uint64_t FBaseId = 0;
};
