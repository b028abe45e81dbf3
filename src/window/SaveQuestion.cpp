/*
 * Puts modal questions to the user before work is lost and turns the button clicked into an
 * answer. Each function builds its box on the stack, adds its own buttons, blocks in exec() and
 * compares clickedButton() with the pointers it kept; the box owns the buttons, so those pointers
 * are good only until the function returns.
 */
#include "window/SaveQuestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

TSaveAnswer AskSaveQuestion(QWidget* parent, const QString& title) {
    QMessageBox box(QMessageBox::Question, title,
                    QCoreApplication::translate("SaveQuestion", "변경된 내용을 저장하시겠습니까?"),
                    QMessageBox::NoButton, parent);
    QPushButton* save =
        box.addButton(QCoreApplication::translate("SaveQuestion", "저장"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QCoreApplication::translate("SaveQuestion", "저장 안 함"),
                                         QMessageBox::DestructiveRole);
    QPushButton* cancel =
        box.addButton(QCoreApplication::translate("SaveQuestion", "취소"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // With custom buttons Qt may find no escape button by itself; naming one makes Escape and the
    // title bar's close button count as a click on it.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return TSaveAnswer::Save;
    if (box.clickedButton() == discard)
        return TSaveAnswer::Discard;
    // Whatever is not a click on the other two ends here, so an unclear outcome keeps the work.
    return TSaveAnswer::Cancel;
}

bool AskLossQuestion(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton* go =
        box.addButton(QCoreApplication::translate("SaveQuestion", "계속"), QMessageBox::AcceptRole);
    QPushButton* cancel =
        box.addButton(QCoreApplication::translate("SaveQuestion", "취소"), QMessageBox::RejectRole);
    // Unlike the save question, Enter here takes the answer that writes nothing.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == go;
}

TSoftLossAnswer AskSoftLossQuestion(QWidget* parent, const QString& title, const QString& lost,
                                    const QString& more) {
    QString text = QCoreApplication::translate(
                       "SaveQuestion", "이 형식은 %1 을(를) 저장할 수 없습니다. 계속할까요?")
                       .arg(lost);
    // Added after arg() has run, so a "%1" inside more stays as it is; an empty more leaves no
    // blank last line.
    if (!more.isEmpty())
        text += QLatin1Char('\n') + more;
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton* save =
        box.addButton(QCoreApplication::translate("SaveQuestion", "저장"), QMessageBox::AcceptRole);
    // ActionRole neither accepts nor rejects, yet a click still closes the box, as with any
    // QMessageBox button.
    QPushButton* other = box.addButton(
        QCoreApplication::translate("SaveQuestion", "다른 형식으로 저장"), QMessageBox::ActionRole);
    QPushButton* cancel =
        box.addButton(QCoreApplication::translate("SaveQuestion", "취소"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return TSoftLossAnswer::Save;
    if (box.clickedButton() == other)
        return TSoftLossAnswer::SaveAs;
    return TSoftLossAnswer::Cancel;
}
