// The view of the picture: the "보기" menu's zoom and grid, Space for panning, the floating
// piece kept over the picture as the view moves, and the status bar.

#include "tools/ToolEngine.h"
#include "views/ImageLayerList.h"
#include "views/ImagePart.h"
#include "window/Tessaro_Main.h"
#include "window/WindowKeys.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <cstdlib>

namespace {

// The status bar has a height of its own, whatever the font, so the window's client area
// keeps the layout's size above it.
constexpr int StatusBarHeight = 20;

QString Percent(double zoom) {
    return QString::number(zoom * 100, 'g', 5) + QLatin1Char('%');
}

QString Size(int width, int height) {
    return QStringLiteral("%1 × %2").arg(width).arg(height);
}

// The tools whose drag spans a rectangle: the selections and the figures.
bool SpansARectangle(std::uint8_t tool) {
    return tool == tkRectSelect || tool == tkFreeSelect || tool == tkRectangle ||
           tool == tkEllipse || tool == tkLine;
}

} // namespace

void TMain::CreateViewCommands() {
    const auto action = [this](const QString& text, void (TMain::*handler)(QObject*),
                               const QList<QKeySequence>& keys) {
        auto* created = new QAction(text, this);
        created->setShortcuts(keys);
        created->setShortcutContext(Qt::WindowShortcut);
        addAction(created);
        connect(created, &QAction::triggered, this,
                [this, created, handler] { (this->*handler)(created); });
        return created;
    };
    M_ZoomIn =
        action(tr("확대"), &TMain::M_ZoomInClick,
               {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    M_ZoomOut =
        action(tr("축소"), &TMain::M_ZoomOutClick, {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    M_ZoomActual = action(tr("실제 크기 (100%)"), &TMain::M_ZoomActualClick,
                          {QKeySequence(Qt::CTRL | Qt::Key_1)});
    M_ZoomFit =
        action(tr("화면에 맞춤"), &TMain::M_ZoomFitClick, {QKeySequence(Qt::CTRL | Qt::Key_0)});
    N7 = new QAction(this);
    N7->setSeparator(true);
    M_Grid = action(tr("격자"), &TMain::M_GridClick, {});
    M_Grid->setCheckable(true);
    M_Grid->setChecked(true);
    M_View = MainMenu->addMenu(tr("보기"));
    M_View->addActions({M_ZoomIn, M_ZoomOut, M_ZoomActual, M_ZoomFit, N7, M_Grid});

    QStatusBar* bar = statusBar();
    bar->setFixedHeight(StatusBarHeight);
    bar->setSizeGripEnabled(false);
    PointerLabel = new QLabel(bar);
    PictureSizeLabel = new QLabel(bar);
    ZoomLabel = new QLabel(bar);
    DragSizeLabel = new QLabel(bar);
    for (QLabel* label : {PointerLabel, PictureSizeLabel, ZoomLabel, DragSizeLabel}) {
        label->setMinimumWidth(90);
        bar->addWidget(label);
    }
    SelectModeLabel = new QLabel(bar);
    bar->addWidget(SelectModeLabel);
}

void TMain::M_ZoomInClick(QObject*) {
    LayerList->ZoomIn();
}

void TMain::M_ZoomOutClick(QObject*) {
    LayerList->ZoomOut();
}

void TMain::M_ZoomActualClick(QObject*) {
    LayerList->SetZoom(1);
}

void TMain::M_ZoomFitClick(QObject*) {
    LayerList->ZoomToFit();
}

void TMain::M_GridClick(QObject*) {
    LayerList->SetGridVisible(M_Grid->isChecked());
}

void TMain::ViewChanged() {
    if (FloatPart != nullptr) {
        const QPoint origin = LayerList->PictureOrigin();
        FloatPart->SetView({origin.x(), origin.y()}, LayerList->Zoom());
    }
    // The brush's outline and the text box follow the zoom.
    UpdateToolOptions();
    UpdateStatusBar();
}

void TMain::UpdateStatusBar() {
    if (LayerList == nullptr || ZoomLabel == nullptr)
        return;
    const TLayerStack& document = Document.Stack();
    PictureSizeLabel->setText(Size(document.PictureWidth(), document.PictureHeight()));
    ZoomLabel->setText(Percent(LayerList->Zoom()));
}

void TMain::PointerMoved(bool over, TPoint pixel) {
    const TRect picture = Document.Stack().PictureRect();
    PointerLabel->setText(over && picture.Contains(pixel.X, pixel.Y)
                              ? QStringLiteral("%1, %2").arg(pixel.X).arg(pixel.Y)
                              : QString());
    if (!ToolEngine.Drawing())
        FDragStart.reset();
    DragSizeLabel->setText(
        FDragStart ? Size(std::abs(pixel.X - FDragStart->X), std::abs(pixel.Y - FDragStart->Y))
                   : QString());
}

void TMain::TrackDrag(TPoint pixel) {
    if (ToolEngine.Drawing() && SpansARectangle(ToolType))
        FDragStart = pixel;
    else
        FDragStart.reset();
    DragSizeLabel->setText(FDragStart ? Size(0, 0) : QString());
}

// The key's repeats while held are taken too, so that a list with the focus does not toggle
// its row over and over.
bool TMain::PanKey(const QKeyEvent& Key) {
    if (Key.key() != Qt::Key_Space)
        return false;
    if (Key.type() == QEvent::KeyRelease) {
        if (!LayerList->PanKeyHeld())
            return false;
        if (!Key.isAutoRepeat())
            LayerList->SetPanKey(false);
        return true;
    }
    if (LayerList->PanKeyHeld())
        return true;
    if (Key.modifiers() != Qt::NoModifier || Key.isAutoRepeat() || Drawing ||
        !LayerList->PointerOver() || !KeysAreCommands())
        return false;
    LayerList->SetPanKey(true);
    return true;
}
