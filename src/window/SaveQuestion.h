#pragma once
// The question asked before a command would lose unsaved work (closing, loading a layer
// file): save, do not save, or cancel.

#include <QString>

class QWidget;

enum class TSaveAnswer { Save, Discard, Cancel };

// Asks "변경된 내용을 저장하시겠습니까?" in a box titled title over parent, with "저장"
// (the default), "저장 안 함" and "취소" (also Escape and closing the box).
TSaveAnswer AskSaveQuestion(QWidget* parent, const QString& title);
