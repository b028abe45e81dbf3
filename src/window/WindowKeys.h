#pragma once
// TWindowKeys: hands the key presses and releases meant for one window to a handler before
// any widget sees them; a key the handler takes goes no further. KeysAreCommands tells when
// such a handler may take keys at all.

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

class TWindowKeys final : public QObject {
public:
    // Watches every key of the application from now on; window owns the filter.
    TWindowKeys(QWidget* window, std::function<bool(const QKeyEvent&)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FWindow;
    std::function<bool(const QKeyEvent&)> FHandler;
};

// Whether keys pressed now may be taken as the window's commands: no dialog or popup is up,
// and the focus is on no control that takes keys as text (the layer list's rename editor,
// the width box, the text box).
bool KeysAreCommands();
