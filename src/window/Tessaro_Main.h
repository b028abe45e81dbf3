#pragma once
// TMain: the editor's one window. Its layout, menus and start-up, which wire everything, are
// in Tessaro_Main.cpp; each command group has a source file of its own: the canvas's
// gestures routed to the tool engine (_Tools), the layer panel (_Layers), the File menu and
// the save question (_File), the Edit menu (_Edit), the floating piece's keys and drop (_Piece),
// the selected pixels' tools, commands and keys (_Select), the title and the Edit menu's state
// (_Title), the recovery guard's side (_Recovery), the picture's size and whole-picture
// commands (_Picture), the palette strip (_Palette), the Help menu (_Help) and the text tool's
// box (_Text).

#include "controls/MouseEvents.h"
#include "document/Document.h"
#include "platform/Bitmap.h"
#include "platform/Palette.h"
#include "platform/Types.h"
#include "tools/ToolKind.h"

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QColorDialog;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class TAnchors;
class TBevel;
class TBitmap;
class TCanvas;
class TCheckListBox;
class TColorPanel;
class TFileIconProvider;
class TGestureInputFilter;
class TImageLayerList;
class TImagePart;
class TNoteLabel;
class TPaletteStrip;
class TRecentFiles;
class TRecoveryGuard;
class TSpeedButton;
class TTextBox;
class TToolEngine;
class TToolOptionsBar;

class TMain : public QMainWindow, private TDocumentListener {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The window's working state. The document comes first: the views and the recovery
    // guard that show and read it go before it.
    TDocument Document;
    QString AppDir; // the program's folder, ending in a separator
    QString RscDir; // AppDir + "Rsc/": the file dialogs' first folder
    // The view of the document, and the view of its floating piece while one floats.
    TImageLayerList* LayerList = nullptr;
    TImagePart* FloatPart = nullptr;
    std::uint8_t ToolType = 0; // the current tool number

private:
    // Owned here and named below, so that this header needs none of the tools' headers.
    std::unique_ptr<TToolEngine> FToolEngine;

public:
    // The gestures on the canvas and their state.
    TToolEngine& ToolEngine;
    const bool& Drawing;           // ToolEngine.Drawing(): a gesture is under way
    TColor CurrentColor = clBlack; // the drawing colour, never clKeyColor
    // The button that started the gesture under way: the right button draws with the second
    // colour and picks into it.
    TMouseButton GestureButton = mbLeft;
    // The eyedropper's last pick in the gesture under way, which becomes a recent colour at its
    // end.
    std::optional<TColor> GesturePick;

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
    // After the design's tool buttons: the magic wand.
    TSpeedButton* WandBtn = nullptr;
    // Below the design's tool buttons: the text tool, and its box while one is open.
    TSpeedButton* TextBtn = nullptr;
    TTextBox* TextBox = nullptr;
    QCheckBox* AutoCutCheckBox = nullptr;
    QMenuBar* MainMenu = nullptr;
    QMenu* M_File = nullptr;
    QAction* M_Load = nullptr;
    QAction* M_Save = nullptr;
    TBevel* Bevel2 = nullptr;
    QAction* N1 = nullptr;
    QAction* M_LoadImage = nullptr;
    QAction* M_SaveImage = nullptr;
    // Below the design's four File items: Ctrl+Shift+S and the files opened or saved lately.
    QAction* N2 = nullptr;
    QAction* M_SaveAs = nullptr;
    QMenu* M_Recent = nullptr;
    QMenu* M_Edit = nullptr;
    QAction* M_Undo = nullptr;
    QAction* M_Redo = nullptr;
    QAction* M_Copy = nullptr;
    QAction* M_Paste = nullptr;
    // Below the design's Edit items: the whole current layer lifted, or the piece cut away.
    QAction* N8 = nullptr;
    QAction* M_Cut = nullptr;
    QAction* M_SelectAll = nullptr;
    // Below them: the selected pixels let go, and the others selected instead.
    QAction* N11 = nullptr;
    QAction* M_SelectNone = nullptr;
    QAction* M_InvertSelection = nullptr;
    // The layer commands: buttons below the layer list and the "레이어" menu after "편집".
    TSpeedButton* LayerUpBtn = nullptr;
    TSpeedButton* LayerDownBtn = nullptr;
    TSpeedButton* DuplicateLayerBtn = nullptr;
    TSpeedButton* MergeDownBtn = nullptr;
    TSpeedButton* FlattenLayersBtn = nullptr;
    QMenu* M_Layer = nullptr;
    QAction* M_LayerUp = nullptr;
    QAction* M_LayerDown = nullptr;
    QAction* M_DuplicateLayer = nullptr;
    QAction* M_MergeDown = nullptr;
    QAction* M_FlattenLayers = nullptr;
    QAction* N3 = nullptr;
    QAction* M_RenameLayer = nullptr;
    // Below them, what the Add and Del buttons do.
    QAction* N10 = nullptr;
    QAction* M_NewLayer = nullptr;
    QAction* M_DeleteLayer = nullptr;
    // Below "최근 파일" in the File menu: a new empty picture and the whole picture's export.
    QAction* N4 = nullptr;
    QAction* M_NewPicture = nullptr;
    QAction* M_ExportPicture = nullptr;
    // The File menu's last item: Ctrl+Q closes the window as its close button does.
    QAction* N9 = nullptr;
    QAction* M_Quit = nullptr;
    // The "그림" menu after "레이어": the picture's size and the whole-picture operations.
    QMenu* M_Picture = nullptr;
    QAction* M_FitToWindow = nullptr;
    QAction* N5 = nullptr;
    QAction* M_CanvasSize = nullptr;
    QAction* M_PictureSize = nullptr;
    QAction* M_CropToSelection = nullptr;
    QAction* N6 = nullptr;
    QAction* M_FlipHorizontal = nullptr;
    QAction* M_FlipVertical = nullptr;
    QAction* M_RotateClockwise = nullptr;
    QAction* M_RotateCounterClockwise = nullptr;
    QAction* M_RotateHalf = nullptr;
    // The "보기" menu after "그림": zoom and the pixel grid.
    QMenu* M_View = nullptr;
    QAction* M_ZoomIn = nullptr;
    QAction* M_ZoomOut = nullptr;
    QAction* M_ZoomActual = nullptr;
    QAction* M_ZoomFit = nullptr;
    QAction* N7 = nullptr;
    QAction* M_Grid = nullptr;
    // Below the client area: the picture pixel under the pointer, the picture's size, the
    // zoom, and a selection's or figure's size while it is dragged.
    QLabel* PointerLabel = nullptr;
    QLabel* PictureSizeLabel = nullptr;
    QLabel* ZoomLabel = nullptr;
    QLabel* DragSizeLabel = nullptr;
    // How a selection tool's gesture would meet the selection by the keys held: empty for a
    // new selection.
    QLabel* SelectModeLabel = nullptr;
    QFileDialog* OpenDlg = nullptr;
    QFileDialog* SaveDlg = nullptr;
    // Why the last action was refused, shown for a few seconds over the foot of the layer
    // list; hidden otherwise.
    TNoteLabel* NoteLabel = nullptr;
    // At the right end of the menu bar: the second colour's swatch, which the right button
    // draws with and X swaps in, then the current tool's width and figure style.
    QWidget* ToolOptionsPanel = nullptr;
    TColorPanel* SecondColorPanel = nullptr;
    TToolOptionsBar* ToolOptionsBar = nullptr;
    // The tool keys (S, A, P, B, F, R, O, L, E, I, W, T, by tool number), X, "[" and "]".
    std::vector<QAction*> M_ToolKeys;
    QAction* M_SwapColors = nullptr;
    QAction* M_NarrowerTool = nullptr;
    QAction* M_WiderTool = nullptr;
    // Below the client area, above the status bar: the palette strip, whose menu button
    // opens "팔레트" with the palette files and the default palette; "," and "." step the
    // drawing colour through the palette.
    QToolBar* PaletteBar = nullptr;
    TPaletteStrip* PaletteStrip = nullptr;
    QMenu* M_Palette = nullptr;
    QAction* M_LoadPalette = nullptr;
    QAction* M_SavePalette = nullptr;
    QAction* M_DefaultPalette = nullptr;
    QAction* M_PrevPaletteColor = nullptr;
    QAction* M_NextPaletteColor = nullptr;
    QFileDialog* PaletteOpenDlg = nullptr;
    QFileDialog* PaletteSaveDlg = nullptr;
    // "도움말" at the end of the menu bar: the user guide in the browser, every key in a
    // table, the version and licence, and below them the language of the next start.
    QMenu* M_Help = nullptr;
    QAction* M_Guide = nullptr;
    QAction* M_Keys = nullptr;
    QAction* M_About = nullptr;
    QAction* N12 = nullptr;
    QMenu* M_Language = nullptr;
    QAction* M_LanguageSystem = nullptr;
    QAction* M_LanguageKorean = nullptr;
    QAction* M_LanguageEnglish = nullptr;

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
    void M_SaveAsClick(QObject* Sender);
    // Closes the window, after the question about unsaved work that closing asks.
    void M_QuitClick(QObject* Sender);
    void M_UndoClick(QObject* Sender);
    void M_RedoClick(QObject* Sender);
    // Ctrl+C: the floating piece, or without one the selected pixels of the current layer
    // (the rest of their bounds transparent), or without those the whole picture.
    void M_CopyClick(QObject* Sender);
    void M_PasteClick(QObject* Sender);
    // Ctrl+X: the floating piece, or without one the selected pixels of the current layer,
    // or without those the whole current layer lifted with cut, to the clipboard; the canvas
    // keeps the hole, one undo step.
    void M_CutClick(QObject* Sender);
    // Ctrl+A: the whole current layer lifted as a rectangle selection of the whole picture
    // lifts it, "오리기" deciding cut or copy.
    void M_SelectAllClick(QObject* Sender);
    // Ctrl+D: nothing selected any more; Ctrl+Shift+I: the pixels that were not selected
    // are, and only they. Each is one undo step; nothing during a gesture.
    void M_SelectNoneClick(QObject* Sender);
    void M_InvertSelectionClick(QObject* Sender);
    // How a selection tool's gesture meets the selection with the keys of shift held: Shift
    // adds, Alt or Ctrl subtracts, Shift with either intersects; none makes a new one.
    static TSelectMode SelectModeOf(TShiftState Shift);
    // Shows that mode in the status bar and the canvas's pointer while a selection tool is
    // current.
    void ShowSelectMode(TShiftState Shift);
    // The layer commands, each one undo step; refused quietly where they make no sense and
    // while a gesture is under way. A floating piece is dropped onto the current layer
    // first, as a save drops it.
    void M_LayerUpClick(QObject* Sender);
    void M_LayerDownClick(QObject* Sender);
    void M_DuplicateLayerClick(QObject* Sender);
    void M_MergeDownClick(QObject* Sender);
    void M_FlattenLayersClick(QObject* Sender);
    // Opens the layer list's editor on the selected row.
    void M_RenameLayerClick(QObject* Sender);
    // A row of the layer list dragged onto another: its layer takes that row's place.
    void LayerListBoxMoveRow(QObject* Sender, int From, int To);
    // The text confirmed in the layer list's editor becomes the row's layer's name; an
    // empty text takes the name away, so the row shows "Layer" and the index again.
    void LayerListBoxRename(QObject* Sender, int Row, const QString& Text);
    // The picture commands do nothing while a gesture is under way; an error they raise (a
    // picture past the memory budget) is shown in the error box with nothing changed.
    //
    // After the save question, a new empty picture of the size asked for; the current file is
    // forgotten and a floating piece discarded.
    void M_NewPictureClick(QObject* Sender);
    // The whole picture, its visible layers over white at the picture's size, written in the
    // format the name's extension names.
    void M_ExportPictureClick(QObject* Sender);
    // Checked: the picture follows the window; unchecked: its size is fixed as it is.
    void M_FitToWindowClick(QObject* Sender);
    // The size dialogs start at the picture's size. A floating piece is dropped onto the
    // current layer first, as the layer commands drop it; each command is one undo step.
    void M_CanvasSizeClick(QObject* Sender);
    void M_PictureSizeClick(QObject* Sender);
    // The floating piece is dropped where it floats, so the cropped picture keeps what the
    // canvas showed; then the picture is cut to the piece's rectangle.
    void M_CropToSelectionClick(QObject* Sender);
    // The zoom steps, about the centre of the view; 100 % and the largest zoom that shows
    // the whole picture.
    void M_ZoomInClick(QObject* Sender);
    void M_ZoomOutClick(QObject* Sender);
    void M_ZoomActualClick(QObject* Sender);
    void M_ZoomFitClick(QObject* Sender);
    void M_GridClick(QObject* Sender);
    // Brings the status bar up to date with the picture and the view.
    void UpdateStatusBar();
    // Checks "창 크기에 맞춤" by the picture's size mode and enables the crop by whether a
    // piece floats.
    void UpdatePictureMenu();
    // Enables Undo and Redo by what there is to undo and redo, and brings the window's
    // title up to date (UpdateCaption).
    void UpdateEditMenu();

    // The current file: the layered file or picture last opened or saved, which "저장하기"
    // writes without a dialog in its own format; empty while there is none.
    QString FileName() const;
    // Whether there is work that loading or closing would lose (TDocument::HasUnsavedWork).
    bool HasUnsavedWork() const { return Document.HasUnsavedWork(); }
    // Asks "변경된 내용을 저장하시겠습니까?" when there is unsaved work, before a command
    // that would lose it. True when the command may go on: there was nothing to lose, the
    // work was saved ("저장", as "저장하기" saves), or the user let it go ("저장 안 함").
    // False after "취소" or a save that did not happen.
    bool AskToSave();
    // The title: the current file's name, or "제목 없음" for unsaved work without one, a
    // '*' while there is unsaved work, then " - Tessaro"; "Tessaro" alone for an untouched
    // picture without a file.
    void UpdateCaption();
    // The files "최근 파일" lists, newest first: the last eight files opened or saved and
    // pictures imported, kept in the user's settings.
    QStringList RecentFiles() const;

    // Files from outside the window, opened as "불러오기" opens them after its dialog, with
    // its messages: a layered file (pictures/LayeredFile.h's IsLayeredFile) after the
    // question about unsaved work, any other file as a picture document, asked about once it
    // has been read; errors raised while reading are shown in the error box.
    void OpenFile(const QString& fileName);
    // The program's arguments (the program's name first): the file the first one names is
    // opened; with none nothing happens.
    void OpenCommandLine(const QStringList& arguments);

    // Work kept aside against a crash (TRecoveryGuard): offers what an editor that ended
    // without closing left, then keeps this window's unsaved work in a recovery file.
    void StartRecovery();
    TRecoveryGuard* Recovery() const { return FRecovery.get(); }
    // Restored work is unsaved work of fileName (empty for none) until it is saved or another
    // file is loaded.
    void AdoptRecoveredWork(const QString& fileName);

    // Layer panel.
    void UpdateLayerList();
    // Tool engine: the canvas's mouse handlers and the drawing colour.
    void SetColor(TColor Value);
    // The second colour: the panel shows Value, the right button draws with it, clKeyColor
    // drawing black as SetColor's does.
    void SetSecondColor(TColor Value);
    TColor SecondColor() const;
    void SecondColorPanelClick(QObject* Sender);
    // X: the two colours change places.
    void M_SwapColorsClick(QObject* Sender);
    // "[" and "]": the current tool's width to the next preset below or above.
    void M_NarrowerToolClick(QObject* Sender);
    void M_WiderToolClick(QObject* Sender);
    // The tool options and the canvas's pointer follow the tool and its width.
    void UpdateToolOptions();
    // The palette and the recent colours (Tessaro_Main_Palette.cpp), kept in the user's
    // settings. A left press on a swatch sets the drawing colour, a right one the second
    // colour; a double-click edits a palette swatch in the colour dialog, and the drawing
    // colour becomes the edited colour.
    const TPalette& Palette() const { return FPalette; }
    void PaletteStripColorClick(QObject* Sender, TMouseButton Button, TColor Color);
    void PaletteStripEdit(QObject* Sender, int Index);
    // A GIMP palette file's colours become the palette, its first 28 when it has more; a file
    // that cannot be read is reported and changes nothing.
    void M_LoadPaletteClick(QObject* Sender);
    void M_SavePaletteClick(QObject* Sender);
    void M_DefaultPaletteClick(QObject* Sender);
    void M_PrevPaletteColorClick(QObject* Sender);
    void M_NextPaletteColorClick(QObject* Sender);
    // The guide's first page in the window's language, opened in the browser; a guide that is
    // not installed is told of.
    void M_GuideClick(QObject* Sender);
    // Every key of the window and what it does, in a table.
    void M_KeysClick(QObject* Sender);
    void M_AboutClick(QObject* Sender);
    // The language the next start speaks: "ko", "en", or empty for the system's.
    void M_LanguageClick(QObject* Sender, const QString& Code);
    // The window's keys and mouse gestures with what they do, as "단축키" lists them.
    std::vector<std::pair<QString, QString>> KeyTable() const;
    // Where the guide's first page in language code is: installed beside the program, or
    // built beside it.
    QString GuidePage(const QString& Code) const;
    // Value becomes the newest recent colour (clKeyColor as black, the colour it draws).
    void UseColor(TColor Value);
    // After a gesture of tool that changed a layer: a stroke, fill or figure makes the colours
    // it drew with recent ones, the inside of an outlined and filled figure before its outline.
    void ColorsDrawn(std::uint8_t Tool, TColor Color, TColor Other);
    void ImageMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImageMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void ImageMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The floating piece's OnDrop, raised as the last step of its left release: the piece is
    // dropped onto the current layer where it floats. Without a current layer it stays.
    void PartDrop(TObject* Sender);
    // The text tool (Tessaro_Main_Text.cpp). A left click on the canvas opens the text box
    // there, a piece floating before dropped first where it floats. While the box is open,
    // a click on the canvas outside it, Ctrl+Enter, or another tool places its text: the text
    // drawn in the drawing colour floats as a piece at its place, whose drop is one undo
    // step; text of no pixels places nothing, and text too large to place is told of in the
    // note, the box left open. Escape closes the box, nothing changed.
    void OpenTextBox(TPoint Place);
    void PlaceText(QObject* Sender);
    void CancelText(QObject* Sender);
    // The box follows the view, the text options and the drawing colour.
    void UpdateTextBox();

protected:
    // Asks whether to save unsaved work before the window closes; a window that closes keeps
    // its size, position and maximised state for the next start.
    void closeEvent(QCloseEvent* event) override;
    // A file dragged from a file manager is accepted and, once dropped, opened by OpenFile.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateControls();
    // The tool options panel and the tool keys (Tessaro_Main_Tools.cpp).
    void CreateToolOptions();
    TSpeedButton* CreateToolButton(const QString& caption, int top, int tag, int height = 22);
    TSpeedButton* CreateLayerButton(const QString& caption, int left);
    void CreateLayerCommands();
    // Enables the layer commands by what they would do.
    void UpdateLayerCommands();
    // Runs a layer command when no gesture is under way, it is possible and a floating piece
    // could be dropped.
    void RunLayerCommand(bool possible, const std::function<bool(TLayerStack&)>& command);
    void CreatePictureCommands();
    void CreateViewCommands();
    // Space held with the pointer over the picture's view: the left button pans it. Space
    // elsewhere goes where it went before (the layer list toggles its row).
    bool PanKey(const QKeyEvent& Key);
    // "잘라내기", "모두 선택" and the keys of the floating piece (Tessaro_Main_Piece.cpp).
    void CreatePieceCommands();
    // The palette strip, its menu, dialogs and keys, with the palette from the settings.
    void CreatePalette();
    // The strip shows the palette and the recent colours, and the settings keep them.
    void PaletteChanged();
    // "끝내기", after every other File item.
    void CreateQuitCommand();
    // "도움말", after every other menu (Tessaro_Main_Help.cpp).
    void CreateHelpCommands();
    // A key press on the window while a piece floats: the arrows move it one picture pixel
    // (with Shift ten), Enter drops it, Escape puts it back, Delete discards it. False, the
    // key going on as before, without a piece, during a drag or a gesture, and in a text field.
    bool PieceKey(const QKeyEvent& Key);
    // The box goes once control is back in the event loop, as it may be in its own key
    // handler; the focus it had goes to the layer list.
    void CloseTextBox();
    // Without a floating piece, Delete clears the selected pixels of the current layer (one
    // undo step); Shift, Alt and Ctrl show the selection mode they make.
    bool SelectionKey(const QKeyEvent& Key);
    // "선택 해제" and "선택 반전" below the Edit menu's items (Tessaro_Main_Select.cpp).
    void CreateSelectionCommands();
    // A press of a selection tool without keys inside the selection: the selected pixels are
    // lifted ("오리기" deciding cut or copy) at the first move, follow the pointer and are
    // dropped at the release, the selection staying where they landed. A release without a
    // move is the wand's click. False when the press is no such drag.
    bool StartMaskDrag(TMouseButton Button, TShiftState Shift, TPoint Point);
    void MoveMaskDrag(TPoint Point);
    void EndMaskDrag(TShiftState Shift);
    void NudgeFloatPart(int Dx, int Dy);
    // Lifts the whole current layer, letting a floating piece go first; false when nothing
    // was lifted (a gesture under way, no current layer).
    bool LiftCurrentLayer(bool Cut);
    // The document's news: the layer panel, the menus and the status bar follow it, and the
    // piece's view comes, follows and goes with the selection.
    void LayersChanged() override;
    void HistoryChanged() override;
    void SelectionChanged() override;
    // A picture brought in from outside (a paste, an import) floats as a piece at the top-left
    // of the part of the picture the view shows.
    void FloatPicture(TBitmap& picture);
    // The view moved or zoomed: the floating piece goes with the picture.
    void ViewChanged();
    // Shows the picture pixel under the pointer (over false: the pointer left the view) and,
    // during a selection's or figure's drag, its size from where the drag began.
    void PointerMoved(bool over, TPoint pixel);
    // After a press or release on the canvas: a gesture of a selection or figure under way
    // shows its size from pixel on; otherwise no size shows.
    void TrackDrag(TPoint pixel);
    // Runs a whole-picture command as RunLayerCommand does, showing an error it raises.
    void RunPictureCommand(const std::function<bool(TLayerStack&)>& command);
    // The File menu's loads after their dialog. A load that fails says so in the error box,
    // naming the file and why, and raises nothing.
    void LoadLayerFile(const QString& fileName);
    void ImportPicture(const QString& fileName);
    // Opens a picture file as a document of its own, asking first (ask) when there is work
    // to lose; a picture whose soft edges were reduced says so in the note.
    void OpenPicture(const QString& fileName, bool ask);
    // Writes the layer file: the floating piece dropped first (TDocument::DropSelection), then the
    // file becomes the current one. A save that fails says so as a load does, and the
    // current file stays what it was.
    void SaveLayerFile(const QString& fileName);
    // Writes the picture flattened as format (CanWriteBack), asking first when the file
    // would hold less than the picture: several layers, or soft edges lost when it was read.
    void SavePicture(const QString& fileName, TFileFormat format);
    // Makes fileName, of format, the document's file: both dialogs start at it, it heads the
    // recent files and the title shows it.
    void SetFileName(const QString& fileName, const TFileFormat& format);
    // No current file any more: "저장하기" asks for a name and the title has none.
    void ForgetFileName();

    TAnchors* FAnchors = nullptr;
    // Holds the layer list's input back while a gesture is under way.
    TGestureInputFilter* FGestureFilter = nullptr;
    // Where the drag of a selection or figure began, for the size the status bar shows.
    std::optional<TPoint> FDragStart;
    // "최근 파일": a file chosen there is opened by OpenFile.
    TRecentFiles* FRecent = nullptr;
    std::unique_ptr<TRecoveryGuard> FRecovery;
    // The file dialogs' icons, which never read the folders they list.
    std::unique_ptr<TFileIconProvider> FFileIcons;
    // The piece's view is being told of its own drop: it is let go once control is back in
    // the event loop, as Qt's dispatch may still read it after the handler.
    bool FDroppingFromPiece = false;
    // The drag of the selected pixels under way: where it was pressed, where the piece lay
    // then, and whether it has been lifted yet.
    struct TMaskDrag {
        TPoint Start;
        TPoint Origin;
        bool Lifted = false;
    };
    std::optional<TMaskDrag> FMaskDrag;
    // The mode the status bar and the pointer show; none before the first look.
    std::optional<TSelectMode> FShownMode;
    TPalette FPalette;
};
