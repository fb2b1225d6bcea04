#pragma once

#include <QDialog>
#include <string>

#include "platform/services.hpp"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ywf {

// The progress of a long split or cut (objectName "progressDialog"): a label "正在保存第 k
// 份，共 N 份", a progress bar and a cancel button, which has the focus. Escape and
// closing the dialog also cancel; the dialog stays until the work has stopped, saying that
// it is cancelling. Application-modal and without an owner, like the message boxes.
// GUI thread only.
class ProgressDialog final : public QDialog {
    Q_OBJECT

  public:
    ProgressDialog(const std::string& title, WorkProgress& progress);
    // Shows what the progress says now.
    void refresh();
    QLabel* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }

  public slots:
    void reject() override;  // Escape: cancel the work, keep the dialog

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    WorkProgress& progress_;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

// Runs the work on a thread of its own while the GUI thread runs the event loop: for the
// first half second without user input (reports, hotkeys and timers still run), then with
// the modal ProgressDialog. GUI thread only.
class QtProgressService final : public ProgressService {
  public:
    explicit QtProgressService(int delayMs = 500) : delayMs_(delayMs) {}
    void runWithProgress(const std::string& title, WorkProgress& progress,
                         const std::function<void()>& work) override;

  private:
    int delayMs_;
};

}  // namespace ywf
