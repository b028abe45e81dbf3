// The selected pixels: "선택 해제" and "선택 반전" in the Edit menu, Delete, the selection
// mode the keys make, shown in the status bar and the pointer, and the drag that moves the
// selected pixels.

#include "tools/ToolEngine.h"
#include "views/ImageLayerList.h"
#include "window/Tessaro_Main.h"
#include "window/WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <functional>
#include <utility>

namespace {

// The tools for which the modifier keys choose a selection mode and a press inside the selected
// pixels can start a mask drag.
bool IsSelectionTool(std::uint8_t tool) {
    return tool == tkRectSelect || tool == tkFreeSelect || tool == tkWand;
}

// Replace gives an empty text, which blanks the status bar's label when no mode key is held.
QString ModeText(TSelectMode mode) {
    switch (mode) {
    case TSelectMode::Add:
        return QCoreApplication::translate("TMain", "선택에 더하기");
    case TSelectMode::Subtract:
        return QCoreApplication::translate("TMain", "선택에서 빼기");
    case TSelectMode::Intersect:
        return QCoreApplication::translate("TMain", "선택과 겹치는 곳");
    case TSelectMode::Replace:
    default:
        return {};
    }
}

// A cross with the mode's sign beside it: +, - or x, black edged in white so that it shows
// on any picture.
QCursor ModeCursor(TSelectMode mode) {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Runs the drawing twice, a white pen 3 wide and then a black one 1 wide on the same lines,
    // which leaves a white pixel on either side of the black.
    const auto stroke = [&](const std::function<void()>& draw) {
        painter.setPen(QPen(Qt::white, 3));
        draw();
        painter.setPen(QPen(Qt::black, 1));
        draw();
    };
    stroke([&] {
        painter.drawLine(8, 1, 8, 15);
        painter.drawLine(1, 8, 15, 8);
    });
    stroke([&] {
        // The sign fills the lower right corner, clear of the cross. Subtract gets only the
        // horizontal bar, Add crosses it with a vertical one at x = 18, and Intersect draws two
        // diagonals instead.
        if (mode != TSelectMode::Intersect)
            painter.drawLine(15, 19, 22, 19);
        if (mode == TSelectMode::Add)
            painter.drawLine(18, 16, 18, 22);
        if (mode == TSelectMode::Intersect) {
            painter.drawLine(15, 16, 21, 22);
            painter.drawLine(21, 16, 15, 22);
        }
    });
    painter.end();
    // The hot spot (8, 8) is where the cross's two lines meet, so the pointer acts on the pixel at
    // its centre.
    return QCursor(picture, 8, 8);
}

} // namespace

// M_Edit must exist before this runs. The two commands are added to the window as well as to the
// menu, so their shortcuts belong to the window itself.
void TMain::CreateSelectionCommands() {
    N11 = new QAction(this);
    N11->setSeparator(true);
    M_SelectNone = new QAction(tr("선택 해제"), this);
    M_SelectNone->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(M_SelectNone, &QAction::triggered, this, [this] { M_SelectNoneClick(M_SelectNone); });
    M_InvertSelection = new QAction(tr("선택 반전"), this);
    M_InvertSelection->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    connect(M_InvertSelection, &QAction::triggered, this,
            [this] { M_InvertSelectionClick(M_InvertSelection); });
    for (QAction* action : {M_SelectNone, M_InvertSelection})
        action->setShortcutContext(Qt::WindowShortcut);
    M_Edit->addActions({N11, M_SelectNone, M_InvertSelection});
    addActions({M_SelectNone, M_InvertSelection});
}

// Refused during a gesture: a mask drag that has not lifted yet still needs the mask it started
// on.
void TMain::M_SelectNoneClick(QObject*) {
    if (Drawing || FMaskDrag)
        return;
    Document.SelectNone();
    UpdateEditMenu();
}

void TMain::M_InvertSelectionClick(QObject*) {
    if (Drawing || FMaskDrag)
        return;
    Document.InvertSelection();
    UpdateEditMenu();
}

// Ctrl and Alt count the same. Shift with either gives Intersect, Shift alone Add, either alone
// Subtract, and no key Replace. The tool host asks here too, so the mode shown and the mode
// applied agree.
TSelectMode TMain::SelectModeOf(TShiftState Shift) {
    const bool add = Shift.testFlag(Qt::ShiftModifier);
    const bool subtract = Shift.testFlag(Qt::AltModifier) || Shift.testFlag(Qt::ControlModifier);
    if (add && subtract)
        return TSelectMode::Intersect;
    if (add)
        return TSelectMode::Add;
    return subtract ? TSelectMode::Subtract : TSelectMode::Replace;
}

void TMain::ShowSelectMode(TShiftState Shift) {
    const bool selecting = IsSelectionTool(ToolType);
    const TSelectMode mode = selecting ? SelectModeOf(Shift) : TSelectMode::Replace;
    // Called on every mouse move, so an unchanged mode returns early. UpdateToolOptions resets
    // FShownMode after changing the cursor, which forces the next call through.
    if (FShownMode == mode || SelectModeLabel == nullptr)
        return;
    FShownMode = mode;
    SelectModeLabel->setText(ModeText(mode));
    // Other tools only get the label blanked; their cursor is the one UpdateToolOptions set.
    if (LayerList == nullptr || !selecting)
        return;
    if (mode == TSelectMode::Replace)
        LayerList->unsetCursor();
    else
        LayerList->setCursor(ModeCursor(mode));
}

bool TMain::SelectionKey(const QKeyEvent& Key) {
    // Platforms differ in whether a modifier key's own event counts it as held, so its
    // press counts it and its release does not.
    Qt::KeyboardModifier own = Qt::NoModifier;
    switch (Key.key()) {
    case Qt::Key_Shift:
        own = Qt::ShiftModifier;
        break;
    case Qt::Key_Alt:
        own = Qt::AltModifier;
        break;
    case Qt::Key_Control:
        own = Qt::ControlModifier;
        break;
    default:
        break;
    }
    if (own != Qt::NoModifier) {
        // With Ctrl held, pressing Shift shows Intersect, and releasing it goes back to Subtract.
        ShowSelectMode(Key.type() == QEvent::KeyPress ? Key.modifiers() | own
                                                      : Key.modifiers() & ~own);
        return false;
    }
    // Delete is taken only without modifiers (the keypad's flag is ignored), with a mask and no
    // floating piece. Otherwise false leaves the key to others.
    if (Key.type() != QEvent::KeyPress || Key.key() != Qt::Key_Delete ||
        (Key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || Document.Mask() == nullptr ||
        Document.Selection() != nullptr || Drawing || FMaskDrag || !KeysAreCommands())
        return false;
    Document.ClearSelected();
    UpdateEditMenu();
    return true;
}

// ---- Moving the selected pixels ----------------------------------------------------------

bool TMain::StartMaskDrag(TMouseButton Button, TShiftState Shift, TPoint Point) {
    const TSelectionMask* mask = Document.Mask();
    // False lets ImageMouseDown pass the press on to the tool engine.
    if (Button != mbLeft || !IsSelectionTool(ToolType) ||
        SelectModeOf(Shift) != TSelectMode::Replace || mask == nullptr ||
        !mask->Contains(Point.X, Point.Y) ||
        Document.Stack().GetLayer(Document.Stack().ItemIndex()) == nullptr)
        return false;
    // Nothing is lifted yet, so a press without movement can still end as a click.
    FMaskDrag = TMaskDrag{Point, {mask->Bounds().Left, mask->Bounds().Top}};
    return true;
}

void TMain::MoveMaskDrag(TPoint Point) {
    TMaskDrag& drag = *FMaskDrag;
    if (!drag.Lifted) {
        // Movement within the starting pixel does not count as a drag.
        if (Point == drag.Start)
            return;
        drag.Lifted = true;
        if (!Document.LiftMask(AutoCutCheckBox->isChecked())) {
            // Without a lifted piece the drag is over, and the reference drag must not be used
            // after this reset.
            FMaskDrag.reset();
            return;
        }
        // From here on the origin is the lifted piece's own position, replacing the mask's corner.
        drag.Origin = Document.Selection()->Position();
    }
    if (Document.Selection() != nullptr)
        Document.MoveSelection(
            {drag.Origin.X + Point.X - drag.Start.X, drag.Origin.Y + Point.Y - drag.Start.Y});
}

void TMain::EndMaskDrag(TShiftState Shift) {
    // The caller must have checked that a drag exists. The member is emptied first, so the calls
    // below already run with no drag in progress.
    const TMaskDrag drag = *std::exchange(FMaskDrag, std::nullopt);
    if (drag.Lifted) {
        Document.DropSelection();
        UpdateEditMenu();
        return;
    }
    // A click inside the selection: the wand selects anew there.
    if (ToolType != tkWand)
        return;
    const TToolOptions& options = ToolEngine.Options();
    // The press required Replace, but the mode is read from the keys at release: Shift pressed in
    // between adds the wand's shape.
    Document.Select(Document.WandShape(drag.Start, {options.WandTolerance, options.WandGlobal},
                                       options.WandVisible),
                    SelectModeOf(Shift));
    UpdateEditMenu();
}
