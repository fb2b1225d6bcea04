/*
 * Shows the tool's message and question boxes with QMessageBox, each run modally through exec() on
 * the stack. Both use texts::defaultTitle when the title is empty, and both show plain text.
 * Before showing its box, showMessage builds a ModalReturn and waits for held keys to come up.
 * When the function returns, the ModalReturn arranges for the focus to go back to the earlier
 * window.
 */
#include "platform/qt/message_box.hpp"

#include <QMessageBox>
#include <QPushButton>

#include "core/texts.hpp"
#include "platform/qt/modal_return.hpp"

namespace ywf {

void QtMessageService::showMessage(const std::string& text, MessageKind kind,
                                   const std::string& title) {
    // Every kind other than warning gets the information icon.
    const QMessageBox::Icon icon =
        kind == MessageKind::warning ? QMessageBox::Warning : QMessageBox::Information;
    const QString caption = QString::fromStdString(title.empty() ? texts::defaultTitle : title);
    QMessageBox box(icon, caption, QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Shown once the key that led here is up and the focus has settled, so that a screen
    // reader reads it whole.
    const ModalReturn back;
    waitForKeysReleased();
    // exec() returns once OK, Enter or Escape closes the box. `back` is destroyed before `box` at
    // return, and arranges the return of focus.
    box.exec();
}

bool QtMessageService::confirm(const std::string& text, const std::string& title,
                               const std::string& acceptText, const std::string& cancelText) {
    const QString caption = QString::fromStdString(title.empty() ? texts::defaultTitle : title);
    QMessageBox box(QMessageBox::Question, caption, QString::fromStdString(text),
                    QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("questionBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* accept =
        box.addButton(QString::fromStdString(acceptText), QMessageBox::AcceptRole);
    QPushButton* cancel =
        box.addButton(QString::fromStdString(cancelText), QMessageBox::RejectRole);
    accept->setObjectName(QStringLiteral("acceptButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // With cancel as the default, Enter pressed without moving the focus declines.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Escape and closing the window both report the cancel button here, so only an explicit press
    // of the accept button returns true.
    return box.clickedButton() == accept;
}

}  // namespace ywf
