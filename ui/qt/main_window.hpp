#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/window.hpp"
#include "platform/qt/feedback_label.hpp"
#include "platform/services.hpp"

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QRadioButton;

namespace ywf {

// The tool's one window, built from the shared window description: the controls at their
// client positions, the menu bar, the two hidden labels and the background colour. It
// implements the Window interface for the handlers and offers its widgets so that the
// events can be bound. GUI thread only.
class MainWindow final : public QMainWindow, public Window {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Window.
    void setMenuItemEnabled(MenuItem item, bool enabled) override;
    bool isMenuItemEnabled(MenuItem item) const override;
    void setMenuItemChecked(MenuItem item, bool checked) override;
    void setControlEnabled(Control control, bool enabled) override;
    void setChecked(Control control, bool checked) override;
    bool isChecked(Control control) const override;
    std::string numberText() const override;
    void setBackgroundColour(std::uint32_t colour) override;
    FeedbackSink& positionLabel() override { return feedbackLabel(Label::position); }
    FeedbackSink& hotkeyLabel() override { return feedbackLabel(Label::hotkey); }
    void report(const std::string& text) override;
    // Where reports are spoken besides the status line; none by default.
    void setAnnouncer(Announcer* announcer) { announcer_ = announcer; }
    QLabel* statusLine() const { return statusLine_; }

    // The widgets whose events are bound.
    QWidget* control(Control control) const;
    QAbstractButton* button(Control control) const;  // null for the edit box
    QAction* action(MenuItem item) const;
    const std::vector<QMenu*>& menus() const { return menus_; }  // in menu-bar order
    FeedbackLabel& feedbackLabel(Label label) const;

    // True while setChecked() runs: a change of a checked state made by a handler, not by
    // the user, and so not an event.
    bool isSettingChecked() const { return settingChecked_; }

    // The last colour set (0x00BBGGRR or kDefaultColour).
    std::uint32_t backgroundColour() const { return background_; }

    // Runs once when the window is closed, before it goes away: the will-be-destroyed
    // event. No handler refuses the close.
    void setWillBeDestroyedHandler(std::function<void()> handler) {
        willBeDestroyed_ = std::move(handler);
    }

  protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void buildControls(QWidget* client);
    void buildMenu();
    void fitOuterFrame();
    bool moveRadioChoice(QRadioButton* from, bool forward);

    // Every widget here is owned by Qt's parent tree. GUI thread only.
    QWidget* client_ = nullptr;
    QLabel* statusLine_ = nullptr;
    Announcer* announcer_ = nullptr;
    std::array<QWidget*, kControlCount> controls_{};    // by role, which is the tab order
    std::array<FeedbackLabel*, kLabelCount> labels_{};  // by role
    std::array<QAction*, kMenuItemCount> actions_{};    // by role
    std::vector<QMenu*> menus_;
    std::vector<QRadioButton*> radioGroup_;
    std::uint32_t background_ = kDefaultColour;
    std::function<void()> willBeDestroyed_;
    bool closing_ = false;
    bool settingChecked_ = false;
    bool frameFitted_ = false;
};

}  // namespace ywf
