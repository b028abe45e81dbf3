#pragma once
// TTextBox: the text tool's box over the picture's view, where text is written before it is
// placed. It shows the text as it will be placed (TextPicture's layout) at the view's zoom
// with a dotted frame and the caret; the input method's text being composed shows at the
// caret, underlined, until it is committed. Enter starts a new line, Backspace and Delete
// take a character away, the arrows, Home and End move the caret, Ctrl+V pastes text; a
// left drag moves the box by whole picture pixels. Escape asks to cancel and Ctrl+Enter to
// place (OnCancel, OnPlace); the box does neither itself. It knows nothing of the document.

#include "platform/Types.h"
#include "views/TextPicture.h"

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class TTextBox : public QWidget {
    Q_OBJECT
public:
    explicit TTextBox(QWidget* owner = nullptr);
    ~TTextBox() override;

    // Where the layout box's top-left corner lies in the picture.
    TPoint Place() const { return FPlace; }
    void SetPlace(TPoint place);
    // Where picture pixel (0, 0) lies in the parent, and the view's zoom.
    void SetView(TPoint origin, double zoom);

    const TTextStyle& Style() const { return FStyle; }
    void SetStyle(const TTextStyle& style);
    const QColor& Colour() const { return FColour; }
    void SetColour(const QColor& colour);

    // The text written (lines split by '\n'), without what is being composed.
    const QString& Text() const { return FText; }
    // The input method's text being composed at the caret, empty when none.
    const QString& Preedit() const { return FPreedit; }
    // The caret's place in Text(), in UTF-16 units.
    int Caret() const { return FCaret; }
    // What the box shows: Text() with Preedit() at the caret.
    QString ShownText() const;
    // The text as the box shows it now, drawn in the box's colour (TextPicture's DrawText).
    TTextPicture Picture() const;

    std::function<void()> OnPlace;
    std::function<void()> OnCancel;

    // Space between the frame and the text, in screen pixels.
    static constexpr int Margin = 3;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Whether the box takes the key as its own rather than as a window shortcut.
    static bool TakesKey(const QKeyEvent& key);
    void Insert(const QString& text);
    void MoveCaretToLine(int line);
    // The drawn picture and the box's size and place follow the text, the style or the view.
    void Changed();
    // The layout's rectangle and the picture's, in layout pixels, taken together.
    QRect Covered() const;
    // The caret's rectangle in the box, one layout pixel wide, for the text shown.
    QRect CaretRect() const;
    // The screen point of a layout point.
    QPoint ToBox(QPoint layout) const;

    TPoint FPlace;
    TPoint FOrigin;
    double FZoom = 1;
    TTextStyle FStyle;
    QColor FColour = Qt::black;
    QString FText;
    QString FPreedit;
    int FCaret = 0;
    TTextPicture FPicture;
    QRect FCovered;
    bool FDragging = false;
    QPoint FDragStart;
    TPoint FDragPlace;
};
