// The layer count of a layer file: one below zero is damage, refused like any damaged file
// with the stack as it was; after a load that leaves no layer current, the top layer is.

#include "document/LayerStack.h"
#include "document/LayerStackFile.h"

#include "ErrorText.h"
#include "FileBytes.h"
#include "Pictures.h"
#include "TempFolder.h"
#include "platform/Errors.h"
#include "platform/LayerFile.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr TColor Teal = RGB(10, 20, 30);

const std::int32_t NegativeCounts[] = {-1, -2, std::numeric_limits<std::int32_t>::min()};

TEST(LayerCount, ReaderRefusesACountBelowZero) {
    const TBytes good = PictureBytes(*MakePicture(3, 2, Solid(Teal)));
    for (const std::int32_t count : NegativeCounts) {
        SCOPED_TRACE(count);
        // Records after the count change nothing: the count alone is the damage.
        for (const TBytes& bytes :
             {LayerFileBytes(count), LayerFileBytes(count, {LayerRecord(1, good)})}) {
            TMemoryStream stream(bytes);
            EXPECT_EQ(ErrorText([&] { ReadLayerFile(stream, 3, 2); }), "Layer file is not valid");
        }
    }
    TMemoryStream empty(LayerFileBytes(0));
    EXPECT_TRUE(ReadLayerFile(empty, 3, 2).empty());
}

// 0xFFFFFFFF, the count a new user met: the stack, its index and its history stay.
TEST(LayerCount, StackLoadingACountBelowZeroIsUntouched) {
    TTempFolder dir;
    TLayerStack stack;
    stack.Frame().Resize(4, 3);
    stack.AddLayer();
    stack.SetItemIndex(1);
    stack.GetLayer(1)->GetCanvas().SetPixels(2, 2, Teal);
    const std::vector<TColor> pixels = PixelsOf(*stack.GetLayer(1)->ToBitmap());
    ASSERT_TRUE(stack.Modified());
    TBytes bytes;
    PutU32(bytes, 0xFFFFFFFF);
    ASSERT_TRUE(WriteFileBytes(dir.Path("bad.ilf"), bytes));
    EXPECT_EQ(ErrorText([&] { LoadFromFile(stack, dir.Path("bad.ilf")); }),
              "Layer file is not valid");
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.ItemIndex(), 1);
    EXPECT_EQ(PixelsOf(*stack.GetLayer(1)->ToBitmap()), pixels);
    EXPECT_TRUE(stack.Modified());
    EXPECT_TRUE(stack.CanUndo());
}

// An index naming no layer after the load takes the top one; one that names a layer stays;
// with no layers at all it stays as it was.
TEST(LayerCount, AfterALoadWithoutACurrentLayerTheTopOneIsCurrent) {
    const TBytes good = PictureBytes(*MakePicture(3, 2, Solid(Teal)));
    struct Case {
        const char* name;
        int layersBefore;
        int indexBefore;
        int layersInFile;
        int indexAfter;
    };
    const Case cases[] = {
        {"index beyond the file's layers", 4, 3, 2, 1},
        {"index within the file's layers", 4, 1, 3, 1},
        {"no layers in the file", 3, 2, 0, 2},
    };
    TTempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLayerStack stack;
        stack.Frame().Resize(3, 2);
        while (stack.Count() < c.layersBefore)
            stack.AddLayer();
        stack.SetItemIndex(c.indexBefore);
        TBytes bytes = LayerFileBytes(c.layersInFile);
        for (int i = 0; i < c.layersInFile; ++i)
            Append(bytes, LayerRecord(1, good));
        ASSERT_TRUE(WriteFileBytes(dir.Path("file.ilf"), bytes));
        ASSERT_TRUE(LoadFromFile(stack, dir.Path("file.ilf")));
        EXPECT_EQ(stack.Count(), c.layersInFile);
        EXPECT_EQ(stack.ItemIndex(), c.indexAfter);
    }
}

} // namespace
