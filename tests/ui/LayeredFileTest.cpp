// The layered files: the content decides the format a file is read in, whatever its name;
// a save writes the format its name's extension chooses.

#include "pictures/LayeredFile.h"

#include "ErrorText.h"
#include "Pictures.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "document/LayerStack.h"
#include "pictures/OpenRasterFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class LayeredFileTest : public testing::Test {
protected:
    QString Path(const char* name) const { return QString::fromStdString(Dir.Path(name)); }

    // A stack of one probe layer under a hidden solid one, saved as name.
    void SaveDrawing(const char* name) {
        TLayerStack stack;
        stack.Frame().Resize(6, 4);
        stack.GetLayer(0)->GetCanvas().Draw(0, 0, *MakeProbe(6, 4));
        stack.AddLayer();
        stack.GetLayer(1)->SetVisible(false);
        SaveLayered(Path(name), stack);
        EXPECT_FALSE(stack.Modified());
    }

    testing::AssertionResult HoldsDrawing(const TLayerStack& stack) const {
        if (stack.Count() != 2 || stack.GetLayer(1)->Visible())
            return testing::AssertionFailure() << "not the two layers saved";
        return PixelsAre(*stack.GetLayer(0)->ToBitmap(), *MakeProbe(6, 4));
    }

    TTempFolder Dir;
};

TEST_F(LayeredFileTest, TheContentDecidesTheFormatOfALoad) {
    SaveDrawing("layers.ilf");
    SaveDrawing("open.ORA");
    ASSERT_TRUE(IsOpenRasterFile(Path("open.ORA")));
    ASSERT_FALSE(IsOpenRasterFile(Path("layers.ilf")));
    ASSERT_TRUE(QFile::copy(Path("open.ORA"), Path("open.ilf")));
    ASSERT_TRUE(QFile::copy(Path("layers.ilf"), Path("layers.dat")));
    const struct {
        const char* name;
        TLayeredFormat format;
    } cases[] = {
        {"layers.ilf", TLayeredFormat::LayerFile},
        {"layers.dat", TLayeredFormat::LayerFile},
        {"open.ORA", TLayeredFormat::OpenRaster},
        {"open.ilf", TLayeredFormat::OpenRaster},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLayerStack stack;
        stack.Frame().Resize(3, 3);
        EXPECT_EQ(LoadLayered(Path(c.name), stack), c.format);
        EXPECT_TRUE(HoldsDrawing(stack));
        // OpenRaster gives the picture its size for good.
        EXPECT_EQ(stack.Frame().FixedSize(), c.format == TLayeredFormat::OpenRaster);
    }
}

// A file named as OpenRaster that is none is refused as one; no file at all is nothing. The
// stack stays as it was.
TEST_F(LayeredFileTest, AFileThatCannotBeLoadedLeavesTheStack) {
    SaveDrawing("layers.ilf");
    ASSERT_TRUE(QFile::copy(Path("layers.ilf"), Path("layers.ora")));
    TLayerStack stack;
    stack.Frame().Resize(6, 4);
    stack.GetLayer(0)->GetCanvas().Draw(0, 0, *MakeProbe(6, 4));
    EXPECT_EQ(ErrorText([&] { LoadLayered(Path("layers.ora"), stack); }),
              "OpenRaster 파일이 올바르지 않습니다: not an OpenRaster file");
    EXPECT_EQ(LoadLayered(Path("missing.ilf"), stack), std::nullopt);
    EXPECT_EQ(LoadLayered(QString::fromStdString(Dir.Root()), stack), std::nullopt);
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_TRUE(PixelsAre(*stack.GetLayer(0)->ToBitmap(), *MakeProbe(6, 4)));
}

TEST_F(LayeredFileTest, ASaveChoosesTheFormatByTheNameOrAsItIsTold) {
    EXPECT_EQ(LayeredFormatOfName("a.ora"), TLayeredFormat::OpenRaster);
    EXPECT_EQ(LayeredFormatOfName("a.Ora"), TLayeredFormat::OpenRaster);
    EXPECT_EQ(LayeredFormatOfName("a.ilf"), TLayeredFormat::LayerFile);
    EXPECT_EQ(LayeredFormatOfName("a.ora.bak"), TLayeredFormat::LayerFile);
    TLayerStack stack;
    stack.Frame().Resize(6, 4);
    SaveLayered(Path("told.ilf"), stack, TLayeredFormat::OpenRaster);
    EXPECT_TRUE(IsOpenRasterFile(Path("told.ilf")));
    SaveLayered(Path("told.ora"), stack, TLayeredFormat::LayerFile);
    EXPECT_FALSE(IsOpenRasterFile(Path("told.ora")));
}

} // namespace
