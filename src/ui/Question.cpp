/*
 * Asks a yes-or-no question through a modal box or, once an answer function is set, through that
 * function instead.
 */
#include "ui/Question.h"

#include "ui/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace Question {

namespace {

std::function<bool(const QString &)> &answerer()
{
    // Built at first use, so no other file's static initialization can reach it too early.
    static std::function<bool(const QString &)> answer;
    return answer;
}

} // namespace

void setAnswerer(std::function<bool(const QString &)> answer)
{
    answerer() = std::move(answer);
}

bool ask(const QString &text)
{
    if (answerer()) {
        // Without a sink in Messages, this opens a box of its own and waits.
        Messages::confirmation(text);
        return answerer()(text);
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("CONFERMA"), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton *yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    Messages::fitTitle(box);
    box.exec();
    // Escape and closing the box count as "No", the escape button.
    return box.clickedButton() == yes;
}

} // namespace Question
