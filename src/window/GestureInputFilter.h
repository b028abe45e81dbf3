#pragma once
// TGestureInputFilter: drops the keys and clicks meant for the controls it watches while a
// gesture on the canvas is under way. What a gesture takes from a layer goes back to that
// layer, so the layer list's selection must not move while the mouse draws.

#include <QObject>
#include <functional>

class TGestureInputFilter : public QObject {
    Q_OBJECT
public:
    // busy tells whether a gesture is under way.
    TGestureInputFilter(std::function<bool()> busy, QObject* parent);

    // Filters target's events from now on.
    void Watch(QObject* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> FBusy;
};
