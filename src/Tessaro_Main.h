#pragma once
// TMain: the editor's one window. Its layout and start-up are in Tessaro_Main.cpp; the
// tool engine, the layer panel, the File menu and the floating selection each have their
// own source file (Tessaro_Main_Tools.cpp, _Layers.cpp, _File.cpp, _Selection.cpp).

#include "ImageShared.h"
#include "controls/MouseEvents.h"

#include <QMainWindow>
#include <QString>
#include <vector>

class QAction;
class QCheckBox;
class QColorDialog;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class TAnchors;
class TBevel;
class TBitmap;
class TCanvas;
class TCheckListBox;
class TImageLayer;
class TColorPanel;
class TSpeedButton;

class TMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The layout's components.
    QWidget* ScreenPanel = nullptr;
    TSpeedButton* PenBtn = nullptr;
    QColorDialog* ColorDialog = nullptr;
    TCheckListBox* LayerListBox = nullptr;
    TSpeedButton* FillBtn = nullptr;
    TColorPanel* ColorPanel = nullptr;
    TSpeedButton* SpeedButton1 = nullptr; // eyedropper
    TSpeedButton* SpeedButton2 = nullptr; // brush
    TSpeedButton* SpeedButton3 = nullptr; // filled rectangle
    TSpeedButton* SpeedButton4 = nullptr; // filled ellipse
    TSpeedButton* SpeedButton5 = nullptr; // line
    QLabel* Label3 = nullptr;
    TSpeedButton* AddLayerBtn = nullptr;
    TSpeedButton* InsLayerBtn = nullptr;
    TSpeedButton* DelLayerBtn = nullptr;
    TBevel* Bevel1 = nullptr;
    TSpeedButton* RectSelectBtn = nullptr;
    TSpeedButton* SpeedButton6 = nullptr; // free-form selection
    TSpeedButton* SpeedButton7 = nullptr; // eraser
    QCheckBox* AutoCutCheckBox = nullptr;
    QMenuBar* MainMenu = nullptr;
    QMenu* M_File = nullptr;
    QAction* M_Load = nullptr;
    QAction* M_Save = nullptr;
    TBevel* Bevel2 = nullptr;
    QAction* N1 = nullptr;
    QAction* M_LoadImage = nullptr;
    QAction* M_SaveImage = nullptr;
    QMenu* M_Edit = nullptr;
    QAction* M_Undo = nullptr;
    QAction* M_Redo = nullptr;
    QFileDialog* OpenDlg = nullptr;
    QFileDialog* SaveDlg = nullptr;

    // Event handlers wired by the layout.
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void LayerListBoxClickCheck(QObject* Sender);
    void PenBtnClick(QObject* Sender);
    void ColorPanelClick(QObject* Sender);
    void LayerListBoxClick(QObject* Sender);
    void AddLayerBtnClick(QObject* Sender);
    void InsLayerBtnClick(QObject* Sender);
    void DelLayerBtnClick(QObject* Sender);
    void M_LoadImageClick(QObject* Sender);
    void M_SaveImageClick(QObject* Sender);
    void M_LoadClick(QObject* Sender);
    void M_SaveClick(QObject* Sender);
    void M_UndoClick(QObject* Sender);
    void M_RedoClick(QObject* Sender);
    // Enables Undo and Redo by what there is to undo and redo.
    void UpdateEditMenu();

    // Layer panel.
    void UpdateLayerList();
    // Tool engine: the canvas's mouse handlers and the drawing colour.
    void SetColor(TColor Value);
    void ImageMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImageMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void ImageMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Floating selection.
    void LiftRect(TCanvas& Source, TRect Rect, int Left, int Top, bool Cut);
    void LiftPolygon(TCanvas& Source, std::vector<TPoint> Points, int Left, int Top, bool Cut);
    void PartDrop(TObject* Sender);

protected:
    // Asks whether to save unsaved work before the window closes.
    void closeEvent(QCloseEvent* event) override;
    // Holds back keys and clicks on the layer list while a gesture is under way.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateControls();
    TSpeedButton* CreateToolButton(const QString& caption, int top, int tag);
    TSpeedButton* CreateLayerButton(const QString& caption, int left);
    void Lift(TImageLayer& current, int X, int Y);

    TAnchors* FAnchors = nullptr;
};

// Reads the BMP file fileName into target as a 32-bit picture in which pixels of exactly
// clKeyColor have become black. False when target is null or the file does not exist.
bool LoadPictureFile(TBitmap* target, const QString& fileName);
