#pragma once
// TPaletteStrip: the palette's swatches in two rows of 14, the recent colours in two rows of
// 6 beside them (newest first, row by row), and a small menu button at the left. A press of
// the left or right button on a swatch reports its colour; a double-click on a palette
// swatch asks for it to be edited. The swatch of the colour in use is framed. Empty places (a
// palette of fewer colours, fewer recent colours than places) show nothing and take no clicks. Each
// swatch's tooltip is its colour as "#rrggbb".

#include "controls/MouseEvents.h"
#include "platform/Types.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QToolButton;

class TPaletteStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int PaletteColumns = 14;
    static constexpr int RecentColumns = 6;
    static constexpr int Rows = 2;

    // A place on the strip: the palette's swatch Index, or the recent colour Index.
    struct TSwatch {
        bool Recent = false;
        int Index = 0;
        friend bool operator==(const TSwatch&, const TSwatch&) = default;
    };

    explicit TPaletteStrip(QWidget* parent = nullptr);

    // Shows the palette's first PaletteColumns x Rows colours and the first
    // RecentColumns x Rows recent ones.
    void SetColors(const std::vector<TColor>& palette, const std::vector<TColor>& recent);
    const std::vector<TColor>& Colors() const { return FColors; }
    const std::vector<TColor>& Recent() const { return FRecent; }
    // The first palette swatch showing color is framed as the one in use.
    void SetMarked(TColor color);
    // That swatch, or -1 when no swatch shows the colour.
    int MarkedIndex() const;

    // Where a place lies, whether it shows a colour or not.
    QRect SwatchRect(TSwatch swatch) const;
    // The place under point that shows a colour.
    std::optional<TSwatch> SwatchAt(QPoint point) const;
    // Opens the menu the window gives it.
    QToolButton* MenuButton() const { return FMenuButton; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A left or right press on a swatch, with its colour.
    std::function<void(QObject* Sender, TMouseButton Button, TColor Color)> OnColorClick;
    // A left double-click on a palette swatch.
    std::function<void(QObject* Sender, int Index)> OnEdit;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int Pitch() const;
    std::optional<TColor> ColorOf(TSwatch swatch) const;

    QToolButton* FMenuButton;
    std::vector<TColor> FColors;
    std::vector<TColor> FRecent;
    TColor FMarked = clInvalid;
};
