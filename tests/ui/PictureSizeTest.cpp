// The window is a view onto the picture: the layers keep the largest size the canvas or a
// loaded file gave them, tools change only what is shown, layer files keep every record
// whole and the screen export has the canvas's size.

#include "WidgetDriver.h"
#include "document/LayerStackFile.h"

#include "Composition.h"
#include "FileBytes.h"
#include "MemoryBudget.h"
#include "PixelAssert.h"
#include "TempFolder.h"
#include "ViewPicture.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "platform/Stream.h"
#include "views/ImagePart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr TColor Ink = RGB(0xC0, 0x60, 0x30);
constexpr int Far = 100000;
// The canvas of a fresh window.
constexpr int StartW = 406;
constexpr int StartH = 363;
// The smallest canvas the window can be shrunk to; its height leaves room for the tool
// column, the text tool's button last, above the colour swatch.
constexpr int MinW = 64;
constexpr int MinH = 342;

// Every pixel told apart from its neighbours and from the other layers'; some are
// transparent, so that the layers below show through.
TColor LayerColour(int layer, int x, int y) {
    if ((x + 2 * y + layer) % 5 == 0)
        return clKeyColor;
    return RGB(std::uint8_t(x), std::uint8_t(y),
               std::uint8_t(0x80 | (layer << 4) | (x >> 8) | ((y >> 8) << 2)));
}

// The rule within width x height, clKeyColor beyond.
TPixelRule Within(int width, int height, const TPixelRule& rule) {
    return [=](int x, int y) { return x < width && y < height ? rule(x, y) : clKeyColor; };
}

TPixelRule Painted(int layer, int width = StartW, int height = StartH) {
    return Within(width, height, [layer](int x, int y) { return LayerColour(layer, x, y); });
}

class PictureSizeTest : public MainWindowTest {
public:
    using MainWindowTest::Main;
    using MainWindowTest::Mouse;

    static TImageLayer& Layer(int index) { return *Main->Document.Stack().GetLayer(index); }

    static void PaintLayer(int index, const TPixelRule& rule) {
        TImageLayer& bitmap = Layer(index);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.PutPixel(x, y, rule(x, y));
        Main->Document.Stack().Repaint();
    }

    // Gives the canvas width x height by resizing the window.
    void CanvasTo(int width, int height) {
        Main->resize(Main->size() + QSize(width, height) - Main->LayerList->size());
        QApplication::processEvents();
        ASSERT_EQ(Main->LayerList->size(), QSize(width, height));
    }

    // Where the view shows the picture, the composite is the stack composed from scratch,
    // and so is the screen.
    void ExpectShown() {
        QApplication::processEvents();
        const auto composed = ComposedFromScratch(Main->Document.Stack());
        const auto expected = ViewedPart(Main->LayerList, *composed);
        EXPECT_TRUE(PixelsAre(
            *ViewedPart(Main->LayerList, Main->Document.Stack().Composite().Picture()), *expected))
            << "the composite";
        EXPECT_TRUE(PixelsAre(*ViewedScreen(Main->LayerList), *expected)) << "the screen";
    }

    // Every layer and the work layer have the picture's size.
    static void ExpectPictureSize(int width, int height) {
        EXPECT_EQ(Main->Document.Stack().PictureRect(), (TRect{0, 0, width, height}));
        EXPECT_EQ(Main->Document.Stack().WorkLayer().Width(), width);
        EXPECT_EQ(Main->Document.Stack().WorkLayer().Height(), height);
        for (int i = 0; i < Main->Document.Stack().Count(); ++i) {
            EXPECT_EQ(Layer(i).Width(), width) << "layer " << i;
            EXPECT_EQ(Layer(i).Height(), height) << "layer " << i;
        }
    }

    QString Path(const char* name) const { return QString::fromStdString(Dir.Path(name)); }

    void Run(const std::vector<TModalAnswer>& answers, QAction* TMain::*action) {
        TModalDriver user(answers);
        ASSERT_TRUE(user.Run([&] { (Main.get()->*action)->trigger(); }));
        ASSERT_TRUE(user.Messages().isEmpty()) << user.Messages().join("; ").toStdString();
    }

    TTempFolder Dir;
};

// Three layers, the middle one hidden, each painted over the whole start canvas.
void PaintThree(PictureSizeTest& t) {
    QTest::mouseClick(t.Main->AddLayerBtn, Qt::LeftButton);
    QTest::mouseClick(t.Main->AddLayerBtn, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        PictureSizeTest::PaintLayer(i, Painted(i));
    PictureSizeTest::Layer(1).SetVisible(0);
    t.Main->UpdateLayerList();
}

TEST_F(PictureSizeTest, ShrinkingAndRegrowingTheWindowLosesNoPixel) {
    struct Case {
        const char* name;
        std::vector<QSize> canvases;
    };
    const std::vector<Case> cases = {
        {"shrunk and regrown", {{256, 343}, {StartW, StartH}}},
        {"narrowed to the narrowest and widened", {{MinW, StartH}, {StartW, StartH}}},
        {"flattened and heightened", {{StartW, MinH}, {StartW, StartH}}},
        {"shrunk, grown on one side, shrunk on the other",
         {{256, 350}, {StartW + 100, 346}, {200, MinH}, {StartW, StartH}}},
        {"grown, shrunk below the start and grown again",
         {{StartW + 90, StartH + 50}, {150, MinH + 2}, {StartW + 90, StartH + 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        PaintThree(*this);
        const std::size_t steps = Main->Document.Stack().History().Count();
        int pictureW = StartW;
        int pictureH = StartH;
        for (QSize canvas : c.canvases) {
            SCOPED_TRACE(testing::Message() << canvas.width() << " x " << canvas.height());
            ASSERT_NO_FATAL_FAILURE(CanvasTo(canvas.width(), canvas.height()));
            pictureW = std::max(pictureW, canvas.width());
            pictureH = std::max(pictureH, canvas.height());
            ExpectPictureSize(pictureW, pictureH);
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(PixelsAre(*Layer(i).ToBitmap(), Painted(i))) << "layer " << i;
            ExpectShown();
        }
        EXPECT_EQ(Main->Document.Stack().History().Count(), steps) << "resizing makes no step";
    }
}

struct ToolCase {
    const char* name;
    TSpeedButton* TMain::*tool;
    // The layer before the gesture, over the whole picture.
    std::function<TPixelRule(int w, int h)> layer;
    std::function<std::vector<QPoint>(int w, int h)> gesture;
    // The layer after it: within the canvas, the rule; beyond it, the layer as before.
    std::function<TPixelRule(int w, int h)> shown;
};

bool InBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// Within half of width of the point (x0, y0), measured as the tools' round ends are.
bool InDot(int x, int y, int x0, int y0, int width) {
    const std::int64_t offset = 1 - width % 2;
    const std::int64_t dx = 2 * std::int64_t(x - x0) + offset;
    const std::int64_t dy = 2 * std::int64_t(y - y0) + offset;
    return dx * dx + dy * dy <= std::int64_t(width) * width;
}

// Tools draw, fill and erase the whole picture, also where a window smaller than the picture
// does not show it: strokes and figures go on past the view's edge, a fill reaches every
// connected pixel, and an undo restores all of it.
TEST_F(PictureSizeTest, ToolsReachTheWholePicture) {
    const auto painted = [](int, int) { return Painted(0); };
    // A line across the view, drawn while it was small: the fill goes round its end.
    const auto divided = [](int w, int) {
        return TPixelRule([w](int x, int y) { return y == 50 && x < w ? Ink : clKeyColor; });
    };
    const std::vector<ToolCase> cases = {
        {"pen past the right edge", &TMain::PenBtn, painted,
         [](int, int) {
             return std::vector<QPoint>{{200, 100}, {Far, 100}};
         },
         [](int, int) {
             return [](int x, int y) { return y == 100 && x >= 200 ? Ink : LayerColour(0, x, y); };
         }},
        {"line past the bottom-right corner", &TMain::SpeedButton5, painted,
         [](int w, int h) {
             return std::vector<QPoint>{{w - 30, h - 30}, {w + 15, h + 15}};
         },
         [](int w, int h) {
             return [w, h](int x, int y) {
                 return x - (w - 30) == y - (h - 30) && x >= w - 30 && x < w + 15
                            ? Ink
                            : LayerColour(0, x, y);
             };
         }},
        {"filled rectangle dragged past the corner", &TMain::SpeedButton3, painted,
         [](int w, int h) {
             return std::vector<QPoint>{{w - 40, h - 30}, {w + 20, h + 20}};
         },
         [](int w, int h) {
             return [w, h](int x, int y) {
                 return InBox(x, y, w - 40, h - 30, w + 20, h + 20) ? Ink : LayerColour(0, x, y);
             };
         }},
        {"brush at the view's right edge", &TMain::SpeedButton2, painted,
         [](int w, int) {
             return std::vector<QPoint>{{w - 20, 60}};
         },
         [](int w, int) {
             return [w](int x, int y) {
                 return InDot(x, y, w - 20, 60, 5) ? Ink : LayerColour(0, x, y);
             };
         }},
        {"eraser near the view's corner", &TMain::SpeedButton7, painted,
         [](int w, int h) {
             return std::vector<QPoint>{{w - 20, h - 20}};
         },
         [](int w, int h) {
             return [w, h](int x, int y) {
                 return InDot(x, y, w - 20, h - 20, 20) ? clKeyColor : LayerColour(0, x, y);
             };
         }},
        {"fill above a line across the view", &TMain::FillBtn, divided,
         [](int, int) {
             return std::vector<QPoint>{{10, 10}};
         },
         [](int, int) { return [](int, int) { return Ink; }; }},
        {"fill of a painted pixel", &TMain::FillBtn, painted,
         [](int w, int) {
             return std::vector<QPoint>{{w - 20, 7}};
         },
         [](int w, int) {
             return
                 [w](int x, int y) { return x == w - 20 && y == 7 ? Ink : LayerColour(0, x, y); };
         }},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        const int w = StartW - 120;
        const int h = MinH + 5;
        ASSERT_NO_FATAL_FAILURE(CanvasTo(w, h));
        const TPixelRule before = c.layer(w, h);
        PaintLayer(0, before);
        const TPixelRule expected = c.shown(w, h);
        Main->SetColor(Ink);
        Choose(c.tool);
        Mouse.Gesture(Main->LayerList, c.gesture(w, h));
        EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), expected)) << "in the small window";
        ExpectShown();
        ASSERT_NO_FATAL_FAILURE(CanvasTo(StartW, StartH));
        EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), expected)) << "after regrowing";
        ExpectShown();
        ListKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), before)) << "undone";
    }
}

// A piece dropped partly past the view of a small window pastes all of itself: the picture
// goes on beyond the view.
TEST_F(PictureSizeTest, APieceDroppedPartlyPastTheViewPastesAllOfIt) {
    const int w = StartW - 120;
    const int h = MinH + 5;
    ASSERT_NO_FATAL_FAILURE(CanvasTo(w, h));
    PaintLayer(0, Painted(0));
    Choose(&TMain::RectSelectBtn);
    Mouse.Gesture(Main->LayerList, {{10, 20}, {30, 35}});
    ASSERT_NE(Main->FloatPart, nullptr);
    // The grabbed pixel (10, 20) goes to (w - 5, h - 4).
    WinDrag({{10, 20}, {w - 5, h - 4}});
    ASSERT_EQ(Main->FloatPart, nullptr);
    // The piece's transparent pixels leave the layer's own.
    EXPECT_TRUE(PixelsAre(*Layer(0).ToBitmap(), [&](int x, int y) {
        const TColor piece = LayerColour(0, 10 + x - (w - 5), 20 + y - (h - 4));
        return InBox(x, y, w - 5, h - 4, w + 15, h + 11) && piece != clKeyColor
                   ? piece
                   : LayerColour(0, x, y);
    }));
}

struct PanelOp {
    enum { Add, Ins, Del, Undo, Redo, Canvas } kind;
    QSize canvas = {};
};

// Layers added, inserted, deleted, undone and redone while the picture is larger than the
// canvas, or while the window grows, all keep the picture's size and their pixels.
TEST_F(PictureSizeTest, LayerButtonsKeepEveryLayerAtThePictureSize) {
    struct Case {
        const char* name;
        std::vector<PanelOp> ops;
        QSize picture;
    };
    const QSize small(200, MinH + 12);
    const QSize large(StartW + 100, StartH + 80);
    using Op = PanelOp;
    const std::vector<Case> cases = {
        {"Add, Ins and Del on a small canvas",
         {{Op::Canvas, small}, {Op::Add}, {Op::Ins}, {Op::Del}, {Op::Canvas, {StartW, StartH}}},
         {StartW, StartH}},
        {"Del undone on a small canvas",
         {{Op::Canvas, small}, {Op::Del}, {Op::Undo}, {Op::Canvas, {StartW, StartH}}},
         {StartW, StartH}},
        {"Del undone after the window grew", {{Op::Del}, {Op::Canvas, large}, {Op::Undo}}, large},
        {"Del redone after the window grew",
         {{Op::Del}, {Op::Undo}, {Op::Canvas, large}, {Op::Redo}, {Op::Undo}},
         large},
        {"Add redone after the window grew",
         {{Op::Add}, {Op::Undo}, {Op::Canvas, large}, {Op::Redo}},
         large},
        {"Ins redone after the window grew, then shrunk",
         {{Op::Ins}, {Op::Undo}, {Op::Canvas, large}, {Op::Redo}, {Op::Canvas, small}},
         large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        PaintThree(*this);
        std::map<const TImageLayer*, int> painted;
        for (int i = 0; i < 3; ++i)
            painted[&Layer(i)] = i;
        // Row 1 is the hidden middle layer.
        Main->LayerListBox->SetItemIndex(1);
        Main->LayerListBoxClick(Main->LayerListBox);
        for (const PanelOp& op : c.ops) {
            switch (op.kind) {
            case Op::Add:
                QTest::mouseClick(Main->AddLayerBtn, Qt::LeftButton);
                break;
            case Op::Ins:
                QTest::mouseClick(Main->InsLayerBtn, Qt::LeftButton);
                break;
            case Op::Del:
                QTest::mouseClick(Main->DelLayerBtn, Qt::LeftButton);
                break;
            case Op::Undo:
                ListKey(Qt::Key_Z, Qt::ControlModifier);
                break;
            case Op::Redo:
                ListKey(Qt::Key_Y, Qt::ControlModifier);
                break;
            case Op::Canvas:
                ASSERT_NO_FATAL_FAILURE(CanvasTo(op.canvas.width(), op.canvas.height()));
                break;
            }
        }
        ExpectPictureSize(c.picture.width(), c.picture.height());
        for (int i = 0; i < Main->Document.Stack().Count(); ++i) {
            const auto it = painted.find(&Layer(i));
            EXPECT_TRUE(PixelsAre(*Layer(i).ToBitmap(), it == painted.end()
                                                            ? TPixelRule(Solid(clKeyColor))
                                                            : Painted(it->second)))
                << "layer " << i;
        }
        ExpectShown();
        // Every record of a save has the picture's size.
        TMemoryStream stream;
        SaveToStream(Main->Document.Stack(), stream);
        const std::size_t record =
            1 + 54 + std::size_t((c.picture.width() * 3 + 3) / 4 * 4 * c.picture.height());
        EXPECT_EQ(stream.Bytes().size(), 4 + record * std::size_t(Main->Document.Stack().Count()));
    }
}

// The screen export as the writer must store it: the visible layers over white, 32-bit, at
// the canvas's size.
TBytes ExportOf(int width, int height,
                const std::vector<std::pair<std::uint8_t, TPixelRule>>& layers) {
    return PictureBytes(*MakePicture(
        width, height,
        [&](int x, int y) {
            TColor colour = clWhite;
            for (const auto& [visible, rule] : layers)
                if (visible != 0 && rule(x, y) != clKeyColor)
                    colour = rule(x, y);
            return colour;
        },
        pf32bit));
}

// A file saved from a larger picture loads whole; saved again, every record comes out at the
// picture's size, byte for byte as the file had it when its records had that size. The
// screen export has the canvas's size, whatever the picture's.
TEST_F(PictureSizeTest, LayerFilesKeepEveryRecordWholeAndTheExportHasTheCanvasSize) {
    struct Record {
        std::uint8_t visible;
        QSize size;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        QSize picture;
    };
    const std::vector<Case> cases = {
        {"records larger than the canvas",
         {{1, {StartW + 94, StartH + 57}},
          {0, {StartW + 94, StartH + 57}},
          {2, {StartW + 94, StartH + 57}}},
         {StartW + 94, StartH + 57}},
        {"records of mixed sizes",
         {{1, {StartW + 94, 100}}, {1, {50, StartH + 57}}},
         {StartW + 94, StartH + 57}},
        {"a record wider, a record smaller than the canvas",
         {{1, {StartW + 1, 10}}, {1, {30, 20}}},
         {StartW + 1, StartH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
        TBytes original;
        PutU32(original, std::uint32_t(c.records.size()));
        TBytes resaved = original;
        std::vector<std::pair<std::uint8_t, TPixelRule>> layers;
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            const Record& r = c.records[i];
            const TPixelRule rule = Painted(int(i), r.size.width(), r.size.height());
            Append(original,
                   LayerRecord(r.visible,
                               PictureBytes(*MakePicture(r.size.width(), r.size.height(), rule))));
            Append(resaved,
                   LayerRecord(r.visible, PictureBytes(*MakePicture(c.picture.width(),
                                                                    c.picture.height(), rule))));
            layers.emplace_back(r.visible, rule);
        }
        ASSERT_TRUE(WriteFileBytes(Dir.Path("in.ilf"), original));

        ASSERT_NO_FATAL_FAILURE(Run({TModalAnswer::Type(Path("in.ilf"))}, &TMain::M_Load));
        ASSERT_EQ(Main->Document.Stack().Count(), int(c.records.size()));
        EXPECT_EQ(Main->LayerList->size(), QSize(StartW, StartH)) << "the window keeps its size";
        ExpectPictureSize(c.picture.width(), c.picture.height());
        for (int i = 0; i < Main->Document.Stack().Count(); ++i) {
            EXPECT_EQ(Layer(i).VisibleByte(), c.records[std::size_t(i)].visible);
            EXPECT_TRUE(PixelsAre(*Layer(i).ToBitmap(), layers[std::size_t(i)].second))
                << "layer " << i;
        }
        ExpectShown();

        QFile::remove(Path("out.ilf"));
        ASSERT_NO_FATAL_FAILURE(Run({TModalAnswer::Type(Path("out.ilf"))}, &TMain::M_SaveAs));
        EXPECT_TRUE(ReadFileBytes(Dir.Path("out.ilf")) == resaved) << "the saved layer file";

        // The export, at the start canvas and at a small one; shrinking changes no record.
        for (QSize canvas : {QSize(StartW, StartH), QSize(150, MinH + 2)}) {
            SCOPED_TRACE(testing::Message() << canvas.width() << " x " << canvas.height());
            ASSERT_NO_FATAL_FAILURE(CanvasTo(canvas.width(), canvas.height()));
            // Removed first: the dialog would ask before replacing it.
            QFile::remove(Path("screen.bmp"));
            ASSERT_NO_FATAL_FAILURE(
                Run({TModalAnswer::Type(Path("screen.bmp"))}, &TMain::M_SaveImage));
            EXPECT_TRUE(ReadFileBytes(Dir.Path("screen.bmp")) ==
                        ExportOf(canvas.width(), canvas.height(), layers))
                << "the exported screen";
        }
        QFile::remove(Path("again.ilf"));
        ASSERT_NO_FATAL_FAILURE(Run({TModalAnswer::Type(Path("again.ilf"))}, &TMain::M_SaveAs));
        EXPECT_TRUE(ReadFileBytes(Dir.Path("again.ilf")) == resaved)
            << "the layer file saved from the small canvas";
    }
}

} // namespace

// A window grown past what the memory budget lets the layers grow to leaves the layers as
// they are: the canvas stops at the picture, the screen is black beyond it, and the user is
// told once; with memory back, the next resize grows the layers as usual.
TEST_F(PictureSizeTest, AWindowGrownPastTheMemoryBudgetKeepsTheLayersAndSaysSoOnce) {
    PaintThree(*this);
    {
        const TMemoryBudget none(1);
        TModalDriver user({TModalAnswer::Close()});
        ASSERT_TRUE(user.Run([this] {
            CanvasTo(StartW + 100, StartH + 40);
            CanvasTo(StartW + 160, StartH + 60);
            QTest::qWait(50);
        }));
        ASSERT_EQ(user.Messages().size(), 1);
        EXPECT_TRUE(user.Messages()[0].startsWith("메모리가 부족하여"))
            << user.Messages()[0].toStdString();
        ExpectPictureSize(StartW, StartH);
        EXPECT_EQ(Main->Document.Stack().Frame().ClientRect(), (TRect{0, 0, StartW, StartH}));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(PixelsAre(*Layer(i).ToBitmap(), Painted(i))) << "layer " << i;
        const auto composed = ComposedFromScratch(Main->Document.Stack());
        const auto screen = ScreenPicture(Main->LayerList);
        EXPECT_TRUE(PixelsAre(*screen, [&composed](int x, int y) {
            return x < StartW && y < StartH ? composed->GetPixel(x, y) : clBlack;
        }));
    }
    ASSERT_NO_FATAL_FAILURE(CanvasTo(StartW + 170, StartH + 70));
    ExpectPictureSize(StartW + 170, StartH + 70);
    ExpectShown();
}
