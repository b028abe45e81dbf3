/*
 * Operates the editor's windows from tests much as a user would, and records what they showed. For
 * modal windows, Run starts a timer and then the action; while a window blocks the action in its
 * own event loop, the timer calls Poll, which records the window in FSeen and gives it the next of
 * FAnswers through Answer. Whatever goes wrong on the way is gathered in FProblems and becomes
 * Run's result, so a window that meets no fitting answer is closed rather than left to hang the
 * test. MainWindowTest opens a fresh main window for a test and sends keys and clicks to its
 * parts, and ScreenPicture and EditorState capture the outcome for comparison.
 */
#include "WidgetDriver.h"

#include "Pictures.h"
#include "controls/TCheckListBox.h"
#include "controls/TSpeedButton.h"
#include "window/EditorSettings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Set on a window while its answer is under way; a window closed by its answer loses it.
constexpr char AnswerPending[] = "TModalDriverAnswerPending";

// Delivers the event straight to the widget, past the window system, and returns once it has been
// handled. held is the state after the event: it includes the button of a press and leaves out
// that of a release.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons held) {
    const QPointF local(at);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TColor FromQColor(const QColor& colour) {
    return RGB(std::uint8_t(colour.red()), std::uint8_t(colour.green()),
               std::uint8_t(colour.blue()));
}

QString Described(const TSeenModal& seen) {
    QString text = seen.Kind + " \"" + seen.Title + "\"";
    if (!seen.Text.isEmpty())
        text += " saying \"" + seen.Text + "\"";
    return text;
}

// Words an answer for the problem messages. The fields of a FillIn are separated by tabs in Name,
// so "a", tab, "b" reads: filling in "a", "b" in a dialog.
QString Described(const TModalAnswer& answer) {
    switch (answer.Kind) {
    case TModalAnswer::FileName:
        return "typing \"" + answer.Name + "\" into a file dialog";
    case TModalAnswer::CloseMessage:
        return "closing a message box";
    case TModalAnswer::PickColour:
        return "choosing a colour in a colour dialog";
    case TModalAnswer::PasteColour:
        return "pasting \"" + answer.Name + "\" into a colour dialog";
    case TModalAnswer::Cancel:
        return "cancelling a dialog";
    case TModalAnswer::PressButton:
        return "pressing \"" + answer.Name + "\" in a message box";
    case TModalAnswer::TypeKeys:
        return "typing \"" + answer.Name + "\" key by key into a file dialog";
    case TModalAnswer::FillIn:
        return "filling in \"" +
               answer.Name.split(QLatin1Char('\t')).join(QStringLiteral("\", \"")) +
               "\" in a dialog";
    }
    return {};
}

// Tells whether the window is of the class the answer needs; the static casts in Answer rely on
// this check. Cancel and FillIn accept any QDialog, which includes file, message and colour
// dialogs.
bool Fits(QWidget* modal, const TModalAnswer& answer) {
    switch (answer.Kind) {
    case TModalAnswer::FileName:
    case TModalAnswer::TypeKeys:
        return qobject_cast<QFileDialog*>(modal);
    case TModalAnswer::CloseMessage:
    case TModalAnswer::PressButton:
        return qobject_cast<QMessageBox*>(modal);
    case TModalAnswer::PickColour:
    case TModalAnswer::PasteColour:
        return qobject_cast<QColorDialog*>(modal);
    case TModalAnswer::Cancel:
    case TModalAnswer::FillIn:
        return qobject_cast<QDialog*>(modal);
    }
    return false;
}

// Steps through the dialog's file type box with the down and up keys, as a user does, until
// it shows filter; false when it never does.
bool ChooseFilter(QFileDialog* dialog, const QString& filter) {
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // A missing filter has to be ruled out here: findText gives -1 for it, and the loop below
    // would press Up at row 0 without end.
    if (!types || types->findText(filter) < 0)
        return false;
    types->setFocus();
    while (types->currentIndex() > types->findText(filter))
        QTest::keyClick(types, Qt::Key_Up);
    while (types->currentIndex() < types->findText(filter))
        QTest::keyClick(types, Qt::Key_Down);
    return types->currentText() == filter;
}

// Steps through a list box with the down and up keys until it shows text; false when it
// has no such item.
bool ChooseItem(QComboBox* box, const QString& text) {
    const int wanted = box->findText(text);
    // As in ChooseFilter, an index of -1 would keep the first loop running for ever.
    if (wanted < 0)
        return false;
    // At most one of the two loops does anything: from row 3 to row 1 it is two Up keys, from row
    // 0 to row 2 two Down keys.
    while (box->currentIndex() > wanted)
        QTest::keyClick(box, Qt::Key_Up);
    while (box->currentIndex() < wanted)
        QTest::keyClick(box, Qt::Key_Down);
    return box->currentIndex() == wanted;
}

// Ends the window's event loop so that the action under test can go on; a dialog reports a
// rejection to its caller.
void Shut(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Takes down what the window shows before it is answered, since the answer changes or closes it.
// Fields that do not apply to the window's class keep their defaults.
TSeenModal Observe(QWidget* modal) {
    TSeenModal seen;
    seen.Kind = modal->metaObject()->className();
    seen.Window = modal;
    seen.Title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.Text = box->text();
        for (const QAbstractButton* button : box->buttons())
            seen.Buttons << button->text();
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        seen.Filters = dialog->nameFilters();
        seen.Suffix = dialog->defaultSuffix();
        // The name the dialog proposes by itself, read before an answer overwrites it.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.Offered = edit->text();
        seen.Folder = dialog->directory().absolutePath();
    }
    if (auto* dialog = qobject_cast<QColorDialog*>(modal))
        seen.Colour = FromQColor(dialog->currentColor());
    return seen;
}

} // namespace

// ---- Mouse ---------------------------------------------------------------------------------

void TMouse::Press(QWidget* widget, QPoint at, Qt::MouseButton button) {
    // The button joins the held ones before the event goes out, as Qt reports a press. With left
    // held, pressing right sends both.
    FHeld |= button;
    Send(widget, QEvent::MouseButtonPress, at, button, FHeld);
}

void TMouse::Move(QWidget* widget, QPoint to) {
    Send(widget, QEvent::MouseMove, to, Qt::NoButton, FHeld);
}

void TMouse::Release(QWidget* widget, QPoint at, Qt::MouseButton button) {
    // Taken out before the event goes out: releasing right while left is down sends left alone as
    // held.
    FHeld &= ~Qt::MouseButtons(button);
    Send(widget, QEvent::MouseButtonRelease, at, button, FHeld);
}

// Needs at least one point. With a single point it is a press and a release in place, without a
// move between.
void TMouse::Gesture(QWidget* widget, const std::vector<QPoint>& points) {
    Press(widget, points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        Move(widget, points[i]);
    Release(widget, points.back());
}

// ---- Modal windows -------------------------------------------------------------------------

TModalDriver::TModalDriver(std::vector<TModalAnswer> answers, std::chrono::milliseconds patience)
    : FAnswers(std::move(answers)), FPatience(patience) {}

QStringList TModalDriver::Messages() const {
    QStringList texts;
    // Kind is the exact class name, so a class derived from QMessageBox with its own meta-object
    // is not listed here, though Observe does record its text.
    for (const TSeenModal& seen : FSeen)
        if (seen.Kind == QLatin1String("QMessageBox"))
            texts << seen.Text;
    return texts;
}

// A modal window runs its own event loop, in which the timer keeps polling.
testing::AssertionResult TModalDriver::Run(const std::function<void()>& action) {
    // The patience is counted anew from each answer Poll gives, so it limits the wait for one
    // window, not the whole run.
    FDeadline.setRemainingTime(FPatience);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    // Must be running before the action, which may not return until its modal windows have been
    // closed.
    timer.start(5);
    action();
    // Covers windows that come up only after the action has returned. Waiting for events cannot
    // block past the deadline for long, since the timer wakes the loop every 5 ms.
    while (FNext < FAnswers.size() && !FDeadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    timer.stop();

    QStringList problems = FProblems;
    // One problem for each answer not reached, counted from one: with three answers and FNext at
    // 1, answers 2 and 3 are reported.
    for (std::size_t i = FNext; i < FAnswers.size(); ++i)
        problems << QStringLiteral("no modal window came up within %1 ms for answer %2 (%3)")
                        .arg(FPatience.count())
                        .arg(i + 1)
                        .arg(Described(FAnswers[i]));
    if (problems.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << problems.join("; ").toStdString();
}

// One look at the top modal window, with one of four outcomes: wait for a later tick, give the
// next answer, close the window with a problem noted, or do nothing because there is none.
void TModalDriver::Poll() {
    // Answer waits in nested event loops for some kinds, where the timer fires again; without this
    // guard a second answer could go to the window that is still being handled.
    if (FPolling)
        return;
    // Forgets the answered window once it is hidden or its mark has been cleared. If the same
    // dialog object is then shown again, it counts as a new window and takes the next answer.
    if (FAnswered && (!FAnswered->isVisible() || !FAnswered->property(AnswerPending).toBool()))
        FAnswered = nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    FPolling = true;
    // A user acts once the window has the focus: a file dialog only then takes the typed name
    // over the file its list selects.
    if (modal != FAnswered && !modal->isActiveWindow()) {
        // A window handed back from a question above it gets the focus back, as a user's
        // click into it would give it.
        for (const TSeenModal& seen : FSeen)
            if (seen.Window == modal)
                modal->activateWindow();
        // Before the deadline nothing is done, and the next tick looks again.
        if (FDeadline.hasExpired()) {
            FProblems << QStringLiteral("a %1 came up but never became active; closed it")
                             .arg(modal->metaObject()->className());
            Shut(modal);
        }
    } else if (modal == FAnswered) {
        // The deadline was set anew after the answer, so the window has the full patience to
        // close.
        if (FDeadline.hasExpired()) {
            FProblems << Described(FSeen.back()) + " stayed open after its answer; closed it";
            Shut(modal);
        }
    } else {
        // Recorded before it is judged, so that FSeen.back() is this window both in the messages
        // below and in Answer. A window that comes back for a further answer is recorded once
        // more.
        FSeen.push_back(Observe(modal));
        // Also the case for a run without answers: any modal window is then a problem, and it is
        // closed so that the action can return.
        if (FNext == FAnswers.size()) {
            FProblems << Described(FSeen.back()) + " came up with no answer left; closed it";
            Shut(modal);
        } else if (const TModalAnswer& answer = FAnswers[FNext++]; !Fits(modal, answer)) {
            // The answer is used up although it did not fit. FNext has already moved past it and
            // so is its number counted from one: for the first answer it is 1.
            FProblems << QStringLiteral("answer %1 (%2) met %3; closed it")
                             .arg(FNext)
                             .arg(Described(answer), Described(FSeen.back()));
            Shut(modal);
        } else {
            Answer(modal, answer);
            // Set after the answer, so that the time spent typing or waiting in it does not
            // shorten the patience for the next window.
            FDeadline.setRemainingTime(FPatience);
            // A window answered from above another (a file dialog's question whether to
            // replace a file) hands the one below back to the user: it takes the next answer.
            FAnswered = modal->isVisible() ? modal : nullptr;
            // The Return key of a FileName answer is still queued at this point, so the mark is
            // set before that key's handler can clear it.
            if (FAnswered)
                FAnswered->setProperty(AnswerPending, true);
        }
    }
    FPolling = false;
}

// Expects a window that has passed Fits. When a part of the dialog it needs is missing, it notes a
// problem and closes the window; a completion list that fails to appear is noted too, but the
// typing goes on.
void TModalDriver::Answer(QWidget* modal, const TModalAnswer& answer) {
    switch (answer.Kind) {
    case TModalAnswer::FileName: {
        auto* dialog = static_cast<QFileDialog*>(modal);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            FProblems << QStringLiteral("the file dialog has no file name box");
            dialog->reject();
            return;
        }
        // The type is chosen before the name is entered, so that the name has the last word. An
        // empty Filter leaves the type the dialog came up with.
        if (!answer.Filter.isEmpty() && !ChooseFilter(dialog, answer.Filter)) {
            FProblems << QStringLiteral("the file dialog offers no type ") + answer.Filter;
            dialog->reject();
            return;
        }
        edit->setFocus();
        edit->setText(answer.Name);
        // Return once this answer is given: a question the dialog asks before it closes
        // (whether to replace the file) then comes up where the driver can answer it.
        QMetaObject::invokeMethod(
            edit,
            [edit = QPointer<QLineEdit>(edit)] {
                // The call is queued, so the dialog may be gone by the time it runs.
                if (!edit)
                    return;
                // Fetched before the key is sent, because Return may close the dialog and destroy
                // the edit with it; the guarded pointer then turns null.
                const QPointer<QWidget> window = edit->window();
                QTest::keyClick(edit, Qt::Key_Return);
                // Closed by it: the answer is over, even if the command shows the same
                // dialog again before the driver looks.
                if (window && !window->isVisible())
                    window->setProperty(AnswerPending, false);
            },
            Qt::QueuedConnection);
        return;
    }
    case TModalAnswer::CloseMessage:
        // Closes the box without clicking any of its buttons; PressButton is the kind that makes a
        // particular choice.
        static_cast<QMessageBox*>(modal)->accept();
        return;
    case TModalAnswer::PickColour: {
        auto* dialog = static_cast<QColorDialog*>(modal);
        // The colour is set even when the dialog is to be refused, so a test can check that a
        // colour chosen and then rejected has no effect.
        dialog->setCurrentColor(
            QColor(GetRValue(answer.Colour), GetGValue(answer.Colour), GetBValue(answer.Colour)));
        if (answer.Accept)
            dialog->accept();
        else
            dialog->reject();
        return;
    }
    case TModalAnswer::Cancel:
        static_cast<QDialog*>(modal)->reject();
        return;
    case TModalAnswer::PressButton: {
        auto* box = static_cast<QMessageBox*>(modal);
        for (QAbstractButton* button : box->buttons()) {
            // Compared with the text as the button holds it, including an & that marks a shortcut
            // letter: "&Yes" does not match "Yes".
            if (button->text() == answer.Name) {
                button->click();
                return;
            }
        }
        FProblems << QStringLiteral("the message box has no button \"%1\"").arg(answer.Name);
        Shut(box);
        return;
    }
    case TModalAnswer::TypeKeys: {
        auto* dialog = static_cast<QFileDialog*>(modal);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit || !edit->completer()) {
            FProblems << QStringLiteral("the file dialog has no file name box with completion");
            dialog->reject();
            return;
        }
        // The folder's names arrive from a worker thread. The completer looks again at a
        // listing that arrives late only for a typed path that starts with it, so a name is
        // typed once the folder is listed.
        const auto* model = qobject_cast<const QFileSystemModel*>(edit->completer()->model());
        const QString folder = dialog->directory().absolutePath();
        // Waits for at least one row, so the folder must hold an entry that the model lists; for
        // an empty one the wait runs its full 60 seconds and a problem is noted. Timer ticks
        // during the wait are turned away by FPolling.
        if (!model ||
            !QTest::qWaitFor([model, folder] { return model->rowCount(model->index(folder)) > 0; },
                             60000))
            FProblems << QStringLiteral("the file dialog never listed %1").arg(folder);
        edit->setFocus();
        edit->clear();
        // Single keys rather than setText, because the completer acts on typed text and not on
        // text set by the program.
        QTest::keyClicks(edit, answer.Name);
        // The list itself comes up once the completer has matched the name.
        const QWidget* list = edit->completer()->popup();
        // Without a list the Return keys below are still sent. Up to three go out, as the first
        // may do no more than close the list, and they stop once the dialog is gone.
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, 60000))
            FProblems << QStringLiteral("typing \"%1\" showed no completion list").arg(answer.Name);
        // Through the window system, as a user's key: an open list gets it first.
        for (int i = 0; i < 3 && dialog->isVisible(); ++i)
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        return;
    }
    case TModalAnswer::FillIn: {
        // Three texts mean two Tab keys: the first text goes to the field that has the focus when
        // the dialog is up, the others follow the tab order.
        const QStringList texts = answer.Name.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0)
                QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
            // Asked for again in each round, since the Tab key has just moved the focus.
            QWidget* field = modal->focusWidget();
            // A list that cannot be typed into is set by stepping to the item; an editable one is
            // treated as a text field below.
            if (auto* box = qobject_cast<QComboBox*>(field); box && !box->isEditable()) {
                if (!ChooseItem(box, texts[i])) {
                    FProblems
                        << QStringLiteral("the dialog's list has no item \"%1\"").arg(texts[i]);
                    Shut(modal);
                    return;
                }
                continue;
            }
            auto* edit = qobject_cast<QLineEdit*>(field);
            // A spin box or an editable list box holds the focus itself and keeps its line edit as
            // a child.
            if (edit == nullptr && field != nullptr)
                edit = field->findChild<QLineEdit*>();
            if (edit == nullptr) {
                FProblems << QStringLiteral("the dialog has no field with the focus for \"%1\"")
                                 .arg(texts[i]);
                Shut(modal);
                return;
            }
            // Selecting everything makes the typed text replace the old one. An empty text types
            // no key, so the field keeps what it had. The keys go to the field with the focus,
            // which passes them to its inner edit.
            edit->selectAll();
            QTest::keyClicks(field, texts[i]);
        }
        // Sent to the last field filled in, from which Return reaches the dialog's default button.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        return;
    }
    case TModalAnswer::PasteColour: {
        QLineEdit* html = nullptr;
        // The field is recognised by its content, a visible text that starts with #.
        for (QLineEdit* edit : modal->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->text().startsWith(QLatin1Char('#')))
                html = edit;
        if (html == nullptr) {
            FProblems << QStringLiteral("the colour dialog has no #rrggbb field");
            Shut(modal);
            return;
        }
        html->setFocus();
        html->selectAll();
        // Copies the dialog's own text first and keeps it in the record of this window, which Poll
        // has just added, so a test can check both directions of the clipboard.
        QTest::keyClick(html, Qt::Key_C, Qt::ControlModifier);
        FSeen.back().Copied = QGuiApplication::clipboard()->text();
        QGuiApplication::clipboard()->setText(answer.Name);
        // Selected again so that the paste replaces the whole text instead of being inserted into
        // it.
        html->selectAll();
        QTest::keyClick(html, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(html, Qt::Key_Return);
        return;
    }
    }
}

// ---- Screen and window ---------------------------------------------------------------------

// The window's backing store is what the screen shows; reading it paints nothing anew, so a
// repaint that was left out shows.
std::unique_ptr<TBitmap> ScreenPicture(QWidget* widget) {
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    // The grab is taken from the whole window at the widget's offset, so it also shows whatever
    // child widgets lie over that area. RGB32 leaves out transparency.
    const QImage image =
        widget->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    return MakePicture(
        image.width(), image.height(),
        [&image](int x, int y) {
            const QRgb rgb = image.pixel(x, y);
            return RGB(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)),
                       std::uint8_t(qBlue(rgb)));
        },
        pf32bit);
}

void MainWindowTest::SetUp() {
    // A fatal assertion leaves only the function it stands in; the macro makes SetUp stop as well,
    // and gtest then skips the test body.
    ASSERT_NO_FATAL_FAILURE(OpenFreshWindow());
}

void MainWindowTest::TearDown() {
    Main.reset();
}

void ForgetWindowSettings() {
    QSettings settings = EditorSettings();
    // Removing a group's name removes all the keys below it. Other settings stay as they are.
    settings.remove(QStringLiteral("Window"));
    settings.remove(QStringLiteral("DialogFolders"));
}

void MainWindowTest::OpenFreshWindow() {
    // The old window goes first, so that nothing it may store while closing is left for the new
    // one to read.
    Main.reset();
    // Every window starts as at the first start: no place or dialog folder kept by another.
    ForgetWindowSettings();
    // No button counts as held from an earlier gesture.
    Mouse = {};
    Main = std::make_unique<TMain>();
    Main->show();
    // The 60 seconds are an upper limit; the wait ends as soon as the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get(), 60000));
}

// Copies the stack and the list box separately, so that comparing two states shows a change in
// either. Visible and Pixels share the layer's index, Rows and Checked the row's.
TEditorState EditorState(const TMain& main) {
    TEditorState state{main.Document.Stack().ItemIndex(), {}, {}, {}, {},
                       main.LayerListBox->ItemIndex()};
    for (int i = 0; i < main.Document.Stack().Count(); ++i) {
        state.Visible.push_back(main.Document.Stack().GetLayer(i)->VisibleByte());
        state.Pixels.push_back(PixelsOf(*main.Document.Stack().GetLayer(i)->ToBitmap()));
    }
    for (int r = 0; r < main.LayerListBox->Count(); ++r) {
        state.Rows << main.LayerListBox->Text(r);
        state.Checked.push_back(main.LayerListBox->Checked(r));
    }
    return state;
}

// Takes a pointer to a member, which is looked up in the present Main and so stays valid after
// OpenFreshWindow.
void MainWindowTest::Choose(TSpeedButton* TMain::*button) {
    QTest::mouseClick(Main.get()->*button, Qt::LeftButton);
}

void MainWindowTest::ListKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    Main->activateWindow();
    // Key focus belongs to the active window, so activation has to be complete before the list box
    // can get it. A failure here leaves only this helper; the calling test goes on unless it
    // checks for that.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return QApplication::activeWindow() == Main.get(); }, 60000));
    Main->LayerListBox->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Main->LayerListBox);
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void MainWindowTest::WindowKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    Main->activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return QApplication::activeWindow() == Main.get(); }, 60000));
    // The key goes to the window itself, not to the child with the focus as in ListKey.
    QTest::keyClick(Main.get(), key, modifiers);
}

QRect MainWindowTest::RowRect(int row) {
    // Lets pending layout work finish first, or the rectangle could be out of date. It is in the
    // viewport's coordinates, which is why the clicks below go to the viewport.
    QApplication::processEvents();
    return Main->LayerListBox->visualItemRect(Main->LayerListBox->item(row));
}

void MainWindowTest::ClickRow(int row) {
    QTest::mouseClick(Main->LayerListBox->viewport(), Qt::LeftButton, {}, RowRect(row).center());
}

void MainWindowTest::ClickBox(int row) {
    const QRect r = RowRect(row);
    // Takes the check box to lie in a square as high as the row at its left end: for a row
    // starting at 0 and 20 high, the click lands at x = 12.
    QTest::mouseClick(Main->LayerListBox->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() + r.height() / 2 + 2, r.center().y()));
}

// Turns a point of the layer view into one of the main window, as events sent to the window handle
// need.
QPoint MainWindowTest::OnWindow(QPoint p) const {
    return Main->LayerList->mapTo(Main.get(), p);
}

// Unlike TMouse, this goes through the window, so Qt itself decides which widget receives the
// event.
void MainWindowTest::WinPress(QPoint p) {
    QTest::mousePress(Main->windowHandle(), Qt::LeftButton, {}, OnWindow(p));
}

void MainWindowTest::WinMove(QPoint p) {
    QTest::mouseMove(Main->windowHandle(), OnWindow(p));
}

void MainWindowTest::WinRelease(QPoint p) {
    QTest::mouseRelease(Main->windowHandle(), Qt::LeftButton, {}, OnWindow(p));
}

// Needs at least one point, like TMouse::Gesture; the release comes at the last one.
void MainWindowTest::WinDrag(const std::vector<QPoint>& points) {
    WinPress(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        WinMove(points[i]);
    WinRelease(points.back());
}
