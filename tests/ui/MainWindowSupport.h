#pragma once
// A fixture that runs the real editor window, and helpers that act on it as a user would.

#include "ImageLayerList.h"
#include "Tessaro_Main.h"
#include "Tessaro_MainState.h"

#include <QPoint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Mouse input on a widget, in its client coordinates; moves carry the held buttons, so
    // a drag may leave the widget as it does under the mouse grab.
    static void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    static void Move(QWidget* widget, QPoint to);
    static void Release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // Press at from, move through every point of path, release at the last point.
    static void Drag(QWidget* widget, QPoint from, std::initializer_list<QPoint> path);

    // Runs action while a timer closes the modal box it opens; returns the box's text.
    static QString TextOfModalBox(const std::function<void()>& action);

    std::unique_ptr<TMain> Main;
};
