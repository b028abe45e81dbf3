// OpenRaster through the real File menu: "불러오기" (F3) reads a file another program wrote by
// its content, its size fixed; "저장하기" writes OpenRaster for a name ending in ".ora" or when
// the OpenRaster type is chosen, and what it wrote loads back the same; a damaged file is told
// and changes nothing.

#include "FileSession.h"

#include "ZipQt.h"
#include "pictures/OpenRasterFile.h"
#include "window/NoteLabel.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace {

constexpr TColor Teal = RGB(10, 120, 130);

// TEST_DATA_DIR has to be a macro for a string literal: the compiler joins it with "/ora/" before
// QStringLiteral makes the QString.
QString Krita(const QString& name) {
    return QStringLiteral(TEST_DATA_DIR "/ora/") + name;
}

// A failed ASSERT_ in CopyIn or Load returns from that helper only, so the calling test runs on
// and its own checks fail after it.
class OpenRasterMenuTest : public FileSessionTest {
protected:
    // Copies a test file into the test's folder under name.
    void CopyIn(const QString& from, const QString& name) {
        ASSERT_TRUE(QFile::copy(from, Path(name)));
        // QFile::copy gives the copy the permissions of its source, so a read-only data file would
        // yield a read-only copy. Owner write access is set because a test may save over the copy,
        // as the Ctrl+S test does.
        QFile::setPermissions(Path(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    void Load(const QString& name) {
        // The one answer is for the file dialog, so Load suits a document without unsaved changes.
        // A changed one asks about discarding first and needs an answer for that before the name,
        // as the later tests give.
        TModalDriver user({TModalAnswer::Type(Path(name))});
        ASSERT_TRUE(user.Run([&] { F3(); }));
    }
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> rows;
        for (int r = 0; r < Main->LayerListBox->Count(); ++r)
            rows.push_back(Main->LayerListBox->Text(r).toStdString());
        return rows;
    }
};

TEST_F(OpenRasterMenuTest, AFileOfAnotherProgramOpensWithItsLayersNamesAndSize) {
    // Named as a layer file: the content decides.
    CopyIn(Krita(QStringLiteral("names_hidden.ora")), QStringLiteral("krita.ilf"));
    Load(QStringLiteral("krita.ilf"));
    TLayerStack& document = Main->Document.Stack();
    EXPECT_TRUE(document.Frame().FixedSize());
    EXPECT_EQ(document.PictureWidth(), 168);
    EXPECT_EQ(document.PictureHeight(), 138);
    ASSERT_EQ(Main->Document.Stack().Count(), 4);
    // The names test the XML reading too: "&" and "<" have to be escaped in an attribute, and the
    // Korean names lie outside ASCII.
    EXPECT_EQ(RowTexts(),
              (std::vector<std::string>{"윗 레이어", "hidden one", "Layer & <3>", "배경"}));
    // Row 1 is "hidden one", whose hidden state has to arrive as an unchecked box, while its
    // neighbour stays checked.
    EXPECT_FALSE(Main->LayerListBox->Checked(1));
    EXPECT_TRUE(Main->LayerListBox->Checked(0));
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(Main->FileName(), Path(QStringLiteral("krita.ilf")));
}

TEST_F(OpenRasterMenuTest, SavedByNameOrByTypeAndLoadedBackTheSame) {
    DrawRectangle({10, 10}, {40, 30}, Teal);
    QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
    DrawRectangle({20, 20}, {60, 50});
    Main->Document.Stack().RenameLayer(0, "바닥");
    // Taken after the last edit, so both layers and the new name are in the bytes that the
    // reloaded document is compared with.
    const TBytes before = LayerFileOfNow();
    const int width = Main->Document.Stack().PictureWidth();

    // The first name is typed in capitals and has to be kept as typed, so the ending is matched
    // without regard to case. The second has no ending, and the chosen type adds one: "b" becomes
    // "b.ora".
    const struct {
        const char* what;
        TModalAnswer answer;
        QString written;
    } cases[] = {
        {"a name ending in .ORA", TModalAnswer::Type(Path(QStringLiteral("a.ORA"))),
         QStringLiteral("a.ORA")},
        {"the OpenRaster type chosen",
         TModalAnswer::TypeAs(QStringLiteral("OpenRaster(*.ora)"), Path(QStringLiteral("b"))),
         QStringLiteral("b.ora")},
    };
    // Both passes save the same document. The second starts with nothing unsaved and still has to
    // write its file and move FileName() to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TModalDriver user({c.answer});
        ASSERT_TRUE(user.Run([&] { CtrlShiftS(); }));
        ASSERT_TRUE(IsOpenRasterFile(Path(c.written)));
        EXPECT_FALSE(Main->Document.Stack().Modified());
        EXPECT_EQ(Main->FileName(), Path(c.written));
    }

    // Loaded over a changed picture (discarding it), the file gives back the layers.
    DrawRectangle({0, 0}, {5, 5});
    // Answers are used up in the order the dialogs appear: the small rectangle has made the
    // document modified, so the question about discarding comes before the file dialog.
    TModalDriver user(
        {TModalAnswer::Press(DiscardAnswer), TModalAnswer::Type(Path(QStringLiteral("b.ora")))});
    ASSERT_TRUE(user.Run([&] { F3(); }));
    EXPECT_EQ(LayerFileOfNow(), before);
    EXPECT_EQ(Main->Document.Stack().GetLayer(0)->Name(), "바닥");
    EXPECT_EQ(Main->Document.Stack().PictureWidth(), width);
    // The equal bytes above don't show this: they were first taken from a picture drawn here, not
    // from one whose size a load had fixed.
    EXPECT_TRUE(Main->Document.Stack().Frame().FixedSize());
}

TEST_F(OpenRasterMenuTest, CtrlSWritesTheCurrentOpenRasterFileAgain) {
    CopyIn(Krita(QStringLiteral("single.ora")), QStringLiteral("s.ora"));
    Load(QStringLiteral("s.ora"));
    DrawRectangle({5, 5}, {25, 25}, Teal);
    // With no answers prepared, the save has to finish without a dialog: neither a name nor a type
    // may be asked for again.
    TModalDriver user({});
    ASSERT_TRUE(user.Run([&] { CtrlS(); }));
    // Read straight from the disk and not through the window, so the check covers what was written
    // and not what the editor still holds in memory.
    const TLoadedLayers saved = ReadOpenRaster(Path(QStringLiteral("s.ora")));
    ASSERT_EQ(saved.Layers.size(), 1u);
    // The rectangle was dragged from (5, 5) to (25, 25), so (10, 10) lies well inside it.
    EXPECT_EQ(saved.Layers[0]->Pixel(10, 10), Teal);
    EXPECT_FALSE(Main->Document.Stack().Modified());
}

TEST_F(OpenRasterMenuTest, ADamagedFileIsToldAndChangesNothing) {
    DrawRectangle({10, 10}, {40, 30}, Teal);
    const TBytes before = LayerFileOfNow();
    QFile file(Path(QStringLiteral("bad.ora")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first four bytes are the signature of a ZIP entry, so the file starts like an archive
    // and fails only when read further. The space after \x04 also ends the hex escape.
    file.write("PK\x03\x04 this is no archive");
    file.close();
    // Three dialogs are expected in turn: the question about the unsaved rectangle, the file
    // dialog, and the error message, which is Seen()[2] below.
    TModalDriver user({TModalAnswer::Press(DiscardAnswer),
                       TModalAnswer::Type(Path(QStringLiteral("bad.ora"))), TModalAnswer::Close()});
    ASSERT_TRUE(user.Run([&] { F3(); }));
    ASSERT_EQ(user.Seen().size(), 3u);
    EXPECT_EQ(user.Seen()[2].Kind, "QMessageBox");
    EXPECT_EQ(user.Seen()[2].Title, "Tessaro");
    const QStringList lines = user.Seen()[2].Text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], Path(QStringLiteral("bad.ora")) +
                            QStringLiteral("을(를) 불러올 수 없습니다: 파일이 손상되었습니다"));
    // The reader's own words, below.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("OpenRaster")));
    // Discard was pressed, yet the drawing is still there: the old picture may be given up only
    // once the new file has been read whole.
    EXPECT_EQ(LayerFileOfNow(), before);
    EXPECT_FALSE(Main->Document.Stack().Frame().FixedSize());
}

// What a file holds that its layers cannot keep is said once, in the note, after the load; a
// file without such things says nothing.
TEST_F(OpenRasterMenuTest, WhatALoadCouldNotKeepIsSaidInTheNote) {
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(qRgba(200, 10, 10, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(pixel.save(&buffer, "PNG"));
    // A 4 x 3 picture with one real layer, "in", inside a group that multiplies, next to a text
    // element. The group's blending and the text are what the layers cannot keep.
    const QByteArray stack =
        "<?xml version='1.0'?><image w='4' h='3'><stack><stack composite-op='svg:multiply' "
        "name='g'><layer src='a.png' name='in'/></stack><text/></stack></image>";
    QFile file(Path(QStringLiteral("notes.ora")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Zip({{"mimetype", "image/openraster"}, {"stack.xml", stack}, {"a.png", png}}));
    file.close();
    // Load answers the file dialog and nothing else, so the losses have to be told without a
    // message box.
    Load(QStringLiteral("notes.ora"));
    // The group and the text make no layers of their own; the picture inside the group is the one
    // that remains.
    ASSERT_EQ(Main->Document.Stack().Count(), 1);
    EXPECT_TRUE(Main->NoteLabel->isVisible());
    EXPECT_EQ(Main->NoteLabel->text().split(QLatin1Char('\n')).size(), 2)
        << Main->NoteLabel->text().toStdString();
    EXPECT_TRUE(Main->NoteLabel->text().contains(QStringLiteral("혼합 모드")));

    // Hidden by hand, so that a note left over from the first load can't be mistaken for one
    // raised by the second.
    Main->NoteLabel->hide();
    CopyIn(Krita(QStringLiteral("single.ora")), QStringLiteral("plain.ora"));
    Load(QStringLiteral("plain.ora"));
    EXPECT_FALSE(Main->NoteLabel->isVisible());
}

} // namespace
