#pragma once
// Driving the editor's widgets as a user would: mouse input sent to a widget, the modal
// windows a command opens answered one after another, and a fresh main window per test.

#include "views/ImageLayerList.h"
#include "window/Tessaro_Main.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Mouse input sent straight to a widget, in its client coordinates. It keeps the buttons it
// holds down, so moves carry them as under the mouse grab, and a drag may leave the widget.
class TMouse {
public:
    void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void Move(QWidget* widget, QPoint to);
    void Release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // A left press at the first point, a move to each further point, the release at the last.
    void Gesture(QWidget* widget, const std::vector<QPoint>& points);

private:
    Qt::MouseButtons FHeld;
};

// What a modal window showed when it came up.
struct TSeenModal {
    QString Kind; // its class, "QFileDialog", "QMessageBox", "QColorDialog"
    QPointer<QWidget> Window;
    QString Title;
    QString Text;              // a message box's text
    QStringList Buttons;       // a message box's button texts
    QStringList Filters;       // a file dialog's name filters
    QString Suffix;            // its default suffix
    QString Offered;           // the name in its file name box
    QString Folder;            // the folder it shows
    TColor Colour = clInvalid; // the colour a colour dialog opened on
    QString Copied;            // what a paste answer copied from a colour dialog
};

// The answer to one modal window.
struct TModalAnswer {
    enum TKind {
        FileName,
        CloseMessage,
        PickColour,
        Cancel,
        PressButton,
        TypeKeys,
        FillIn,
        PasteColour
    };
    TKind Kind;
    QString Name;
    TColor Colour = clInvalid;
    bool Accept = true;
    QString Filter{};

    // A file dialog: the name typed into its file name box, then Return. A question the
    // dialog asks before it closes (whether to replace the file) takes the next answer; when
    // that keeps the dialog open, the dialog takes the one after it.
    static TModalAnswer Type(const QString& name) { return {FileName, name}; }
    // A file dialog: the file type filter chosen in its type box with the arrow keys, then
    // name typed and Return.
    static TModalAnswer TypeAs(const QString& filter, const QString& name) {
        return {FileName, name, clInvalid, true, filter};
    }
    // A message box: closed with OK.
    static TModalAnswer Close() { return {CloseMessage, {}}; }
    // A colour dialog: the colour chosen, then OK, or Cancel when accept is false.
    static TModalAnswer Choose(TColor colour, bool accept = true) {
        return {PickColour, {}, colour, accept};
    }
    // A colour dialog: the text of its HTML field copied with Ctrl+C (Seen().Copied), then
    // text put on the clipboard and pasted over the field with Ctrl+V, then Return for OK.
    static TModalAnswer Paste(const QString& text) { return {PasteColour, text}; }
    // Any dialog: cancelled.
    static TModalAnswer Dismiss() { return {Cancel, {}}; }
    // A message box: the button whose text is text, clicked.
    static TModalAnswer Press(const QString& text) { return {PressButton, text}; }
    // A file dialog: name typed key by key into its emptied file name box, so that the box's
    // completion list comes up over the dialog, then Return on the dialog's window as often
    // as it stays open (the first may only close the list), at most three times. Fails when
    // the completion list never showed.
    static TModalAnswer Keys(const QString& name) { return {TypeKeys, name}; }
    // A form dialog: each text typed over the whole content of the field with the focus (in
    // a list box, its item of that text chosen with the arrow keys), Tab to the next field
    // between them, then Return.
    static TModalAnswer Fill(const QStringList& texts) {
        return {FillIn, texts.join(QLatin1Char('\t'))};
    }
};

// Plays the user while an action runs. It polls for the application's modal window; each one
// that comes up gets the next answer and what it showed is recorded. Nothing is checked while
// the action runs: Run reports afterwards.
class TModalDriver {
public:
    explicit TModalDriver(std::vector<TModalAnswer> answers,
                          std::chrono::milliseconds patience = std::chrono::seconds(60));

    // Runs action and then waits until every answer is given. Fails when an answer found no
    // window within the patience (counted from the start or the previous answer), a window
    // was not of the answer's kind, a window came up with no answer left, or one stayed open
    // after its answer; such a window is closed, so the action returns.
    testing::AssertionResult Run(const std::function<void()>& action);

    const std::vector<TSeenModal>& Seen() const { return FSeen; }
    // The texts of the message boxes seen, in order.
    QStringList Messages() const;

private:
    void Poll();
    void Answer(QWidget* modal, const TModalAnswer& answer);

    std::vector<TModalAnswer> FAnswers;
    std::chrono::milliseconds FPatience;
    std::size_t FNext = 0;
    std::vector<TSeenModal> FSeen;
    QStringList FProblems;
    QPointer<QWidget> FAnswered;
    bool FPolling = false;
    QDeadlineTimer FDeadline;
};

// Everything of the layer stack and the layer panel that a user's action may change.
struct TEditorState {
    int ItemIndex;
    std::vector<std::uint8_t> Visible;
    std::vector<std::vector<TColor>> Pixels;
    QStringList Rows;
    std::vector<bool> Checked;
    int Row;
    friend bool operator==(const TEditorState&, const TEditorState&) = default;
};
TEditorState EditorState(const TMain& main);

// What the screen shows of the widget now, as a 32-bit picture.
std::unique_ptr<TBitmap> ScreenPicture(QWidget* widget);

class TSpeedButton;

// Removes from the editor's settings (the test run's own) the window's place and the file
// dialogs' folders that a closed window kept.
void ForgetWindowSettings();

// The real editor window, fresh for every test: a new TMain, its state as at program start,
// shown and exposed; and the input a user gives it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the window by a fresh one, for a table of cases that each start from scratch.
    void OpenFreshWindow();

    // A click on a tool button.
    void Choose(TSpeedButton* TMain::*button);
    // A key on the layer list, focused in the active window, where the Edit menu's
    // shortcuts and the list's own keys reach.
    void ListKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key on the main window, where the File menu's shortcuts live. The window counts as
    // active for Qt while a dialog it carries still has the focus, so the wait is for the
    // application's own active window: the shortcuts look at that.
    void WindowKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Where row of the layer list lies; the list lays its rows out lazily, so it may do that
    // first.
    QRect RowRect(int row);
    void ClickRow(int row);
    // The check box sits at the row's left end.
    void ClickBox(int row);

    // Real mouse input through the window system, at a point of the canvas's client area.
    QPoint OnWindow(QPoint p) const;
    void WinPress(QPoint p);
    void WinMove(QPoint p);
    void WinRelease(QPoint p);
    // A left press at the first point, a move to each further point, the release at the last.
    void WinDrag(const std::vector<QPoint>& points);

public:
    // The window under test. Static, so that the fixtures' static helpers, and through the name
    // below the test files' own functions, reach it as the tests do.
    static inline std::unique_ptr<TMain> Main;

protected:
    TMouse Mouse;
};

inline std::unique_ptr<TMain>& Main = MainWindowTest::Main;
