#pragma once
// TImageLayerList: the view of the layer document. It owns the TLayerStack, shows its
// composed picture, gives it the control's size and forwards the mouse to the tool engine;
// every document operation is the stack's.

#include "controls/MouseEvents.h"
#include "document/LayerStack.h"

#include <QString>
#include <QWidget>

class TImageLayerList : public QWidget {
    Q_OBJECT
public:
    explicit TImageLayerList(QWidget* owner = nullptr);
    ~TImageLayerList() override;

    TLayerStack& Document() { return FStack; }

    int Count() const { return FStack.Count(); }
    TImageLayer* GetLayer(int index) const { return FStack.GetLayer(index); }
    int ItemIndex() const { return FStack.ItemIndex(); }
    void SetItemIndex(int value) { FStack.SetItemIndex(value); }
    TImageLayer& WorkLayer() { return FStack.WorkLayer(); }

    void SetAutoRepaint(bool value) { FStack.SetAutoRepaint(value); }
    bool AutoRepaint() const { return FStack.AutoRepaint(); }

    int AddLayer() { return FStack.AddLayer(); }
    bool InsertLayer(int index) { return FStack.InsertLayer(index); }
    bool DeleteLayer(int index) { return FStack.DeleteLayer(index); }
    void Clear() { FStack.Clear(); }
    // Gives every layer and then the work layer the control's size.
    void ResizeLayers();
    void LayerChange(TObject* sender) { FStack.LayerChange(sender); }

    // The off-screen 32-bit picture of the client area that the screen shows.
    TCanvas& Canvas() { return FStack.Canvas(); }
    TRect ClientRect() const { return {0, 0, width(), height()}; }

    void Repaint() { FStack.Repaint(); }
    void Paint() { FStack.Paint(); }
    void PaintBackground(const TRect& area) { FStack.PaintBackground(area); }
    void DrawLayers(TCanvas& canvas, const TRect& source, const TRect& dest) const {
        FStack.DrawLayers(canvas, source, dest);
    }
    void SaveToFile(const QString& fileName);
    bool LoadFromFile(const QString& fileName);
    void SaveImageToFile(const QString& fileName) const;
    int PaintCount() const { return FStack.PaintCount(); }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // Ends a press whose mouse grab the system took away, as a left release at (-1, -1).
    void CancelMouseMode();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Shows area of the composed picture before returning.
    void Show(const TRect& area);

    TLayerStack FStack;
    Qt::MouseButtons FPressed;
};
