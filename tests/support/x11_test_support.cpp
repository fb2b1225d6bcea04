/*
 * Runs a whole gtest program against a private Xvfb display and gives tests a second, independent
 * XCB connection that acts as another client. That client can own a focused window, look up and
 * rewrite key mappings, grab keys on the root window and record the key events it gets, so a test
 * can see what the code under test does to other clients. pollEvents has to run before
 * receivedPress or lastPressState see new events, and waitUntil keeps Qt's event loop turning
 * while a condition is polled.
 */
#include "support/x11_test_support.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/reporting_child.hpp"

extern char** environ;

namespace ywf::test {

Xvfb::~Xvfb() {
    stopChild(pid_);
}

int runTestsOnPrivateXvfb(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no display, so no server is started for it.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    Xvfb server;
    if (!server.start()) return 1;
    // DISPLAY and the xcb platform are set before QApplication is built so that Qt connects to the
    // private server, which lives until the tests have run.
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

bool Xvfb::start() {
    // -noreset: no reset (refusing connections meanwhile) when the last client leaves.
    const auto number = startReportingChild(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
        pid_);
    if (!number) {
        std::fprintf(stderr, "Xvfb did not report a display number\n");
        return false;
    }
    // Xvfb writes only the number, so a reported 99 becomes the display name ":99".
    display_ = ":" + *number;
    return true;
}

bool run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Looks the program up on PATH and passes this process's environment, so the child sees the
    // private DISPLAY.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // Only a normal exit with status 0 counts; death by a signal gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool pressKeys(const std::string& keys) {
    return run({"xdotool", "key", keys});
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The timer only wakes the loop so that the condition is looked at again; the
    // condition may depend on another connection than Qt's.
    QTimer ticker;
    // The timer fires every 10 ms, so WaitForMoreEvents returns at least that often even when
    // nothing else arrives.
    ticker.start(10);
    while (!done()) {
        // The condition is looked at once more after the deadline, so a change at the last moment
        // still counts.
        if (std::chrono::steady_clock::now() > deadline) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

OtherClient::OtherClient() {
    int screen = 0;
    // A null display name means DISPLAY is used; screen receives the default screen's number.
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    // xcb_connect hands back an error-marked connection rather than null, so a failure is detected
    // with has_error and the connection still has to be freed; connection_ then stays null.
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps the roots iterator to the default screen, one step per screen: screen 1 takes one
    // step.
    for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
}

OtherClient::~OtherClient() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

void OtherClient::sync() {
    // A round trip: once its reply comes back, every earlier request of this connection has been
    // handled by the server.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool OtherClient::createFocusWindow() {
    if (connection_ == nullptr) return false;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    while (it.data->root != root_) xcb_screen_next(&it);
    window_ = xcb_generate_id(connection_);
    // Only key events are selected, so pollEvents sees presses and releases delivered to this
    // window.
    const std::uint32_t values[] = {XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual, XCB_CW_EVENT_MASK,
                      values);
    xcb_map_window(connection_, window_);
    // The window has to be mapped before it is focused, since X refuses focus on an unviewable
    // window.
    sync();
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    // Asking the server for the focus also waits until the focus request has been handled.
    return inputFocus() == window_;
}

xcb_window_t OtherClient::inputFocus() {
    auto* focus = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const xcb_window_t window = focus != nullptr ? focus->focus : XCB_NONE;
    std::free(focus);
    return window;
}

xcb_keycode_t OtherClient::keycodeOf(xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    for (int k = setup->min_keycode; k <= setup->max_keycode; ++k) {
        const auto syms = keysymsOf(static_cast<xcb_keycode_t>(k));
        // Only the first keysym of each keycode is compared; 0 means not found, since 0 is never a
        // valid keycode.
        if (!syms.empty() && syms[0] == keysym) return static_cast<xcb_keycode_t>(k);
    }
    return 0;
}

xcb_keycode_t OtherClient::unusedKeycode() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Searches from the highest keycode down; a keycode whose keysyms are all 0 counts as unbound,
    // and so does one whose mapping request fails, since that gives an empty list.
    for (int k = setup->max_keycode; k >= setup->min_keycode; --k) {
        const auto syms = keysymsOf(static_cast<xcb_keycode_t>(k));
        bool empty = true;
        for (xcb_keysym_t s : syms) empty = empty && s == 0;
        if (empty) return static_cast<xcb_keycode_t>(k);
    }
    return 0;
}

std::vector<xcb_keysym_t> OtherClient::keysymsOf(xcb_keycode_t keycode) {
    auto* reply = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, keycode, 1), nullptr);
    if (reply == nullptr) return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    std::vector<xcb_keysym_t> result(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
    std::free(reply);
    return result;
}

std::uint16_t OtherClient::modifierBitOf(xcb_keysym_t keysym) {
    const xcb_keycode_t keycode = keycodeOf(keysym);
    if (keycode == 0) return 0;
    auto* reply =
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (reply == nullptr) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    std::uint16_t bit = 0;
    // The modifier map has 8 rows, each mapped to one bit: a keycode found in row 3 gives 1 << 3 =
    // 8. The first row holding the keycode wins.
    for (int row = 0; row < 8 && bit == 0; ++row) {
        for (int i = 0; i < reply->keycodes_per_modifier; ++i) {
            if (codes[row * reply->keycodes_per_modifier + i] == keycode) {
                bit = static_cast<std::uint16_t>(1u << row);
            }
        }
    }
    std::free(reply);
    return bit;
}

bool OtherClient::setKeysyms(xcb_keycode_t keycode, const std::vector<xcb_keysym_t>& keysyms) {
    std::vector<xcb_keysym_t> row = keysymsOf(keycode);
    // The new list is padded with 0 to the server's row width, so entries it leaves out clear the
    // old keysyms; a list longer than the row is refused.
    if (row.empty() || keysyms.size() > row.size()) return false;
    std::fill(row.begin(), row.end(), 0);
    std::copy(keysyms.begin(), keysyms.end(), row.begin());
    auto cookie = xcb_change_keyboard_mapping_checked(
        connection_, 1, keycode, static_cast<std::uint8_t>(row.size()), row.data());
    // The checked request sends the server's error back here, so a rejected change gives false.
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    std::free(error);
    return error == nullptr;
}

bool OtherClient::grabKey(xcb_keycode_t keycode, std::uint16_t modifiers) {
    // With owner_events set and both modes async, the grabbed keys reach this connection without
    // freezing the keyboard; the grab fails if another client already grabbed the same key and
    // modifiers.
    auto cookie = xcb_grab_key_checked(connection_, 1, root_, modifiers, keycode,
                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    std::free(error);
    return error == nullptr;
}

void OtherClient::ungrabKey(xcb_keycode_t keycode, std::uint16_t modifiers) {
    xcb_ungrab_key(connection_, keycode, root_, modifiers);
    // The round trip makes the ungrab take effect before the caller goes on.
    sync();
}

void OtherClient::pollEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Masking bit 7 drops the flag of events sent with SendEvent, so synthetic key events
        // count as well.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // A release event has the same layout as a press, so one cast reads both.
            keyEvents_.push_back({type, key->detail, key->state});
        }
        std::free(event);
    }
}

bool OtherClient::receivedPress(xcb_keycode_t keycode) const {
    // A recorded state is 0 to 65535, so any press gives a value >= 0, and -1 is left to mean
    // none.
    return lastPressState(keycode) >= 0;
}

int OtherClient::lastPressState(xcb_keycode_t keycode) const {
    // Walks back from the newest event, so the state of the latest press of that keycode is
    // returned.
    for (auto it = keyEvents_.rbegin(); it != keyEvents_.rend(); ++it) {
        if (it->type == XCB_KEY_PRESS && it->keycode == keycode) return it->state;
    }
    return -1;
}

}  // namespace ywf::test
