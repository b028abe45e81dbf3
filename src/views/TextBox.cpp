/*
 * Edits a multi-line text in place over a zoomed picture, with a caret, input method composition
 * and dragging by the mouse. Keys, paste and committed input alter FText and FCaret; the
 * composition stays apart in FPreedit and is spliced in at the caret only for display. An edit or
 * a new place, view, style or colour ends in Changed, which renders the text anew and fits the
 * widget round it. Painting and the caret rectangle then map layout coordinates to the widget
 * through FCovered, so they rely on Changed having run after the last alteration.
 */
#include "views/TextBox.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// The line of text index lies in and where that line starts.
struct TLineAt {
    int Line = 0;
    int Start = 0;
};

TLineAt LineAt(const QString& text, int index) {
    TLineAt at;
    for (int i = 0; i < index && i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n')) {
            ++at.Line;
            at.Start = i + 1;
        }
    return at;
}

// The index of the break that ends the line, or the text's size for the last line. An empty line
// gives start itself.
int LineEnd(const QString& text, int start) {
    const int end = int(text.indexOf(QLatin1Char('\n'), start));
    return end < 0 ? int(text.size()) : end;
}

} // namespace

TTextBox::TTextBox(QWidget* owner) : QWidget(owner) {
    // Qt delivers input method events only to widgets with this attribute.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::SizeAllCursor);
    Changed();
}

TTextBox::~TTextBox() = default;

void TTextBox::SetPlace(TPoint place) {
    FPlace = place;
    Changed();
}

void TTextBox::SetView(TPoint origin, double zoom) {
    FOrigin = origin;
    FZoom = zoom;
    Changed();
}

void TTextBox::SetStyle(const TTextStyle& style) {
    if (style == FStyle)
        return;
    FStyle = style;
    Changed();
}

void TTextBox::SetColour(const QColor& colour) {
    FColour = colour;
    Changed();
}

// FCaret must lie within 0 to FText.size() here; every edit keeps it there.
QString TTextBox::ShownText() const {
    QString shown = FText;
    shown.insert(FCaret, FPreedit);
    return shown;
}

TTextPicture TTextBox::Picture() const {
    return DrawText(ShownText(), FStyle, FColour);
}

// ---- Place and size -----------------------------------------------------------------------

QRect TTextBox::Covered() const {
    const QSize layout = TextLayoutSize(ShownText(), FStyle);
    // The caret after the widest line still shows.
    QRect covered(QPoint(0, 0), QSize(layout.width() + 1, layout.height()));
    if (!FPicture.Image.isNull())
        covered |= QRect(FPicture.Offset, FPicture.Image.size());
    return covered;
}

// Maps a layout point to widget pixels. With FCovered starting at -2 and a zoom of 1.5, layout x 1
// lies 3 from the left, and 4.5 rounds down to Margin + 4.
QPoint TTextBox::ToBox(QPoint layout) const {
    const QPoint from = layout - FCovered.topLeft();
    return {Margin + int(std::floor(from.x() * FZoom)), Margin + int(std::floor(from.y() * FZoom))};
}

// The order matters: Covered reads the new FPicture, and the geometry needs the new FCovered. Left
// and top round down and right and bottom round up, so partly covered screen pixels are included:
// place 3, width 5 and zoom 1.5 span 4.5 to 12, giving 4 to 12 plus the margins.
void TTextBox::Changed() {
    FPicture = Picture();
    FCovered = Covered();
    const int left = int(std::floor((FPlace.X + FCovered.left()) * FZoom));
    const int top = int(std::floor((FPlace.Y + FCovered.top()) * FZoom));
    const int right = int(std::ceil((FPlace.X + FCovered.left() + FCovered.width()) * FZoom));
    const int bottom = int(std::ceil((FPlace.Y + FCovered.top() + FCovered.height()) * FZoom));
    setGeometry(FOrigin.X + left - Margin, FOrigin.Y + top - Margin, right - left + 2 * Margin,
                bottom - top + 2 * Margin);
    update();
    // The input method places its own windows by the caret, so it has to hear of each move while
    // the box has the focus.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont);
}

QRect TTextBox::CaretRect() const {
    const QString shown = ShownText();
    // The caret is shown behind the composition, so its index counts in the shown text, not in
    // FText.
    const int index = FCaret + int(FPreedit.size());
    const TLineAt at = LineAt(shown, index);
    const QFont font = TextFont(FStyle);
    const QFontMetrics metrics(font);
    const QString line = shown.mid(at.Start, LineEnd(shown, at.Start) - at.Start);
    const int width = TextLayoutSize(shown, FStyle).width();
    const int x = TextLineX(font, line, width, FStyle.Alignment) +
                  metrics.horizontalAdvance(line.left(index - at.Start));
    const QPoint top = ToBox({x, at.Line * metrics.lineSpacing()});
    const QPoint bottom = ToBox({x + 1, (at.Line + 1) * metrics.lineSpacing()});
    // QRect's second corner is inclusive, while bottom is the first pixel past the caret.
    return {top, bottom - QPoint(1, 1)};
}

// ---- Painting -----------------------------------------------------------------------------

void TTextBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FPicture.Image.isNull()) {
        const QPoint at = ToBox(FPicture.Offset);
        const QPoint end =
            ToBox(FPicture.Offset + QPoint(FPicture.Image.width(), FPicture.Image.height()));
        painter.drawImage(QRect(at, end - QPoint(1, 1)), FPicture.Image);
    }
    // The preedit text underlined from its start to its end.
    if (!FPreedit.isEmpty()) {
        const QString shown = ShownText();
        const QFont font = TextFont(FStyle);
        const QFontMetrics metrics(font);
        const int width = TextLayoutSize(shown, FStyle).width();
        int start = FCaret;
        // One underline per line the composition touches. With FCaret 3 and "ab\ncd" composed, the
        // first runs from 3 to 5, the second from 6 to 8; end + 1 steps over the break.
        while (start < FCaret + FPreedit.size()) {
            const TLineAt at = LineAt(shown, start);
            const int lineEnd = LineEnd(shown, at.Start);
            const int end = std::min(lineEnd, FCaret + int(FPreedit.size()));
            const QString line = shown.mid(at.Start, lineEnd - at.Start);
            const int x = TextLineX(font, line, width, FStyle.Alignment);
            const int from = x + metrics.horizontalAdvance(line.left(start - at.Start));
            const int to = x + metrics.horizontalAdvance(line.left(end - at.Start));
            const int y =
                at.Line * metrics.lineSpacing() + metrics.ascent() + metrics.underlinePos();
            const QPoint left = ToBox({from, y});
            const QPoint right = ToBox({to, y + 1});
            painter.fillRect(QRect(left, QPoint(right.x() - 1, right.y() - 1)), FColour);
            start = end + 1;
        }
    }
    if (hasFocus())
        painter.fillRect(CaretRect(), FColour);
    // The frame: black and white dots, seen on any picture.
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(Qt::white);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- Keys and the input method --------------------------------------------------------------

bool TTextBox::TakesKey(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste))
        return true;
    switch (key.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        break;
    }
    // Shift and the keypad still type characters. Printable keys with Ctrl, Alt or Meta are left
    // to the application's shortcuts.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return modifiers == Qt::NoModifier && !key.text().isEmpty() && key.text().front().isPrint();
}

bool TTextBox::event(QEvent* event) {
    // Accepting ShortcutOverride makes Qt send the key here as a normal press instead of
    // triggering a shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride && TakesKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    // The caret is painted only with the focus, so a change of focus needs a repaint.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

void TTextBox::keyPressEvent(QKeyEvent* event) {
    if (!TakesKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->matches(QKeySequence::Paste)) {
        QString pasted = QGuiApplication::clipboard()->text();
        // Turns "\r\n" into "\n", the only line break the line functions know.
        pasted.remove(QLatin1Char('\r'));
        Insert(pasted);
        return;
    }
    const TLineAt at = LineAt(FText, FCaret);
    switch (event->key()) {
    case Qt::Key_Escape:
        if (OnCancel)
            OnCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl) {
            if (OnPlace)
                OnPlace();
        } else {
            Insert(QStringLiteral("\n"));
        }
        return;
    case Qt::Key_Backspace:
        if (FCaret > 0) {
            // A character outside the basic plane takes two UTF-16 units, which must go together:
            // with the caret at 3 after "a" and such a pair, both units go and the caret lands at
            // 1.
            const int count = FCaret > 1 && FText[FCaret - 1].isLowSurrogate() ? 2 : 1;
            FCaret -= count;
            FText.remove(FCaret, count);
        }
        break;
    case Qt::Key_Delete:
        if (FCaret < FText.size())
            FText.remove(FCaret, FText[FCaret].isHighSurrogate() ? 2 : 1);
        break;
    case Qt::Key_Left:
        if (FCaret > 0)
            FCaret -= FCaret > 1 && FText[FCaret - 1].isLowSurrogate() ? 2 : 1;
        break;
    case Qt::Key_Right:
        if (FCaret < FText.size())
            FCaret += FText[FCaret].isHighSurrogate() ? 2 : 1;
        break;
    case Qt::Key_Up:
        MoveCaretToLine(at.Line - 1);
        break;
    case Qt::Key_Down:
        MoveCaretToLine(at.Line + 1);
        break;
    case Qt::Key_Home:
        FCaret = at.Start;
        break;
    case Qt::Key_End:
        FCaret = LineEnd(FText, at.Start);
        break;
    default:
        Insert(event->text());
        return;
    }
    Changed();
}

// The same column in another line, or that line's end when it is shorter.
void TTextBox::MoveCaretToLine(int line) {
    const QStringList lines = FText.split(QLatin1Char('\n'));
    if (line < 0 || line >= lines.size())
        return;
    const int column = FCaret - LineAt(FText, FCaret).Start;
    int start = 0;
    for (int i = 0; i < line; ++i)
        start += int(lines[i].size()) + 1;
    FCaret = start + std::min(column, int(lines[line].size()));
}

void TTextBox::Insert(const QString& text) {
    FText.insert(FCaret, text);
    FCaret += int(text.size());
    Changed();
}

void TTextBox::inputMethodEvent(QInputMethodEvent* event) {
    // The replaced range is relative to the caret and clamped to the text. For "abcd" with the
    // caret at 4, start -2 and length 2 remove "cd" and put the caret at 2, where the commit
    // string goes in next.
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        const int start = std::clamp(FCaret + event->replacementStart(), 0, int(FText.size()));
        const int length = std::min(event->replacementLength(), int(FText.size()) - start);
        FText.remove(start, length);
        FCaret = start;
    }
    FText.insert(FCaret, event->commitString());
    FCaret += int(event->commitString().size());
    // Each event brings the whole composition, so it replaces the previous one; an empty string
    // ends it.
    FPreedit = event->preeditString();
    event->accept();
    Changed();
}

QVariant TTextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    const TLineAt at = LineAt(FText, FCaret);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CaretRect();
    case Qt::ImFont:
        return TextFont(FStyle);
    // Counted from the start of the caret's line, to match the surrounding text returned below:
    // "ab\ncd" with the caret at 4 gives "cd" and 1. Without a selection the anchor is the cursor.
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return FCaret - at.Start;
    case Qt::ImSurroundingText:
        return FText.mid(at.Start, LineEnd(FText, at.Start) - at.Start);
    case Qt::ImCurrentSelection:
        return QString();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// Keeps Tab from moving the focus to another widget while text is being typed.
bool TTextBox::focusNextPrevChild(bool) {
    return false;
}

// ---- The drag -----------------------------------------------------------------------------

void TTextBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    FDragging = true;
    // Global coordinates, because the box moves under the pointer and local ones would shift with
    // it.
    FDragStart = event->globalPosition().toPoint();
    FDragPlace = FPlace;
    event->accept();
}

void TTextBox::mouseMoveEvent(QMouseEvent* event) {
    if (!FDragging)
        return;
    const QPoint moved = event->globalPosition().toPoint() - FDragStart;
    // Measured from the place at the press, not from the last move, so rounding never adds up. At
    // zoom 4, 6 screen pixels are 1.5 picture pixels and move the text by 2.
    SetPlace({FDragPlace.X + int(std::lround(moved.x() / FZoom)),
              FDragPlace.Y + int(std::lround(moved.y() / FZoom))});
    event->accept();
}

void TTextBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FDragging = false;
    event->accept();
}
