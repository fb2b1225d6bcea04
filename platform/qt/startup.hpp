#pragma once

#include <QString>
#include <optional>

class QCoreApplication;

namespace ywf {

// What the command line asks before any window exists.
struct CommandLine {
    bool exitNow = false;  // --help or --version was answered, or the line was wrong
    int exitCode = 0;
};

// Reads --help and --version and answers them on standard output, without a display: call
// before the QApplication is built. Qt's own options (-platform, -display, ...) are left
// to the QApplication. Sets the application's name and version for both.
CommandLine readCommandLine(int argc, char** argv, const char* version);

// Chooses the display platform when none was asked for (-platform or QT_QPA_PLATFORM):
// X11 whenever DISPLAY is set, Wayland sessions with XWayland included, since the
// system-wide hotkeys exist only there. Returns a message when there is no display at all,
// so the tool can say so instead of aborting. Call before the QApplication is built.
std::optional<QString> chooseDisplayPlatform(int argc, char** argv);

// Loads Qt's own translations (qtbase: the dialogs' buttons and labels) for the user's
// locale when they are installed; the tool's own texts need none. Call after the
// QApplication is built.
void loadQtTranslations(QCoreApplication& app);

}  // namespace ywf
