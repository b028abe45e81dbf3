#pragma once
// The questions asked before a command would lose work: before closing or loading over
// unsaved work (save, do not save, or cancel), and before a save writes a file that holds
// less than the picture (continue or cancel, or also another format when soft content would
// be lost).

#include <QString>

class QWidget;

enum class TSaveAnswer { Save, Discard, Cancel };

// Asks "변경된 내용을 저장하시겠습니까?" in a box titled title over parent, with "저장"
// (the default), "저장 안 함" and "취소" (also Escape and closing the box).
TSaveAnswer AskSaveQuestion(QWidget* parent, const QString& title);

// Asks text, what the file will lose, in a box titled title over parent, with "계속" and
// "취소" (the default, also Escape and closing the box). True for "계속".
bool AskLossQuestion(QWidget* parent, const QString& title, const QString& text);

enum class TSoftLossAnswer { Save, SaveAs, Cancel };

// Asks "이 형식은 … 을(를) 저장할 수 없습니다. 계속할까요?", lost naming what the format cannot
// hold, then the lines of more (what else the file loses) if any, in a box titled title over
// parent, with "저장", "다른 형식으로 저장" and "취소" (the default, also Escape and closing
// the box).
TSoftLossAnswer AskSoftLossQuestion(QWidget* parent, const QString& title, const QString& lost,
                                    const QString& more);
