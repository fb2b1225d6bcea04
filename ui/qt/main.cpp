// The tool's entry point on Linux: builds the platform and the window, binds the events
// and runs. It only wires things together.

#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/tool.hpp"
#include "audition/audition.hpp"
#include "events/events.hpp"
#include "platform/background_announcer.hpp"
#include "platform/deferred_player.hpp"
#include "platform/linux/session_hotkeys.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/files.hpp"
#include "platform/qt/file_dialogs.hpp"
#include "platform/qt/lifecycle.hpp"
#include "platform/qt/link_opener.hpp"
#include "platform/qt/message_box.hpp"
#include "platform/qt/modal_return.hpp"
#include "platform/qt/progress_dialog.hpp"
#include "platform/qt/startup.hpp"
#include "platform/random.hpp"
#include "platform/sdl/system_player.hpp"
#include "platform/speechd/speechd_announcer.hpp"
#include "ui/qt/bind_events.hpp"
#include "ui/qt/main_window.hpp"

#ifndef YWF_VERSION
#define YWF_VERSION "0"
#endif
#ifndef YWF_APP_ID
#define YWF_APP_ID "yinwen"
#endif

int main(int argc, char** argv) {
    const ywf::CommandLine line = ywf::readCommandLine(argc, argv, YWF_VERSION);
    if (line.exitNow) return line.exitCode;
    if (const auto problem = ywf::chooseDisplayPlatform(argc, argv)) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 1;
    }
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(YWF_APP_ID));
    ywf::loadQtTranslations(app);
    ywf::watchHeldKeys();
    ywf::DialogSettingsSandbox dialogSettings;

    ywf::PosixFileService files;
    ywf::SystemClock clock;
    ywf::RandomGenerator random;
    ywf::QtOpenFileDialog openDialog;
    ywf::QtFolderDialog folderDialog;
    ywf::QtMessageService messages;
    ywf::QtLinkOpener link;
    ywf::DeferredPlayer player(ywf::makeSystemPlayer);
    ywf::SessionHotkeys hotkeys(messages);  // the portal on Wayland, else X11 grabs
    ywf::QtProgressService progress;
    ywf::Platform platform{files,  openDialog, folderDialog, messages, clock,
                           random, link,       player,       hotkeys,  progress};

    ywf::ToolState state;
    auto window = std::make_unique<ywf::MainWindow>();
    hotkeys.setMainWindow(*window);
    // Speech goes out on a thread of its own: the speech server may be slow or missing.
    ywf::BackgroundAnnouncer announcer(std::make_unique<ywf::SpeechdAnnouncer>());
    window->setAnnouncer(&announcer);
    ywf::Tool tool{state, *window, platform};
    ywf::bindEvents(*window, tool);
    ywf::closeOnTerminatingSignals(*window);

    ywf::onWindowCreated(tool);
    if (!ywf::anyHotkeyRegistered(state)) {
        std::fprintf(stderr,
                     "yinwen: the system-wide hotkeys Shift+W, Shift+R, Shift+U and Shift+O "
                     "are off: %s\n",
                     hotkeys.refusalReason().c_str());
    }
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
