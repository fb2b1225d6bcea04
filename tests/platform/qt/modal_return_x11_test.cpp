// The window's return after a dialog against a real X server: a private Xvfb, the
// QApplication on the xcb platform, and a second client standing for another program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "platform/qt/modal_return.hpp"
#include "support/x11_test_support.hpp"

namespace ywf {
namespace {

using namespace std::chrono_literals;
using test::OtherClient;
using test::waitUntil;

class ModalReturnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        first = new QPushButton(QStringLiteral("first"), &window);
        second = new QPushButton(QStringLiteral("second"), &window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
        second->setFocus();
        ASSERT_TRUE(other.connected());
    }

    xcb_window_t windowId() { return static_cast<xcb_window_t>(window.winId()); }

    // A dialog opened from `second` has just closed: the return is on its way.
    void dialogClosed() {
        std::optional<ModalReturn> open;
        open.emplace();
        open.reset();
    }

    QWidget window;
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    OtherClient other;
};

// The user moves to another program right after the dialog closed: the later checks of
// Qt's record must not take the focus back from it.
TEST_F(ModalReturnX11, AnotherProgramTakingTheFocusKeepsIt) {
    dialogClosed();
    QTest::qWait(30);  // the immediate return has run; the window is active
    ASSERT_TRUE(other.createFocusWindow());
    ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() == nullptr; }));
    QTest::qWait(700);  // past every later check
    EXPECT_EQ(other.inputFocus(), other.window());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
}

// The system gave the focus back to the window but Qt's record missed it: the later
// checks mend the record, and the focus is back on the control that opened the dialog.
TEST_F(ModalReturnX11, AMissedActivationIsMendedWhileTheWindowHasTheFocus) {
    ASSERT_EQ(other.inputFocus(), windowId());
    dialogClosed();
    QTest::qWait(30);
    QApplication::setActiveWindow(nullptr);  // Qt lost track; the server did not
    ASSERT_EQ(other.inputFocus(), windowId());
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }, 2s));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(other.inputFocus(), windowId());
}

}  // namespace
}  // namespace ywf

int main(int argc, char** argv) {
    return ywf::test::runTestsOnPrivateXvfb(argc, argv);
}
