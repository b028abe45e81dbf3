/*
 * Supplies the defaults tools inherit: a press that readies the work layer's pen and brush, and
 * steps that do nothing.
 */
#include "tools/Tool.h"

void TTool::Press(TToolGesture& gesture, TPoint, TImageLayer&) {
    SetPenAndBrush(gesture.Stack->WorkLayer().GetCanvas(), gesture.Color, psSolid, gesture.Color,
                   bsSolid);
}

void TTool::Move(TToolGesture&, TPoint) {}

void TTool::Release(TToolGesture&, TPoint, TImageLayer&) {}

void TTool::Cancel(TToolGesture&) {}

void TTool::SetPenAndBrush(TTileCanvas& canvas, TColor penColor, TPenStyle penStyle,
                           TColor brushColor, TBrushStyle brushStyle) {
    // The pen's width is left alone; tools that change it must restore it themselves.
    canvas.Pen.Color = penColor;
    canvas.Pen.Style = penStyle;
    canvas.Brush.SetColor(brushColor);
    canvas.Brush.SetStyle(brushStyle);
}
