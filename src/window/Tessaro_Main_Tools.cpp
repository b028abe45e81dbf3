// The tool buttons, the drawing colour, and the canvas's mouse handlers, which hand each
// gesture to the tool engine (ToolEngine) with the window as its host.

#include "controls/TColorPanel.h"
#include "controls/TSpeedButton.h"
#include "tools/ToolEngine.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_Main.h"
#include "window/Tessaro_MainState.h"

#include "window/NoteLabel.h"
#include <QCheckBox>
#include <QColorDialog>

namespace {

const QString HiddenLayerNote = QStringLiteral("숨겨진 레이어에는 그릴 수 없습니다");

QColor ToQColor(TColor color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TColor FromQColor(const QColor& color) {
    return RGB(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
}

// The window as the tools see it: the tools work on the whole picture, lifts land in the
// floating piece, placed over the picture where it was lifted, and a picked colour becomes
// the drawing colour.
class TWindowToolHost final : public TToolHost {
public:
    explicit TWindowToolHost(TMain& main) : FMain(main) {}

    TRect ClientRect() const override { return LayerList->Document().PictureRect(); }
    TColor Color() const override { return CurrentColor; }
    bool Cut() const override { return FMain.AutoCutCheckBox->isChecked(); }

    // A gesture that goes ahead answers the note. A floating piece is discarded, not pasted:
    // the pixels it holds are gone.
    void GestureStarted() override {
        FMain.NoteLabel->hide();
        ReleaseFloatPart();
    }
    void LiftRect(TImageLayer& layer, const TRect& rect, bool cut) override {
        const QPoint at = LayerList->ToScreen({rect.Left, rect.Top});
        FMain.LiftRect(layer.GetCanvas(), rect, at.x(), at.y(), cut);
    }
    void LiftPolygon(TImageLayer& layer, const std::vector<TPoint>& points, const TRect& box,
                     bool cut) override {
        const QPoint at = LayerList->ToScreen({box.Left, box.Top});
        FMain.LiftPolygon(layer.GetCanvas(), points, at.x(), at.y(), cut);
    }
    void PickColor(TColor color) override { FMain.SetColor(color); }

private:
    TMain& FMain;
};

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

// A press without a current layer is refused, which also leaves a floating piece in place.
// What a drawing tool does to a hidden layer cannot be seen, so it is not done, and the user
// is told why.
void TMain::ImageMouseDown(QObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft)
        return;
    TWindowToolHost host(*this);
    if (ToolEngine.Press(LayerList->Document(), host, ToolType, {X, Y}) ==
        TToolEngine::TPress::HiddenLayer)
        NoteLabel->Show(HiddenLayerNote);
}

void TMain::ImageMouseMove(QObject*, TShiftState, int X, int Y) {
    TWindowToolHost host(*this);
    ToolEngine.Move(LayerList->Document(), host, {X, Y});
}

// Any button's release ends the gesture, also the left release at (-1, -1) that stands
// for a mouse grab the system took away.
void TMain::ImageMouseUp(QObject*, TMouseButton, TShiftState, int X, int Y) {
    TWindowToolHost host(*this);
    TLayerStack& document = LayerList->Document();
    const TToolEngine::TGestureEnd end = ToolEngine.Release(document, host, {X, Y});
    // Undo while the piece floats also fills the hole its lift cut.
    if (end.NewStep && FloatPart != nullptr && end.Lifted)
        FloatPart->Piece().SetHole(document.History().StateId());
}
