// The text tool: its box over the canvas, and the text placed from it as a floating piece.

#include "controls/TCheckListBox.h"
#include "views/ImageLayerList.h"
#include "views/TextBox.h"
#include "window/NoteLabel.h"
#include "window/Tessaro_Main.h"
#include "window/ToolOptionsBar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <utility>

namespace {

QString TextTooLargeNote() {
    return QCoreApplication::translate("TMain", "글자가 너무 커서 놓을 수 없습니다");
}

} // namespace

void TMain::OpenTextBox(TPoint Place) {
    if (LayerList == nullptr || TextBox != nullptr)
        return;
    // A text placed before lands where it floats, so the next one does not throw it away.
    if (Document.Selection() != nullptr) {
        Document.DropSelection();
        UpdateEditMenu();
    }
    NoteLabel->hide();
    TextBox = new TTextBox(LayerList);
    TextBox->SetPlace(Place);
    UpdateTextBox();
    TextBox->OnPlace = [this] { PlaceText(TextBox); };
    TextBox->OnCancel = [this] { CancelText(TextBox); };
    TextBox->show();
    TextBox->raise();
    TextBox->setFocus(Qt::MouseFocusReason);
}

void TMain::UpdateTextBox() {
    if (TextBox == nullptr || LayerList == nullptr)
        return;
    const QPoint origin = LayerList->PictureOrigin();
    TextBox->SetView({origin.x(), origin.y()}, LayerList->Zoom());
    TextBox->SetStyle(ToolOptionsBar->TextStyle());
    TextBox->SetColour(
        QColor(GetRValue(CurrentColor), GetGValue(CurrentColor), GetBValue(CurrentColor)));
}

// What the box shows is placed, text still being composed included; the input method
// forgets that text, which is in the picture now. A piece floating before is dropped where it
// floats first. Text too large to place, or a piece that cannot be made, leaves the box open
// as it was.
void TMain::PlaceText(QObject*) {
    if (TextBox == nullptr)
        return;
    const TTextPicture picture = TextBox->Picture();
    if (picture.TooLarge) {
        NoteLabel->Show(TextTooLargeNote());
        return;
    }
    const TPoint place = TextBox->Place();
    if (!picture.Image.isNull()) {
        if (Document.Selection() != nullptr)
            Document.DropSelection();
        const QImage& image = picture.Image;
        try {
            Document.FloatPremultiplied(
                image.constBits(), image.width(), image.height(), std::size_t(image.bytesPerLine()),
                {place.X + picture.Offset.x(), place.Y + picture.Offset.y()});
        } catch (...) {
            UpdateEditMenu();
            throw;
        }
    }
    QGuiApplication::inputMethod()->reset();
    CloseTextBox();
    UpdateEditMenu();
}

void TMain::CancelText(QObject*) {
    if (TextBox == nullptr)
        return;
    QGuiApplication::inputMethod()->reset();
    CloseTextBox();
}

void TMain::CloseTextBox() {
    TTextBox* box = std::exchange(TextBox, nullptr);
    const bool focused = box->hasFocus();
    box->OnPlace = nullptr;
    box->OnCancel = nullptr;
    box->hide();
    box->deleteLater();
    if (focused)
        LayerListBox->setFocus();
}
