// Joining the two newest steps of the history: the joined step undoes and redoes both in
// their order, and nothing is joined unless both are applied and the earlier is the one
// named.

#include "document/History.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// A step that writes its letter into a shared log on redo and removes it on undo, so the
// log shows the order steps ran in.
class TLetterStep : public THistoryStep {
public:
    TLetterStep(std::string& log, char letter) : FLog(log), FLetter(letter) {}
    void Undo() override {
        ASSERT_FALSE(FLog.empty());
        EXPECT_EQ(FLog.back(), FLetter) << "undone out of order";
        FLog.pop_back();
    }
    void Redo() override { FLog.push_back(FLetter); }
    std::size_t Bytes() const override { return 10; }

private:
    std::string& FLog;
    char FLetter;
};

// Does the step's change, then records it, as the document does.
void Push(THistory& history, std::string& log, char letter) {
    log.push_back(letter);
    history.Push(std::make_unique<TLetterStep>(log, letter));
}

} // namespace

TEST(HistoryJoin, TheJoinedStepUndoesAndRedoesBothInOrder) {
    std::string log;
    THistory history;
    Push(history, log, 'a');
    Push(history, log, 'b');
    const std::uint64_t afterB = history.StateId();
    Push(history, log, 'c');
    const std::uint64_t afterC = history.StateId();
    ASSERT_TRUE(history.JoinNewest(afterB));
    EXPECT_EQ(history.Count(), 2u);
    EXPECT_EQ(history.Bytes(), 30u);
    EXPECT_EQ(history.StateId(), afterC) << "the state after both keeps its name";
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(log, "a");
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(history.StateId(), afterC);
}

TEST(HistoryJoin, NothingIsJoinedButTheNamedNewestPair) {
    std::string log;
    THistory history;
    Push(history, log, 'a');
    const std::uint64_t afterA = history.StateId();
    EXPECT_FALSE(history.JoinNewest(afterA)) << "a single step";
    Push(history, log, 'b');
    Push(history, log, 'c');
    EXPECT_FALSE(history.JoinNewest(afterA)) << "a step came between";
    ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(history.JoinNewest(afterA)) << "the newest step is undone";
    EXPECT_EQ(history.Count(), 3u);
    while (history.Undo()) {
    }
    EXPECT_EQ(log, "");
}

// Dropping the undone steps leaves the applied ones, their bytes and the state's name as they
// were, with nothing to redo.
TEST(HistoryJoin, DroppingTheUndoneStepsKeepsTheAppliedOnes) {
    std::string log;
    THistory history;
    Push(history, log, 'a');
    const std::uint64_t afterA = history.StateId();
    Push(history, log, 'b');
    Push(history, log, 'c');
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    history.DropUndone();
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(history.Count(), 1u);
    EXPECT_EQ(history.Bytes(), 10u);
    EXPECT_EQ(history.StateId(), afterA);
    EXPECT_EQ(log, "a");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(log, "");
    history.DropUndone();
    EXPECT_EQ(history.Count(), 0u);
    EXPECT_FALSE(history.CanUndo());
}
