/*
 * Prepares the process before the QApplication exists: it answers --help and --version, picks the
 * display platform, and afterwards loads Qt's own translations. readCommandLine first scans argv
 * with plain string compares. It builds a QCoreApplication only when a help or version flag
 * appears, so ordinary runs create no temporary application. chooseDisplayPlatform leaves an
 * explicit choice alone and selects X11 whenever DISPLAY is set. It returns a message only when
 * neither DISPLAY nor WAYLAND_DISPLAY is set.
 */
#include "platform/qt/startup.hpp"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ywf {

CommandLine readCommandLine(int argc, char** argv, const char* version) {
    QCoreApplication::setApplicationName(QStringLiteral("yinwen"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
    bool asked = false;
    // Any of the five spellings anywhere after argv[0] counts; for example, `yinwen song.mp3 -v`
    // prints the version and exits.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0 ||
            std::strcmp(a, "--version") == 0 || std::strcmp(a, "-v") == 0 ||
            std::strcmp(a, "-?") == 0) {
            asked = true;
        }
    }
    if (!asked) return {};

    // A console application is enough to answer; it needs no display.
    QCoreApplication console(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(
        "音文分段器: cuts a piece out of an MP3 by ear, splits a text file at N bytes, or "
        "splits any file into N equal parts.\n"
        "While an MP3 plays, from any program: Shift+W / Shift+R back / forward by 1%, "
        "Shift+U / Shift+O mark the start / end. In the window: Ctrl+P play, Ctrl+T stop, "
        "Ctrl+K pause, Ctrl+J resume, F10 the menu. See yinwen(1)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    (void)parser.parse(console.arguments());  // other options belong to Qt's window
    // Help is checked before version, so `--help --version` prints only the help.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        // Exit code 0 with exitNow set; the console application is destroyed as the function
        // returns, before the caller builds its own.
        return {true, 0};
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return {true, 0};
    }
    return {};
}

std::optional<QString> chooseDisplayPlatform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // An explicit -platform argument is left for Qt to read itself.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return std::nullopt;
        }
    }
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return std::nullopt;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Set even under Wayland when DISPLAY exists, so the run goes through XWayland, where the
        // system-wide hotkeys work.
        qputenv("QT_QPA_PLATFORM", "xcb");
        return std::nullopt;
    }
    // A Wayland session without X11 still runs, on Qt's default platform for it.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return std::nullopt;
    return QStringLiteral(
        "yinwen: no display: DISPLAY and WAYLAND_DISPLAY are not set; start the tool from a "
        "desktop session");
}

void loadQtTranslations(QCoreApplication& app) {
    // Parented to the application, so an installed translator lives as long as it does; one that
    // loads nothing is deleted at once.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Tries qtbase_zh_CN, then qtbase_zh, for each of the user's languages in turn.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace ywf
