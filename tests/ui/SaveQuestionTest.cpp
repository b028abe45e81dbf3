// One question before work is lost: loading a layer file (by F3 or dropped on the window)
// and closing ask "변경된 내용을 저장하시겠습니까?" when the picture changed since its last
// load or save or a piece floats; each of the three answers does what it says, and a save
// drops the floating piece onto the current layer first, as one step of the history.

#include "FileSession.h"
#include "document/LayerStackFile.h"

#include "PixelAssert.h"
#include "document/LayerStack.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr TColor Teal = RGB(10, 120, 130);
constexpr TColor Crimson = RGB(200, 30, 60);

class SaveQuestionTest : public FileSessionTest {
protected:
    // The question as the user met it: its text and its three buttons.
    static void ExpectQuestion(const TSeenModal& seen) {
        EXPECT_EQ(seen.Kind, "QMessageBox");
        EXPECT_EQ(seen.Text, SaveQuestion);
        QStringList buttons = seen.Buttons;
        buttons.sort();
        QStringList wanted{SaveAnswer, DiscardAnswer, CancelAnswer};
        wanted.sort();
        EXPECT_EQ(buttons, wanted);
    }

    // A one-layer file of a 30 x 20 probe, for loading over the picture.
    void WriteOther() {
        WriteAll("other.ilf",
                 LayerFileBytes(1, {LayerRecord(1, PictureBytes(*MakeProbe(30, 20)))}));
    }
    static bool HoldsOther() {
        return Main->Document.Stack().Count() == 1 &&
               Main->Document.Stack().GetLayer(0)->Pixel(5, 5) == Probe(5, 5);
    }

    // Layer 0 of the layer file name as a stack of the canvas's size reads it.
    TColor SavedPixel(const QString& name, int x, int y) const {
        TLayerStack stack;
        stack.Frame().Resize(Main->LayerList->width(), Main->LayerList->height());
        EXPECT_TRUE(LoadFromFile(stack, Dir.Path(name.toStdString())));
        if (stack.Count() < 1)
            return clInvalid;
        return stack.GetLayer(0)->Pixel(x, y);
    }

    // Sends what a file manager sends when name is dragged onto the canvas and dropped.
    void Drop(const QString& name) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path(name))});
        const QPointF at(Main->LayerList->mapTo(Main.get(), QPoint(50, 50)));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main.get(), &drop);
    }
};

// The fault a new user met: closing right after an import left without a word.
TEST_F(SaveQuestionTest, ClosingWithAFloatingPieceAsksAndEachAnswerDoesWhatItSays) {
    struct Case {
        const char* name;
        std::vector<TModalAnswer> answers;
        bool closes;
        bool written;
    };
    const std::vector<Case> cases = {
        {"cancelled", {TModalAnswer::Press(CancelAnswer)}, false, false},
        {"not saved", {TModalAnswer::Press(DiscardAnswer)}, true, false},
        {"saved", {TModalAnswer::Press(SaveAnswer), TModalAnswer::Type("out.ilf")}, true, true},
        {"saving cancelled in the dialog",
         {TModalAnswer::Press(SaveAnswer), TModalAnswer::Dismiss()},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        ASSERT_NO_FATAL_FAILURE(ImportPiece(20, 10, Teal));
        ASSERT_FALSE(Main->Document.Stack().Modified()) << "only the piece is unsaved";
        std::vector<TModalAnswer> answers = c.answers;
        for (TModalAnswer& answer : answers)
            if (answer.Kind == TModalAnswer::FileName)
                answer.Name = Path(answer.Name);
        TModalDriver user(answers);
        bool closed = false;
        EXPECT_TRUE(user.Run([&] { closed = Main->close(); }));
        ASSERT_FALSE(user.Seen().empty());
        ExpectQuestion(user.Seen()[0]);
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(Main->isVisible(), !c.closes);
        EXPECT_EQ(QFileInfo::exists(Path("out.ilf")), c.written);
        if (c.written) {
            // The piece was dropped where it floated, then saved.
            EXPECT_EQ(Main->FloatPart, nullptr);
            EXPECT_EQ(SavedPixel("out.ilf", 0, 0), Teal);
            EXPECT_EQ(SavedPixel("out.ilf", 19, 9), Teal);
            EXPECT_EQ(SavedPixel("out.ilf", 20, 9), clKeyColor);
            EXPECT_EQ(Bytes("out.ilf"), LayerFileOfNow());
        } else if (!c.closes) {
            EXPECT_NE(Main->FloatPart, nullptr) << "the piece still floats";
            EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), clKeyColor));
        }
        QFile::remove(Path("out.ilf"));
    }
}

// F3 asks before its dialog. "저장" writes the current file (no dialog, as it has one),
// "저장 안 함" lets the picture and the piece go, "취소" ends the command there.
TEST_F(SaveQuestionTest, LoadingOverAFloatingPieceAsksFirst) {
    WriteOther();
    struct Case {
        const char* name;
        std::vector<TModalAnswer> answers;
        bool loaded;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"cancelled", {TModalAnswer::Press(CancelAnswer)}, false, false},
        {"not saved",
         {TModalAnswer::Press(DiscardAnswer), TModalAnswer::Type("other.ilf")},
         true,
         false},
        {"saved", {TModalAnswer::Press(SaveAnswer), TModalAnswer::Type("other.ilf")}, true, true},
        {"saved, then the load cancelled",
         {TModalAnswer::Press(SaveAnswer), TModalAnswer::Dismiss()},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        DrawRectangle({5, 5}, {60, 40}, Crimson);
        {
            TModalDriver user({TModalAnswer::Type(Path("first.ilf"))});
            ASSERT_TRUE(user.Run([&] { CtrlS(); }));
        }
        const TBytes first = Bytes("first.ilf");
        ASSERT_NO_FATAL_FAILURE(ImportPiece(20, 10, Teal));
        const TEditorState before = EditorState(*Main);
        std::vector<TModalAnswer> answers = c.answers;
        for (TModalAnswer& answer : answers)
            if (answer.Kind == TModalAnswer::FileName)
                answer.Name = Path(answer.Name);
        TModalDriver user(answers);
        EXPECT_TRUE(user.Run([&] { F3(); }));
        ASSERT_EQ(user.Seen().size(), c.answers.size()) << "no other window came up";
        ExpectQuestion(user.Seen()[0]);
        if (c.answers.size() > 1) {
            EXPECT_EQ(user.Seen()[1].Window.data(), Main->OpenDlg);
        }
        EXPECT_EQ(HoldsOther(), c.loaded);
        if (c.saved) {
            EXPECT_NE(Bytes("first.ilf"), first);
            EXPECT_EQ(SavedPixel("first.ilf", 0, 0), Teal);
            EXPECT_EQ(SavedPixel("first.ilf", 30, 20), Crimson);
        } else {
            EXPECT_EQ(Bytes("first.ilf"), first);
        }
        if (c.loaded) {
            EXPECT_EQ(Main->FloatPart, nullptr) << "the piece went with the picture";
            EXPECT_EQ(Main->FileName(), Path("other.ilf"));
            EXPECT_EQ(Main->windowTitle(), "other.ilf - Tessaro");
            EXPECT_FALSE(Main->HasUnsavedWork());
        } else if (!c.saved) {
            EXPECT_NE(Main->FloatPart, nullptr);
            EXPECT_TRUE(EditorState(*Main) == before);
            EXPECT_EQ(Main->FileName(), Path("first.ilf"));
        } else {
            // Saved and not loaded: the piece is on the layer and the file up to date.
            EXPECT_EQ(Main->FloatPart, nullptr);
            EXPECT_FALSE(Main->HasUnsavedWork());
            EXPECT_EQ(Main->FileName(), Path("first.ilf"));
        }
        QFile::remove(Path("first.ilf"));
        QFile::remove(Path("first.ilf~"));
    }
}

// Without a current file "저장" asks for a name; cancelling that dialog keeps everything,
// the piece still floating, and loads nothing.
TEST_F(SaveQuestionTest, LoadIsNotDoneWhenTheSaveItAskedForIsCancelled) {
    WriteOther();
    ASSERT_NO_FATAL_FAILURE(ImportPiece(20, 10, Teal));
    const TEditorState before = EditorState(*Main);
    TModalDriver user({TModalAnswer::Press(SaveAnswer), TModalAnswer::Dismiss()});
    EXPECT_TRUE(user.Run([&] { F3(); }));
    ASSERT_EQ(user.Seen().size(), 2u);
    ExpectQuestion(user.Seen()[0]);
    EXPECT_EQ(user.Seen()[1].Window.data(), Main->SaveDlg);
    EXPECT_NE(Main->FloatPart, nullptr);
    EXPECT_TRUE(EditorState(*Main) == before);
    EXPECT_FALSE(HoldsOther());
    EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"other.ilf", "piece.bmp"}));
}

// A drawn stroke is unsaved work too, and a dropped layer file is a load like F3's.
TEST_F(SaveQuestionTest, DroppedLayerFileAsksOverUnsavedStrokes) {
    WriteOther();
    DrawRectangle({5, 5}, {60, 40}, Crimson);
    const TEditorState before = EditorState(*Main);
    {
        TModalDriver user({TModalAnswer::Press(CancelAnswer)});
        EXPECT_TRUE(user.Run([&] { Drop("other.ilf"); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        ExpectQuestion(user.Seen()[0]);
    }
    EXPECT_TRUE(EditorState(*Main) == before);
    {
        TModalDriver user({TModalAnswer::Press(DiscardAnswer)});
        EXPECT_TRUE(user.Run([&] { Drop("other.ilf"); }));
    }
    EXPECT_TRUE(HoldsOther());
    EXPECT_EQ(Main->FileName(), Path("other.ilf"));
}

// Nothing to lose, nothing asked: F3 and closing go straight on, right after a save too.
TEST_F(SaveQuestionTest, NoQuestionWithoutUnsavedWork) {
    {
        TModalDriver user({TModalAnswer::Dismiss()});
        EXPECT_TRUE(user.Run([&] { F3(); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Window.data(), Main->OpenDlg);
    }
    ASSERT_NO_FATAL_FAILURE(ImportPiece(20, 10, Teal));
    {
        TModalDriver user({TModalAnswer::Type(Path("saved.ilf"))});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    }
    EXPECT_EQ(Main->FloatPart, nullptr);
    {
        TModalDriver user({TModalAnswer::Dismiss()});
        EXPECT_TRUE(user.Run([&] { F3(); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_EQ(user.Seen()[0].Window.data(), Main->OpenDlg);
    }
    TModalDriver user({});
    bool closed = false;
    EXPECT_TRUE(user.Run([&] { closed = Main->close(); }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(user.Seen().empty());
}

// "끝내기" (Ctrl+Q) closes the window after the same question closing asks: "취소" keeps it
// open with the work, "저장 안 함" lets it go; without unsaved work it closes unasked.
TEST_F(SaveQuestionTest, QuitAsksAsClosingDoes) {
    DrawRectangle({5, 5}, {40, 30});
    {
        TModalDriver user({TModalAnswer::Press(CancelAnswer)});
        ASSERT_TRUE(user.Run([&] { Key(Qt::Key_Q, Qt::ControlModifier); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        ExpectQuestion(user.Seen()[0]);
    }
    EXPECT_TRUE(Main->isVisible());
    EXPECT_TRUE(Main->HasUnsavedWork());
    {
        TModalDriver user({TModalAnswer::Press(DiscardAnswer)});
        ASSERT_TRUE(user.Run([&] { Key(Qt::Key_Q, Qt::ControlModifier); }));
        ASSERT_EQ(user.Seen().size(), 1u);
        ExpectQuestion(user.Seen()[0]);
    }
    EXPECT_FALSE(Main->isVisible());

    ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
    TModalDriver user({});
    ASSERT_TRUE(user.Run([&] { Main->M_Quit->trigger(); }));
    EXPECT_TRUE(user.Seen().empty());
    EXPECT_FALSE(Main->isVisible());
}

// "저장하기" with a piece floating drops it first where it floats, onto the current layer,
// as one step: Ctrl+Z takes the drop back (the piece does not float again), a second Ctrl+Z
// the rectangle under it.
TEST_F(SaveQuestionTest, SavingDropsTheFloatingPieceAsOneStep) {
    DrawRectangle({5, 5}, {60, 40}, Crimson);
    {
        TModalDriver user({TModalAnswer::Type(Path("a.ilf"))});
        ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    }
    const std::vector<TColor> drawn = PixelsOf(*Main->Document.Stack().GetLayer(0)->ToBitmap());
    ASSERT_NO_FATAL_FAILURE(ImportPiece(20, 10, Teal));
    EXPECT_TRUE(Main->HasUnsavedWork());
    {
        TModalDriver user({});
        EXPECT_TRUE(user.Run([&] { CtrlS(); }));
        EXPECT_TRUE(user.Seen().empty()) << "the current file is written without a dialog";
    }
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_FALSE(Main->HasUnsavedWork());
    const std::unique_ptr<TBitmap> layerCopy = Main->Document.Stack().GetLayer(0)->ToBitmap();
    const TBitmap& layer = *layerCopy;
    EXPECT_EQ(layer.GetPixel(0, 0), Teal);
    EXPECT_EQ(layer.GetPixel(19, 9), Teal);
    EXPECT_EQ(layer.GetPixel(30, 20), Crimson);
    EXPECT_EQ(Bytes("a.ilf"), LayerFileOfNow());

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Main->FloatPart, nullptr);
    EXPECT_EQ(PixelsOf(*Main->Document.Stack().GetLayer(0)->ToBitmap()), drawn);
    EXPECT_TRUE(Main->HasUnsavedWork());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(PixelsAre(*Main->Document.Stack().GetLayer(0)->ToBitmap(), clKeyColor));
}

} // namespace
