// Files made to cost far more than they hold: each one ends in its message or its picture,
// and the memory the load touches stays within what the layers it makes really need.

#include "FileBytes.h"
#include "MemoryBudget.h"
#include "PeakMemory.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "document/LayerStack.h"
#include "document/LayerStackFile.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int CanvasWidth = 1920;
constexpr int CanvasHeight = 1080;
constexpr std::uint64_t LayerBytes = std::uint64_t(CanvasWidth) * 3 * CanvasHeight;
constexpr std::uint64_t MiB = 1024 * 1024;
// Room for ten canvas-sized layers.
constexpr std::uint64_t Budget = 10 * LayerBytes;
// What a load touches besides its layers: the file's bytes, buffers, the allocator's own.
constexpr std::uint64_t Slack = 48 * MiB;

TBytes Records(std::int32_t count, int records, const TBytes& picture) {
    TBytes file = LayerFileBytes(count);
    const TBytes record = LayerRecord(1, picture);
    file.reserve(file.size() + record.size() * std::size_t(records));
    for (int i = 0; i < records; ++i)
        Append(file, record);
    return file;
}

struct THostileCase {
    const char* Name;
    // Writes the file to load at path.
    std::function<void(const std::string& path)> Make;
    // The error's text, or "" when the file loads.
    const char* Error;
    // Layers the load leaves when it succeeds; memory allowed on top of the slack.
    int Layers;
    std::uint64_t Allowed;
};

std::vector<THostileCase> Cases() {
    auto file = [](TBytes bytes) {
        return [bytes](const std::string& path) { ASSERT_TRUE(WriteFileBytes(path, bytes)); };
    };
    const TBytes onePixel = PictureBytes(*MakeProbe(1, 1));
    return {
        {"4,096 one-pixel records, a canvas-sized layer each", file(Records(4096, 4096, onePixel)),
         "Out of memory", 0, 0},
        {"a chain of 1,000 records declaring 16384 x 16384 and holding no pixels",
         file(Records(1000, 1000, DeclaredBmp(16384, 16384))), "Out of memory", 0, 0},
        {"three records declaring 16384 x 16384 and holding no pixels",
         file(Records(3, 3, DeclaredBmp(16384, 16384))), "", 3, 2 * 3 * LayerBytes},
        {"a count of 2^31 - 1 with five one-pixel records",
         file(Records(std::numeric_limits<std::int32_t>::max(), 5, onePixel)),
         "Picture has more than 4096 layers", 0, 0},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         nullptr, 0, 0},
        {"/dev/zero", nullptr, nullptr, 0, 0},
    };
}

} // namespace

// Every hostile file is refused, or loads only what it holds, and the stack is left as it
// was when it is refused.
TEST(HostileFile, EndsInItsMessageOrPictureWithinItsMemory) {
    const TMemoryBudget budget(Budget);
    for (const THostileCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TTempFolder dir;
        const std::string path = c.Make ? dir.Path("hostile.ilf") : "/dev/zero";
        if (c.Make)
            c.Make(path);
        TLayerStack stack;
        stack.Frame().Resize(CanvasWidth, CanvasHeight);
        stack.GetLayer(0)->GetCanvas().SetPixels(5, 5, RGB(1, 2, 3));
        const TPeakMemory peak;
        const auto start = Clock::now();
        std::string error;
        bool loaded = false;
        try {
            loaded = LoadFromFile(stack, path);
        } catch (const EPlatformError& e) {
            error = e.what();
        }
        const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LE(peak.Growth(), c.Allowed + Slack) << "MiB: " << peak.Growth() / MiB;
        // Figures for the record (--gtest_output=xml); time is not held to a bound here.
        testing::Test::RecordProperty(c.Name, std::to_string(seconds * 1000) + " ms, " +
                                                  std::to_string(peak.Growth() / MiB) + " MiB");
        if (c.Error == nullptr) {
            // Not a regular file: refused at once, as a file that cannot be opened.
            EXPECT_FALSE(loaded);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error, c.Error);
        }
        if (c.Layers == 0) {
            ASSERT_EQ(stack.Count(), 1);
            EXPECT_EQ(stack.GetLayer(0)->GetCanvas().Pixels(5, 5), RGB(1, 2, 3));
        } else {
            // Rows the file does not hold are black; the layers keep the canvas's size.
            ASSERT_EQ(stack.Count(), c.Layers);
            for (int i = 0; i < c.Layers; ++i) {
                EXPECT_EQ(stack.GetLayer(i)->BoundsRect(),
                          (TRect{0, 0, CanvasWidth, CanvasHeight}));
                EXPECT_TRUE(PixelsAre(*stack.GetLayer(i)->ToBitmap(), clBlack));
            }
        }
    }
}
