// The tool engine: tool buttons, drawing colour and the canvas's mouse handlers.
//
// Every gesture draws on the stack's work layer, which the stack composites directly above
// the current layer; the release commits it to the current layer or, for the two selection
// tools, lifts the selected pixels into the floating piece.

#include "controls/TColorPanel.h"
#include "controls/TSpeedButton.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_Main.h"
#include "window/Tessaro_MainState.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <algorithm>
#include <utility>

namespace {

constexpr int BrushWidth = 5;
constexpr int EraserWidth = 20;

const QString HiddenLayerNote = QStringLiteral("숨겨진 레이어에는 그릴 수 없습니다");

QColor ToQColor(TColor color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TColor FromQColor(const QColor& color) {
    return RGB(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
}

TImageLayer* CurrentLayer() {
    return LayerList->GetLayer(LayerList->ItemIndex());
}

// Pen and brush of the work layer for a tool. The width is set by the press itself, as it
// outlives the gesture. The brush colour goes before its style: a bsClear style also makes
// the colour white, and a colour set under bsClear would make the brush solid again.
void SetDrawingTools(TCanvas& canvas, std::uint8_t tool) {
    TColor penColor = CurrentColor;
    TPenStyle penStyle = psSolid;
    TColor brushColor = CurrentColor;
    TBrushStyle brushStyle = bsSolid;
    if (tool == tkRectSelect || tool == tkFreeSelect) {
        penColor = clWhite;
        penStyle = psDot;
        brushColor = clBlack;
        brushStyle = bsClear;
    } else if (tool == tkEraser) {
        penColor = clKeyColor;
        brushColor = clKeyColor;
    }
    canvas.Pen.Color = penColor;
    canvas.Pen.Style = penStyle;
    canvas.Brush.SetColor(brushColor);
    canvas.Brush.SetStyle(brushStyle);
}

// Rubber-band figures are cleared and redrawn on every move; holding the repaints back
// shows each move once, and never the cleared work layer. Only the previous figure's box
// is cleared, which leaves the same pixels as clearing the whole layer, and the repaint
// covers just the old and the new figure.
template <typename Draw> void RedrawFigure(TImageLayer& work, Draw&& draw) {
    LayerList->SetAutoRepaint(false);
    work.ClearRect(FigureBox);
    draw(work.GetCanvas());
    FigureBox = work.Bitmap().LastChange();
    LayerList->SetAutoRepaint(true);
}

} // namespace

void TMain::PenBtnClick(QObject* Sender) {
    if (const auto* button = qobject_cast<TSpeedButton*>(Sender))
        ToolType = std::uint8_t(button->Tag);
}

void TMain::SetColor(TColor Value) {
    ColorPanel->SetColor(Value);
    CurrentColor = Value == clKeyColor ? clBlack : Value;
}

void TMain::ColorPanelClick(QObject*) {
    ColorDialog->setCurrentColor(ToQColor(ColorPanel->Color()));
    if (ColorDialog->exec() == QDialog::Accepted)
        SetColor(FromQColor(ColorDialog->selectedColor()));
}

// A press without a current layer is refused: the fill and eraser would read and clear a
// missing layer, nothing could be committed, and the stack would not show the work layer.
// Refusing here also leaves a floating piece in place.
void TMain::ImageMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft)
        return;
    TImageLayer* const current = CurrentLayer();
    if (current == nullptr)
        return;
    // What a drawing tool does to a hidden layer cannot be seen, so it is not done, and the
    // user is told why. The selection tools and the eyedropper still work.
    if (ToolType >= tkPen && ToolType <= tkEraser && !current->Visible()) {
        ShowNote(HiddenLayerNote);
        return;
    }
    // A gesture that goes ahead answers the note.
    NoteLabel->hide();
    Drawing = true;
    FigureBox = {};
    // The whole gesture, from here to the release, is one step of the history.
    LayerList->Document().BeginEdit();
    // Discarded, not pasted: the pixels it holds are gone.
    ReleaseFloatPart();
    StartPoint = {X, Y};
    TImageLayer& work = LayerList->WorkLayer();
    work.SetVisible(true);
    TCanvas& canvas = work.GetCanvas();
    switch (ToolType) {
    case tkFreeSelect:
        LassoPoints.assign(1, TPoint{X, Y});
        canvas.MoveTo(X, Y);
        break;
    case tkBrush:
        canvas.Pen.Width = BrushWidth;
        break;
    case tkFill:
        current->DrawTo(canvas, LayerList->ClientRect(), LayerList->ClientRect());
        break;
    case tkEraser:
        // The work layer holds the pixels during the gesture; the commit puts back all but
        // the erased ones. Only the shown part of the picture takes part, like every stroke.
        canvas.Pen.Width = EraserWidth;
        current->DrawTo(canvas, LayerList->ClientRect(), LayerList->ClientRect());
        LayerList->Document().SaveForUndo(*current, LayerList->ClientRect());
        current->ClearRect(LayerList->ClientRect());
        break;
    default:
        break;
    }
    SetDrawingTools(canvas, ToolType);
    ImageMouseMove(Sender, Shift, X, Y);
}

void TMain::ImageMouseMove(QObject*, TShiftState, int X, int Y) {
    if (!Drawing)
        return;
    // Inclusive upper bounds: the point may lie one past the last column or row.
    X = std::clamp(X, 0, LayerList->width());
    Y = std::clamp(Y, 0, LayerList->height());
    TImageLayer& work = LayerList->WorkLayer();
    TCanvas& canvas = work.GetCanvas();
    switch (ToolType) {
    case tkRectSelect:
    case tkRectangle:
        RedrawFigure(work, [&](TCanvas& c) { c.Rectangle(StartPoint.X, StartPoint.Y, X, Y); });
        break;
    case tkFreeSelect:
        // The open outline only ever grows by its newest segment, and the work layer holds
        // nothing else, so drawing that segment (the dots continuing from the last one)
        // leaves exactly the pixels a redraw of the whole outline would, at a cost that does
        // not grow with the outline.
        LassoPoints.push_back({X, Y});
        canvas.LineTo(X, Y);
        break;
    case tkPen:
    case tkBrush:
    case tkEraser:
        canvas.MoveTo(StartPoint.X, StartPoint.Y);
        canvas.LineTo(X, Y);
        StartPoint = {X, Y};
        break;
    case tkFill:
        // Only what the canvas shows takes part: the hidden part of the work layer holds
        // none of the layer's pixels.
        canvas.FloodFill(X, Y, canvas.Pixels(X, Y), fsSurface, LayerList->ClientRect());
        break;
    case tkEllipse:
        RedrawFigure(work, [&](TCanvas& c) { c.Ellipse(StartPoint.X, StartPoint.Y, X, Y); });
        break;
    case tkLine:
        RedrawFigure(work, [&](TCanvas& c) {
            c.MoveTo(StartPoint.X, StartPoint.Y);
            c.LineTo(X, Y);
        });
        break;
    case tkPicker:
        // One past the right or bottom edge there is no pixel: the colour stays as it was.
        if (const TColor shown = LayerList->Canvas().Pixels(X, Y); shown != clInvalid)
            SetColor(shown);
        break;
    default:
        break;
    }
}

// Any button's release ends the gesture, also the left release at (-1, -1) that stands
// for a mouse grab the system took away.
void TMain::ImageMouseUp(QObject*, TMouseButton, TShiftState, int X, int Y) {
    if (!Drawing)
        return;
    X = std::clamp(X, 0, LayerList->width());
    Y = std::clamp(Y, 0, LayerList->height());
    TImageLayer& work = LayerList->WorkLayer();
    // Looked up again: the press made sure of a current layer, but a layer file loaded
    // meanwhile may have replaced the stack. Without one the gesture just ends.
    TImageLayer* const current = CurrentLayer();
    // The commit and the hiding and clearing of the work layer show as one repaint. A lift
    // repaints once by itself, before the rubber band goes.
    if (current && ToolType < tkPen)
        Lift(*current, X, Y);
    LayerList->SetAutoRepaint(false);
    TLayerStack& document = LayerList->Document();
    if (current && ToolType >= tkPen) {
        document.SaveForUndo(*current,
                             IntersectRect(document.WorkDrawn(), LayerList->ClientRect()));
        work.DrawTo(current->GetCanvas(), LayerList->ClientRect(), LayerList->ClientRect());
    }
    if (ToolType == tkBrush || ToolType == tkEraser)
        work.GetCanvas().Pen.Width = 1;
    work.SetVisible(false);
    work.Clear();
    Drawing = false;
    LayerList->SetAutoRepaint(true);
    // Undo while the piece floats also fills the hole its lift cut.
    if (document.EndEdit() && FloatPart != nullptr && ToolType < tkPen)
        FloatPartHole = document.History().StateId();
}

// The release of a selection tool: the rectangle, or the closed outline, is lifted from the
// current layer into the floating piece unless it is empty.
void TMain::Lift(TImageLayer& current, int X, int Y) {
    if (ToolType == tkRectSelect) {
        const TRect r{std::min(StartPoint.X, X), std::min(StartPoint.Y, Y),
                      std::max(StartPoint.X, X), std::max(StartPoint.Y, Y)};
        if (r.IsEmpty())
            return;
        if (AutoCutCheckBox->isChecked())
            LayerList->Document().SaveForUndo(current, r);
        LiftRect(current.GetCanvas(), r, LayerList->x() + r.Left, LayerList->y() + r.Top,
                 AutoCutCheckBox->isChecked());
    } else if (!LassoPoints.empty()) {
        // The release point is not part of the outline; the first point closes it.
        LassoPoints.push_back(LassoPoints.front());
        const auto [minX, maxX] = std::ranges::minmax(LassoPoints, {}, &TPoint::X);
        const auto [minY, maxY] = std::ranges::minmax(LassoPoints, {}, &TPoint::Y);
        const TRect r{minX.X, minY.Y, maxX.X + 1, maxY.Y + 1};
        if (AutoCutCheckBox->isChecked())
            LayerList->Document().SaveForUndo(current, r);
        LiftPolygon(current.GetCanvas(), LassoPoints, LayerList->x() + r.Left,
                    LayerList->y() + r.Top, AutoCutCheckBox->isChecked());
    }
}
