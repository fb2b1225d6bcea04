// The tool's entry point on Windows: builds the platform and the window, binds the events
// and runs. It only wires things together.

#include <windows.h>
// After windows.h, which the other system headers need.
#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "app/tool.hpp"
#include "events/events.hpp"
#include "platform/random.hpp"
#include "platform/win32/announcer.hpp"
#include "platform/win32/clock.hpp"
#include "platform/win32/dialogs.hpp"
#include "platform/win32/files.hpp"
#include "platform/win32/hotkeys.hpp"
#include "platform/win32/link_opener.hpp"
#include "platform/win32/message_box.hpp"
#include "platform/win32/progress_dialog.hpp"
#include "platform/win32/system_player.hpp"
#include "ui/win32/bind_events.hpp"
#include "ui/win32/main_window.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    // The folder dialog and the system's voice are COM objects, used on this thread only.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    ywf::Win32FileService files;
    ywf::Win32Clock clock;
    ywf::RandomGenerator random;
    ywf::Win32OpenFileDialog openDialog;
    ywf::Win32FolderDialog folderDialog;
    ywf::Win32MessageService messages;
    ywf::Win32LinkOpener link;
    // The window is made below; the hotkeys are registered on it in the created event.
    std::unique_ptr<ywf::Win32MainWindow> window;
    ywf::Win32HotkeyService hotkeys([&window] { return window ? window->handle() : nullptr; });
    const std::unique_ptr<ywf::Player> player = ywf::makeSystemPlayer();
    ywf::Win32ProgressService progress;
    ywf::Platform platform{files,  openDialog, folderDialog, messages, clock,
                           random, link,       *player,      hotkeys,  progress};

    ywf::ToolState state;
    window = std::make_unique<ywf::Win32MainWindow>();
    // Reports are spoken through the screen reader, else the system's voice, whose COM
    // object lives on this thread.
    auto announcer = std::make_unique<ywf::Win32Announcer>(window->statusLine());
    window->setAnnouncer(announcer.get());
    ywf::Tool tool{state, *window, platform};
    ywf::bindEvents(*window, tool);

    ywf::onWindowCreated(tool);
    window->show(showCommand);
    ywf::tellWhenNoHotkeys(tool);
    const int result = window->run();

    // Closing ran the will-be-destroyed event and ended the loop. The exit routine
    // releases the tool state, then the player stops; the window goes last.
    state.release();
    player->stopPlaying();
    window.reset();
    announcer.reset();  // the voice goes before COM does
    if (SUCCEEDED(com)) ::CoUninitialize();
    return result;
}
