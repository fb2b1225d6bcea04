// The tool's entry point on Linux: builds the platform and the window, binds the events
// and runs. It only wires things together.

#include <QApplication>
#include <memory>

#include "app/tool.hpp"
#include "events/events.hpp"
#include "platform/deferred_player.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/files.hpp"
#include "platform/qt/file_dialogs.hpp"
#include "platform/qt/lifecycle.hpp"
#include "platform/qt/link_opener.hpp"
#include "platform/qt/message_box.hpp"
#include "platform/random.hpp"
#include "platform/sdl/system_player.hpp"
#include "platform/x11/x11_hotkeys.hpp"
#include "ui/qt/bind_events.hpp"
#include "ui/qt/main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ywf::DialogSettingsSandbox dialogSettings;

    ywf::PosixFileService files;
    ywf::SystemClock clock;
    ywf::RandomGenerator random;
    ywf::QtOpenFileDialog openDialog;
    ywf::QtFolderDialog folderDialog;
    ywf::QtMessageService messages;
    ywf::QtLinkOpener link;
    ywf::DeferredPlayer player(ywf::makeSystemPlayer);
    ywf::X11HotkeyService hotkeys;
    ywf::Platform platform{files,  openDialog, folderDialog, messages, clock,
                           random, link,       player,       hotkeys};

    ywf::ToolState state;
    auto window = std::make_unique<ywf::MainWindow>();
    ywf::Tool tool{state, *window, platform};
    ywf::bindEvents(*window, tool);
    ywf::closeOnTerminatingSignals(*window);

    ywf::onWindowCreated(tool);
    window->show();
    ywf::runAfterFirstExposure(*window, [&player] { player.start(); });
    const int result = app.exec();

    // Closing ran the will-be-destroyed event and ended the loop. The exit routine
    // releases the tool state, then the player stops; the window, whose hidden label
    // receives the player's reports, goes last, once no decoder thread can post to it.
    state.release();
    player.stopPlaying();
    window.reset();
    return result;
}
