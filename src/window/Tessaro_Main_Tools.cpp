// The tool buttons and their keys, the two colours, the tool options, and the canvas's
// mouse handlers, which hand each gesture to the tool engine (ToolEngine) with the window as
// its host.

#include "controls/TColorPanel.h"
#include "controls/TPaletteStrip.h"
#include "controls/TSpeedButton.h"
#include "tools/ToolEngine.h"
#include "views/BrushCursor.h"
#include "views/ImageLayerList.h"
#include "views/TextBox.h"
#include "window/NoteLabel.h"
#include "window/Tessaro_Main.h"
#include "window/ToolOptionsBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <optional>
#include <utility>

namespace {

QString HiddenLayerNote() {
    return QCoreApplication::translate("TMain", "숨겨진 레이어에는 그릴 수 없습니다");
}
QString NothingToPickNote() {
    return QCoreApplication::translate("TMain", "이곳에는 색이 없습니다");
}

QColor ToQColor(TColor color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TColor FromQColor(const QColor& color) {
    return RGB(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
}

// The window as the tools see it for one mouse event: lifts land in the document's floating
// piece where they were lifted, and a picked colour becomes the colour of the button that
// started the gesture, which also draws.
class TWindowToolHost final : public TToolHost {
public:
    TWindowToolHost(TMain& main, TShiftState shift) : FMain(main), FShift(shift) {}

    TColor Color() const override {
        return FMain.GestureButton == mbRight ? FMain.SecondColor() : FMain.CurrentColor;
    }
    TColor OtherColor() const override {
        return FMain.GestureButton == mbRight ? FMain.CurrentColor : FMain.SecondColor();
    }
    bool Shift() const override { return FShift.testFlag(Qt::ShiftModifier); }
    bool Cut() const override { return FMain.AutoCutCheckBox->isChecked(); }
    TSelectMode SelectMode() const override { return TMain::SelectModeOf(FShift); }
    void Select(TSelectionMask shape, TSelectMode mode) override {
        FMain.Document.Select(std::move(shape), mode);
    }
    const TSelectionMask* Clip() const override { return FMain.Document.Mask(); }

    // A gesture that goes ahead answers the note. A floating piece is discarded, not pasted:
    // the pixels it holds are gone.
    void GestureStarted() override {
        FMain.NoteLabel->hide();
        FMain.Document.DiscardSelection();
    }
    // A new selection lifted replaces the selected pixels, in the gesture's step.
    void LiftRect(TImageLayer& layer, const TRect& rect, bool cut) override {
        FMain.Document.SelectNone();
        FMain.Document.LiftRect(layer.GetCanvas(), rect, {rect.Left, rect.Top}, cut);
    }
    void LiftPolygon(TImageLayer& layer, const std::vector<TPoint>& points, const TRect& box,
                     bool cut) override {
        FMain.Document.SelectNone();
        FMain.Document.LiftPolygon(layer.GetCanvas(), points, {box.Left, box.Top}, cut);
    }
    void PickColor(TColor color) override {
        FMain.GesturePick = color;
        if (FMain.GestureButton == mbRight)
            FMain.SetSecondColor(color);
        else
            FMain.SetColor(color);
    }
    void NothingToPick() override { FMain.NoteLabel->Show(NothingToPickNote()); }

private:
    TMain& FMain;
    TShiftState FShift;
};

} // namespace

// ---- Options and keys ------------------------------------------------------------------------

// The options sit at the right end of the menu bar, no higher than the menus, so the window
// and its layout keep their sizes and places.
void TMain::CreateToolOptions() {
    const int height = MainMenu->sizeHint().height();
    ToolOptionsPanel = new QWidget(MainMenu);
    ToolOptionsPanel->setFixedHeight(height);
    auto* row = new QHBoxLayout(ToolOptionsPanel);
    row->setContentsMargins(0, 1, 4, 1);
    row->setSpacing(4);
    const int controlHeight = height - 2;

    row->addWidget(new QLabel(tr("둘째 색"), ToolOptionsPanel));
    SecondColorPanel = new TColorPanel(ToolOptionsPanel);
    SecondColorPanel->SetColor(clWhite);
    SecondColorPanel->setFixedSize(36, controlHeight);
    SecondColorPanel->setToolTip(tr("둘째 색: 오른쪽 단추로 그립니다 (X: 바꾸기)"));
    SecondColorPanel->OnClick = [this](QObject* sender) { SecondColorPanelClick(sender); };
    row->addWidget(SecondColorPanel);
    row->addSpacing(8);
    ColorPanel->setToolTip(tr("그리기 색 (X: 바꾸기)"));

    ToolOptionsBar = new TToolOptionsBar(ToolEngine.Options(), controlHeight, ToolOptionsPanel);
    ToolOptionsBar->OnChange = [this] { UpdateToolOptions(); };
    ToolOptionsBar->OnTextDone = [this] {
        if (TextBox != nullptr)
            TextBox->setFocus();
        else if (QWidget* focused = QApplication::focusWidget();
                 focused && ToolOptionsBar->isAncestorOf(focused))
            focused->clearFocus();
    };
    row->addWidget(ToolOptionsBar);
    MainMenu->setCornerWidget(ToolOptionsPanel, Qt::TopRightCorner);

    // One letter per tool, in the tool numbers' order; each button's tooltip names its key.
    // The keys act wherever the focus is in the window, except in a text field, which takes
    // the letters as text.
    const std::pair<TSpeedButton*, Qt::Key> tools[] = {
        {RectSelectBtn, Qt::Key_S}, {SpeedButton6, Qt::Key_A}, {PenBtn, Qt::Key_P},
        {SpeedButton2, Qt::Key_B},  {FillBtn, Qt::Key_F},      {SpeedButton3, Qt::Key_R},
        {SpeedButton4, Qt::Key_O},  {SpeedButton5, Qt::Key_L}, {SpeedButton7, Qt::Key_E},
        {SpeedButton1, Qt::Key_I},  {WandBtn, Qt::Key_W},      {TextBtn, Qt::Key_T}};
    const auto key = [this](const QString& text, const QKeySequence& sequence) {
        auto* action = new QAction(text, this);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    for (const auto& [button, letter] : tools) {
        const QKeySequence sequence(letter);
        button->setToolTip(button->text() + QStringLiteral(" (") +
                           sequence.toString(QKeySequence::NativeText) + QStringLiteral(")"));
        QAction* action = key(button->text(), sequence);
        connect(action, &QAction::triggered, this, [this, button] {
            // A gesture keeps its tool to the end.
            if (!Drawing)
                button->click();
        });
        M_ToolKeys.push_back(action);
    }
    M_SwapColors = key(tr("색 바꾸기"), QKeySequence(Qt::Key_X));
    connect(M_SwapColors, &QAction::triggered, this, [this] { M_SwapColorsClick(M_SwapColors); });
    M_NarrowerTool = key(tr("가늘게"), QKeySequence(Qt::Key_BracketLeft));
    connect(M_NarrowerTool, &QAction::triggered, this,
            [this] { M_NarrowerToolClick(M_NarrowerTool); });
    M_WiderTool = key(tr("굵게"), QKeySequence(Qt::Key_BracketRight));
    connect(M_WiderTool, &QAction::triggered, this, [this] { M_WiderToolClick(M_WiderTool); });
}

void TMain::UpdateToolOptions() {
    ToolOptionsBar->ShowTool(ToolType);
    if (LayerList == nullptr)
        return;
    if (ToolType == tkBrush || ToolType == tkEraser)
        LayerList->setCursor(BrushCursor(ToolEngine.Options().Width(ToolType) * LayerList->Zoom()));
    else if (ToolType == tkText)
        LayerList->setCursor(Qt::IBeamCursor);
    else
        LayerList->unsetCursor();
    UpdateTextBox();
    FShownMode.reset();
    ShowSelectMode(QGuiApplication::queryKeyboardModifiers());
}

void TMain::M_SwapColorsClick(QObject*) {
    if (Drawing)
        return;
    const TColor first = ColorPanel->Color();
    SetColor(SecondColorPanel->Color());
    SetSecondColor(first);
}

void TMain::M_NarrowerToolClick(QObject*) {
    if (!Drawing)
        ToolOptionsBar->StepWidth(false);
}

void TMain::M_WiderToolClick(QObject*) {
    if (!Drawing)
        ToolOptionsBar->StepWidth(true);
}

// ---- Tools and colours -----------------------------------------------------------------------

void TMain::PenBtnClick(QObject* Sender) {
    if (const auto* button = qobject_cast<TSpeedButton*>(Sender))
        ToolType = std::uint8_t(button->Tag);
    // Another tool places the text being written.
    if (ToolType != tkText && TextBox != nullptr)
        PlaceText(Sender);
    UpdateToolOptions();
}

void TMain::SetColor(TColor Value) {
    ColorPanel->SetColor(Value);
    PaletteStrip->SetMarked(Value);
    CurrentColor = Value == clKeyColor ? clBlack : Value;
    UpdateTextBox();
}

void TMain::SetSecondColor(TColor Value) {
    SecondColorPanel->SetColor(Value);
}

TColor TMain::SecondColor() const {
    const TColor shown = SecondColorPanel->Color();
    return shown == clKeyColor ? clBlack : shown;
}

void TMain::ColorPanelClick(QObject*) {
    ColorDialog->setCurrentColor(ToQColor(ColorPanel->Color()));
    if (ColorDialog->exec() == QDialog::Accepted)
        SetColor(FromQColor(ColorDialog->selectedColor()));
}

void TMain::SecondColorPanelClick(QObject*) {
    ColorDialog->setCurrentColor(ToQColor(SecondColorPanel->Color()));
    if (ColorDialog->exec() == QDialog::Accepted)
        SetSecondColor(FromQColor(ColorDialog->selectedColor()));
}

// ---- The canvas's mouse ----------------------------------------------------------------------

// The left button draws with the drawing colour, the right one with the second colour; the
// right button selects nothing. A press without a current layer is refused, which also
// leaves a floating piece in place. What a drawing tool does to a hidden layer cannot be
// seen, so it is not done, and the user is told why. A press during a gesture belongs to it.
void TMain::ImageMouseDown(QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbMiddle || Drawing || FMaskDrag)
        return;
    // A click outside the text box places its text, and does nothing else.
    if (TextBox != nullptr) {
        PlaceText(LayerList);
        return;
    }
    if (Button == mbRight &&
        (ToolType == tkRectSelect || ToolType == tkFreeSelect || ToolType == tkWand))
        return;
    // The width typed into the tool options is taken; the keys are the window's again.
    if (QWidget* focused = QApplication::focusWidget();
        focused && ToolOptionsBar->isAncestorOf(focused))
        focused->clearFocus();
    if (ToolType == tkText) {
        if (Button == mbLeft)
            OpenTextBox({X, Y});
        return;
    }
    GestureButton = Button;
    GesturePick.reset();
    ShowSelectMode(Shift);
    if (StartMaskDrag(Button, Shift, {X, Y}))
        return;
    TWindowToolHost host(*this, Shift);
    if (ToolEngine.Press(Document.Stack(), host, ToolType, {X, Y}) ==
        TToolEngine::TPress::HiddenLayer)
        NoteLabel->Show(HiddenLayerNote());
}

void TMain::ImageMouseMove(QObject*, TShiftState Shift, int X, int Y) {
    ShowSelectMode(Shift);
    if (FMaskDrag) {
        MoveMaskDrag({X, Y});
        return;
    }
    TWindowToolHost host(*this, Shift);
    ToolEngine.Move(Document.Stack(), host, {X, Y});
}

// Any button's release ends the gesture, also the left release at (-1, -1) that stands
// for a mouse grab the system took away.
void TMain::ImageMouseUp(QObject*, TMouseButton, TShiftState Shift, int X, int Y) {
    if (FMaskDrag) {
        EndMaskDrag(Shift);
        return;
    }
    TWindowToolHost host(*this, Shift);
    const TToolEngine::TGestureEnd end = ToolEngine.Release(Document.Stack(), host, {X, Y});
    // Undo while the piece floats also fills the hole its lift cut.
    if (end.NewStep && end.Lifted)
        Document.KeepHole();
    if (end.NewStep)
        ColorsDrawn(ToolType, host.Color(), host.OtherColor());
    if (GesturePick)
        UseColor(*std::exchange(GesturePick, std::nullopt));
}
