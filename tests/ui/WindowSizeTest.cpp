// The window cannot be made smaller than the size at which every control of its layout is
// still whole, inside the window and clear of every other.

#include "WidgetDriver.h"

#include "controls/TBevel.h"
#include "controls/TCheckListBox.h"
#include "controls/TColorPanel.h"
#include "controls/TSpeedButton.h"
#include "window/NoteLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

namespace {

class WindowSizeTest : public MainWindowTest {
protected:
    // The layout's controls, the note (hidden until something is refused) left out.
    std::vector<QWidget*> Controls() const {
        std::vector<QWidget*> controls;
        for (QWidget* w : Main->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != Main->NoteLabel)
                controls.push_back(w);
        return controls;
    }

    // For each pair of controls, whether they overlap.
    std::vector<bool> Overlaps() const {
        const std::vector<QWidget*> controls = Controls();
        std::vector<bool> overlaps;
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                overlaps.push_back(controls[i]->geometry().intersects(controls[j]->geometry()));
        return overlaps;
    }
};

} // namespace

TEST_F(WindowSizeTest, TheSmallestWindowKeepsEveryControlWholeAndApart) {
    const std::vector<QSize> designSizes = [&] {
        std::vector<QSize> sizes;
        for (QWidget* w : Controls())
            sizes.push_back(w->size());
        return sizes;
    }();
    // The layout's own overlaps (the separator over the canvas's last column) are all it has.
    const std::vector<bool> designOverlaps = Overlaps();

    for (const QSize asked : {QSize(1, 1), QSize(1, 2000), QSize(2000, 1)}) {
        SCOPED_TRACE(QStringLiteral("resized to %1 x %2")
                         .arg(asked.width())
                         .arg(asked.height())
                         .toStdString());
        Main->resize(asked);
        QApplication::processEvents();
        const QRect client = Main->centralWidget()->rect();
        const std::vector<QWidget*> controls = Controls();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QWidget* w = controls[i];
            SCOPED_TRACE(w->metaObject()->className());
            EXPECT_TRUE(client.contains(w->geometry())) << "inside the window";
            // What stretches with the window keeps at least its width or height of the layout.
            if (w != Main->ScreenPanel && w != Main->LayerListBox && w != Main->Bevel1 &&
                w != Main->Bevel2)
                EXPECT_EQ(w->size(), designSizes[i]);
            else
                EXPECT_FALSE(w->geometry().isEmpty());
        }
        EXPECT_EQ(Overlaps(), designOverlaps);
        // The text tool's button stays below the design's ten, the swatch the layout's 8
        // pixels or more below it.
        EXPECT_EQ(Main->TextBtn->geometry(), QRect(8, 296, 64, 22));
        EXPECT_GE(Main->ColorPanel->y() - Main->TextBtn->geometry().bottom() - 1, 8);
        EXPECT_GE(Main->LayerList->width(), 1);
        EXPECT_GE(Main->LayerList->height(), 1);
    }
}
