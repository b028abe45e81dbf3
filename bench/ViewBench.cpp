// Looking around a large picture: a 8192 x 8192 picture of 16 dense layers (StackContent.h)
// seen through a 1920 x 1080 view. A scroll step of 64 screen pixels, a zoom step in and out,
// and a brush move at 800 % each compose what the view newly shows and draw the view's
// screen pixels from the composite, as the view's paint does; each is set against the full
// dense composite of a 1920 x 1080 picture measured in the same run. Below 100 % the view
// reads every picture pixel it shows (ReducedPicture.h): the zoom step from 100 % to 12.5 %,
// which composes the whole picture anew, and a repaint of the whole view at 12.5 % are set
// against the same composite. The process's peak memory is reported beside the layers'
// bytes.

#include "BenchSupport.h"
#include "StackContent.h"
#include "StrokeHost.h"
#include "platform/RowStride.h"
#include "tools/ToolEngine.h"
#include "views/ReducedPicture.h"
#include "views/ViewGeometry.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <numeric>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Side = 8192;
constexpr QSize ViewSize(1920, 1080);
constexpr int ScrollStep = 64;
constexpr int Steps = 40;

// The view's screen: what its paint draws, each picture pixel a square of the zoom's size
// (nearest neighbour, as the view draws it).
class TScreen {
public:
    TScreen() : FImage(ViewSize, QImage::Format_RGB32) {}

    // Draws the view's area (all of it by default) from the composite.
    void Draw(TLayerStack& stack, const TViewGeometry& view, QRect area = {}) {
        if (area.isNull())
            area = QRect(QPoint(0, 0), ViewSize);
        TBitmap& picture = stack.Composite().Picture();
        const QImage image(picture.ScanLine(0), picture.Width(), picture.Height(),
                           qsizetype(picture.Stride()), QImage::Format_RGB32);
        const TPoint first = view.ToPicture(area.topLeft());
        const TPoint last = view.ToPicture(area.bottomRight());
        const TRect source =
            IntersectRect({first.X, first.Y, last.X + 1, last.Y + 1}, stack.PictureRect());
        QPainter painter(&FImage);
        painter.setClipRect(area);
        painter.drawImage(
            view.ToView(source), image,
            QRect(source.Left, source.Top, int(source.Width()), int(source.Height())));
    }

    // The same below 100 %, where each screen pixel stands for the picture pixels it covers.
    void DrawReduced(TLayerStack& stack, const TViewGeometry& view) {
        const QRect area = QRect(QPoint(0, 0), ViewSize) & view.ToView(stack.PictureRect());
        QPainter painter(&FImage);
        painter.drawImage(area.topLeft(), ReducedPicture(stack.Composite().Picture(), view, area));
    }

private:
    QImage FImage;
};

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The picture, shown at 100 % at its centre; all else stale. It was composed whole once, as
// an editor that has been looked around in has it: the composite's memory is in use.
void Prepare(TLayerStack& stack, TViewGeometry& view) {
    PrepareStack(stack, TStackContent::Dense, Side, Side);
    stack.Frame().SetFixedSize(true);
    stack.Composite().Paint();
    view.SetPicture({Side, Side});
    view.SetView(ViewSize);
    view.SetScroll({Side / 2, Side / 2});
    stack.Composite().SetShownRect(view.Shown());
    stack.Repaint();
    // The first composite after the layers were written finds out what they hold.
    stack.Composite().Paint();
}

// Zooms without measuring, then makes every part of the picture but the shown one stale
// again as a change of the whole picture does.
void Restale(TLayerStack& stack, TViewGeometry& view, double zoom) {
    view.ZoomAt(zoom, QPoint(ViewSize.width() / 2, ViewSize.height() / 2));
    stack.Composite().SetShownRect(view.Shown());
    stack.LayerChange(nullptr);
    stack.SetAutoRepaint(true);
    stack.SetAutoRepaint(false);
}

void BM_LargePictureView(benchmark::State& state) {
    const double composite = DenseCompositeMicroseconds(ViewSize.width(), ViewSize.height());
    TLayerStack stack;
    TViewGeometry view;
    Prepare(stack, view);
    if (stack.PictureWidth() != Side) {
        state.SkipWithError("the picture did not reach its size");
        return;
    }
    // A window shows its view before anyone scrolls it.
    TScreen screen;
    screen.Draw(stack, view);
    const QPoint centre(ViewSize.width() / 2, ViewSize.height() / 2);
    std::vector<double> scrolls;
    std::vector<double> zoomIns;
    std::vector<double> zoomOuts;
    std::vector<double> zoomOutComposes;
    std::vector<double> moves;
    std::vector<double> lowZooms;
    std::vector<double> lowPaints;
    for (auto _ : state) {
        // Scroll steps across parts never shown.
        for (int i = 0; i < Steps; ++i)
            scrolls.push_back(ElapsedMicrosecondsOf([&] {
                view.SetScroll(view.Scroll() + QPoint(ScrollStep, 0));
                stack.Composite().SetShownRect(view.Shown());
                screen.Draw(stack, view);
            }));
        // 100 % to 200 % shows a part already composed; 200 % back to 100 % after the rest
        // went stale composes three quarters of the view anew.
        for (int i = 0; i < Steps / 4; ++i) {
            Restale(stack, view, 1);
            zoomIns.push_back(ElapsedMicrosecondsOf([&] {
                view.ZoomAt(2, centre);
                stack.Composite().SetShownRect(view.Shown());
                screen.Draw(stack, view);
            }));
            Restale(stack, view, 2);
            double composed = 0;
            zoomOuts.push_back(ElapsedMicrosecondsOf([&] {
                view.ZoomAt(1, centre);
                composed =
                    ElapsedMicrosecondsOf([&] { stack.Composite().SetShownRect(view.Shown()); });
                screen.Draw(stack, view);
            }));
            zoomOutComposes.push_back(composed);
        }
        // 100 % to 12.5 %: the whole picture composed over clKeyColor and drawn reduced; then
        // the whole view drawn again, as a window that was covered repaints it.
        for (int i = 0; i < Steps / 8; ++i) {
            Restale(stack, view, 1);
            stack.Composite().SetCheckerBackdrop(true);
            stack.Composite().SetShownRect(view.Shown());
            lowZooms.push_back(ElapsedMicrosecondsOf([&] {
                view.ZoomAt(0.125, centre);
                stack.Composite().SetCheckerBackdrop(false);
                stack.Composite().SetShownRect(view.Shown());
                screen.DrawReduced(stack, view);
            }));
            lowPaints.push_back(ElapsedMicrosecondsOf([&] { screen.DrawReduced(stack, view); }));
        }
        stack.Composite().SetCheckerBackdrop(true);
        // A brush move at 800 %: the layers' change composed and drawn where it shows.
        Restale(stack, view, 8);
        stack.SetAutoRepaint(true);
        stack.SetItemIndex(StackLayers / 2);
        stack.Composite().OnShow = [&](const TRect& area) {
            screen.Draw(stack, view, view.ToView(area));
        };
        TStrokeHost host;
        TToolEngine engine;
        const TPoint start = view.ToPicture({200, 200});
        engine.Press(stack, host, tkBrush, start);
        TPoint point = start;
        for (int i = 1; i <= Steps; ++i) {
            point = {start.X + i, start.Y + i / 2};
            moves.push_back(ElapsedMicrosecondsOf([&] { engine.Move(stack, host, point); }));
        }
        engine.Release(stack, host, point);
        stack.Composite().OnShow = nullptr;
        stack.SetAutoRepaint(false);
    }
    const double layerBytes =
        double(StackLayers + 1) * double(RowStride(Side, 24)) * Side / (1024.0 * 1024.0);
    state.counters["composite_1080p_us"] = composite;
    state.counters["scroll_ratio"] = Median(scrolls) / composite;
    // Most steps show tiles composed already; every fourth composes a new column of tiles.
    state.counters["scroll_mean_ratio"] =
        std::accumulate(scrolls.begin(), scrolls.end(), 0.0) / double(scrolls.size()) / composite;
    state.counters["scroll_max_ratio"] =
        *std::max_element(scrolls.begin(), scrolls.end()) / composite;
    state.counters["zoom_in_ratio"] = Median(zoomIns) / composite;
    state.counters["zoom_out_ratio"] = Median(zoomOuts) / composite;
    state.counters["zoom_out_compose_ratio"] = Median(zoomOutComposes) / composite;
    state.counters["brush_800_ratio"] = Median(moves) / composite;
    state.counters["zoom_eighth_ratio"] = Median(lowZooms) / composite;
    state.counters["paint_eighth_ratio"] = Median(lowPaints) / composite;
    state.counters["layers_MB"] = layerBytes;
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["peak_ratio"] = (PeakMegabytes() - 64) / layerBytes;
}
BENCHMARK(BM_LargePictureView)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
