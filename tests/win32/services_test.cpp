// The Win32 platform services: whole-file read and write with their faults, the dialogs'
// kept settings and texts, the clock.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/texts.hpp"
#include "platform/win32/clock.hpp"
#include "platform/win32/dialogs.hpp"
#include "platform/win32/files.hpp"
#include "platform/win32/message_box.hpp"
#include "platform/win32/progress_dialog.hpp"
#include "platform/win32/text.hpp"
#include "support/fakes.hpp"
#include "support/temp_dir.hpp"

namespace ywf {
namespace {

using test::TempDir;
using win32::narrow;
using win32::widen;

// Reinterprets the string's characters as bytes; the length comes from size(), not a terminator,
// so embedded zeros such as in "new\0bytes" are kept.
ByteView bytesOf(const std::string& text) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Turns the bytes back into a std::string of the same length, so a read that holds zero bytes
// still compares equal to the nine-character literal written in the first test.
std::string textOf(const ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Another process that opens a file without sharing it and holds it until told to go.
class FileHolder {
  public:
    // Starts this same test program with "--hold-file <path>", which wmain hands to holdFile. One
    // pipe carries the child's stdout back to fromChild_ and the other feeds its stdin from
    // toChild_. The parent's own ends are made non-inheritable: if the child held a copy of
    // toChild_, closing it in the destructor would never give the child end-of-file, and it would
    // not exit.
    explicit FileHolder(const std::string& path) {
        wchar_t exe[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring command =
            L"\"" + std::wstring(exe) + L"\" --hold-file \"" + widen(path) + L"\"";
        // Handles created with this are inheritable, so the child can receive childIn_ and
        // childOut_ as its standard handles.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        ::CreatePipe(&fromChild_, &childOut_, &inherit, 0);
        ::CreatePipe(&childIn_, &toChild_, &inherit, 0);
        ::SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = childIn_;
        si.hStdOutput = childOut_;
        si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        // Passing TRUE for inheritance hands the two child ends to the new process; its stderr
        // stays this program's.
        started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    nullptr, &si, &process_) != FALSE;
        ::CloseHandle(childOut_);
        ::CloseHandle(childIn_);
        // The child's ends were closed above, so if the child exits without writing (holdFile
        // returning 2), this ReadFile fails instead of blocking forever.
        char ready = 0;
        DWORD got = 0;
        // Only the child's "H" proves it opened the file without sharing, so held_ can be false
        // even when the process started.
        held_ = started_ && ::ReadFile(fromChild_, &ready, 1, &got, nullptr) && got == 1 &&
                ready == 'H';
    }
    // Closing toChild_ makes the child's stdin read fail, so it closes the file and returns. The
    // wait is capped at 10 seconds, and the process handles are closed only when CreateProcessW
    // succeeded.
    ~FileHolder() {
        ::CloseHandle(toChild_);  // the child's read ends: it lets go and exits
        if (started_) {
            ::WaitForSingleObject(process_.hProcess, 10000);
            ::CloseHandle(process_.hProcess);
            ::CloseHandle(process_.hThread);
        }
        ::CloseHandle(fromChild_);
    }
    bool held() const { return held_; }

  private:
    // The parent keeps fromChild_ and toChild_; childOut_ and childIn_ are closed in the
    // constructor once the child has its copies.
    HANDLE fromChild_ = nullptr, childOut_ = nullptr, childIn_ = nullptr, toChild_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false, held_ = false;
};

// The child's side: open without sharing, say "H", wait until the parent closes the pipe.
int holdFile(const wchar_t* path) {
    // A share mode of 0 makes every other open of the file fail while this handle lives;
    // OPEN_EXISTING never creates a missing file.
    const HANDLE file = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // Exits without writing "H", so the parent sees no byte and held() is false.
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD n = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "H", 1, &n, nullptr);
    char c;
    // Drains stdin until ReadFile fails or reads nothing, which happens once the parent closes its
    // write end.
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
    }
    ::CloseHandle(file);
    return 0;
}

// Each test gets its own TempDir and a fresh service.
class Win32Files : public ::testing::Test {
  protected:
    // The names in the folder, where no temporary file may be left behind.
    std::vector<std::string> names() const { return dir.names(); }
    TempDir dir;
    Win32FileService files;
};

TEST_F(Win32Files, WritesAndReadsUnicodePathsWhole) {
    const std::string path = dir.path("歌曲 一.txt");
    ASSERT_TRUE(files.writeWholeFile(path, bytesOf("第一版")));
    // Writing a second time over the same path checks that an existing file is replaced; the
    // explicit length 9 keeps the '\0' in the data.
    ASSERT_TRUE(files.writeWholeFile(path, bytesOf(std::string("new\0bytes", 9))));
    ReadResult read = files.readWholeFile(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(textOf(read.bytes), std::string("new\0bytes", 9));
    // Exactly one name remains, so whatever the write used on the way to the final file is gone.
    EXPECT_EQ(names(), (std::vector<std::string>{"歌曲 一.txt"}));
    const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
    // The final file must carry neither the hidden nor the temporary attribute.
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
    // Forward slashes are taken as separators too; an empty file reads as empty.
    std::string forward = dir.path("empty.txt");
    // Swaps every backslash for a slash; the empty file is then read back through the backslash
    // form of the same path.
    for (char& c : forward) c = c == '\\' ? '/' : c;
    ASSERT_TRUE(files.writeWholeFile(forward, {}));
    read = files.readWholeFile(dir.path("empty.txt"));
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.bytes.empty());
}

TEST_F(Win32Files, ReadRefusesWhatIsNotARegularFile) {
    ::CreateDirectoryW(widen(dir.path("folder")).c_str(), nullptr);
    // A missing file, a directory, the NUL device, a pipe name nobody created and an empty path
    // must all fail the same way, with no bytes returned.
    for (const std::string& path : {dir.path("missing.txt"), dir.path("folder"), std::string("NUL"),
                                    std::string("\\\\.\\pipe\\ywf-no-such-pipe"), std::string()}) {
        const ReadResult read = files.readWholeFile(path);
        EXPECT_EQ(read.error, ReadError::cannotRead) << path;
        EXPECT_TRUE(read.bytes.empty());
    }
}

TEST_F(Win32Files, ReadRefusesTwoGigabytesAndMore) {
    const std::string path = dir.path("big.bin");
    const HANDLE file = ::CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // 0x80000000 is 2147483648 bytes, one more than the largest 32-bit signed value, so this is
    // the smallest size the test expects to be refused.
    size.QuadPart = 0x80000000LL;  // 2 GiB, sparse where the file system allows
    // Moving the file pointer and setting the end there sizes the file without writing any data.
    ASSERT_TRUE(::SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file));
    ::CloseHandle(file);
    EXPECT_EQ(files.readWholeFile(path).error, ReadError::tooLarge);
}

// Every fault is reported, leaves an existing file as it was and no temporary behind.
TEST_F(Win32Files, FailedWritesKeepTheOldFileAndLeaveNothingBehind) {
    // dir.write creates the file with "old" and returns its path.
    const std::string readOnly = dir.write("read-only.txt", "old");
    ASSERT_TRUE(::SetFileAttributesW(widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    ::CreateDirectoryW(widen(dir.path("folder")).c_str(), nullptr);
    const std::string held = dir.write("held.txt", "old");

    // Four writes that must fail: the parent folder does not exist, the target is a folder, the
    // target is read-only, and the target is the temporary folder itself.
    EXPECT_FALSE(files.writeWholeFile(dir.path("missing\\out.txt"), bytesOf("new")));
    EXPECT_FALSE(files.writeWholeFile(dir.path("folder"), bytesOf("new")));
    EXPECT_FALSE(files.writeWholeFile(readOnly, bytesOf("new")));
    EXPECT_FALSE(files.writeWholeFile(dir.folder(), bytesOf("new")));
    {
        // The holder lives only in this scope, so the child has released the file before the
        // contents are checked and the file is written again.
        FileHolder holder(held);
        ASSERT_TRUE(holder.held());
        EXPECT_FALSE(files.writeWholeFile(held, bytesOf("new")));
    }
    EXPECT_EQ(TempDir::read(readOnly), "old");
    EXPECT_EQ(TempDir::read(held), "old");
    // Exactly the three entries the test made, so no failed write left a temporary file behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "held.txt", "read-only.txt"}));
    ::SetFileAttributesW(widen(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    // Once let go, the same file is written.
    EXPECT_TRUE(files.writeWholeFile(held, bytesOf("new")));
    EXPECT_EQ(TempDir::read(held), "new");
}

TEST(Win32Text, Utf8AndUtf16RoundTripAndPathsUseBackslashes) {
    // Covers the empty string, CJK text and a character that needs a UTF-16 surrogate pair.
    for (const std::string text : {"", "abc", "音文分段器", "𝄞 and ①"}) {
        EXPECT_EQ(narrow(widen(text)), text);
    }
    EXPECT_EQ(win32::widePath("C:/a/b.txt"), L"C:\\a\\b.txt");
    // "C:\" plus 300 characters is 303 long, beyond MAX_PATH (260), so widePath is expected to add
    // the "\\?\" prefix; only its first seven wide characters are checked.
    const std::string longPath = "C:\\" + std::string(300, 'x');
    EXPECT_EQ(win32::widePath(longPath).substr(0, 7), L"\\\\?\\C:\\");
}

TEST(Win32Dialogs, FilterAndFolderForms) {
    using namespace std::string_literals;
    // '|'-separated label and pattern pairs become NUL-separated strings ending in a double NUL.
    // The s suffix keeps the embedded zeros in the expected wstring.
    EXPECT_EQ(win32FilterText(texts::txtFilter), L"txt文件(*.txt)\0*.txt\0\0"s);
    EXPECT_EQ(win32FilterText("a|*.a|b|*.b;*.c"), L"a\0*.a\0b\0*.b;*.c\0\0"s);
    // A label with no pattern, or an empty filter, gives just one NUL.
    EXPECT_EQ(win32FilterText("label only"), L"\0"s);
    EXPECT_EQ(win32FilterText(""), L"\0"s);
    // A trailing backslash is dropped except on a drive root, a bare "C:" gains one, slashes
    // become backslashes and a UNC path is left unchanged.
    const std::pair<const char*, const char*> folders[] = {
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"C:\\out\\", "C:\\out"},
        {"Z:\\tmp\\a", "Z:\\tmp\\a"},
        {"Z:/tmp/b/", "Z:\\tmp\\b"},
        {"\\\\server\\share", "\\\\server\\share"},
    };
    for (const auto& [given, expected] : folders)
        EXPECT_EQ(folderPathForTool(given), expected) << given;
}

// Finds the visible top-level window titled `title` (a dialog of this process).
HWND waitForWindow(const std::string& title) {
    // Polls 400 times at 25 ms, about ten seconds, before giving up with nullptr.
    for (int i = 0; i < 400; ++i) {
        const HWND hwnd = ::FindWindowW(nullptr, widen(title).c_str());
        if (hwnd != nullptr && ::IsWindowVisible(hwnd)) return hwnd;
        ::Sleep(25);
    }
    return nullptr;
}

// The first edit box inside `parent`, at any depth.
HWND findEdit(HWND parent) {
    // Depth-first: each child is checked before its descendants, then the search moves to its next
    // sibling.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        ::GetClassNameW(child, name, 32);
        if (::lstrcmpiW(name, L"Edit") == 0 && ::IsWindowVisible(child)) return child;
        if (const HWND inner = findEdit(child)) return inner;
    }
    return nullptr;
}

// The open dialog keeps its title, filter and file name between openings; a cancel
// leaves the file name alone.
TEST(Win32Dialogs, OpenDialogKeepsItsSettings) {
    TempDir dir;
    const std::string chosen = dir.write("选中.txt", "x");
    Win32OpenFileDialog dialog;
    dialog.setTitle(texts::txtDialogTitle);
    dialog.setFilter(texts::txtFilter);

    std::string initialText;
    // open() blocks in the dialog's modal loop on this thread, so the answer comes from another
    // thread. accept is copied because the thread outlives this call; initialText and chosen are
    // shared by reference.
    auto answer = [&](bool accept) {
        return std::thread([&, accept] {
            const HWND box = waitForWindow(texts::txtDialogTitle);
            if (box == nullptr) return;
            const HWND edit = findEdit(box);
            wchar_t text[MAX_PATH] = {};
            if (edit != nullptr) ::GetWindowTextW(edit, text, MAX_PATH);
            // Records what the name box offered before anything is typed into it.
            initialText = narrow(text);
            if (accept && edit != nullptr)
                ::SendMessageW(edit, WM_SETTEXT, 0,
                               reinterpret_cast<LPARAM>(widen(chosen).c_str()));
            ::PostMessageW(box, WM_COMMAND, accept ? IDOK : IDCANCEL, 0);
        });
    };
    // The thread must start before open(), which does not return until the dialog is closed.
    std::thread first = answer(true);
    EXPECT_TRUE(dialog.open());
    first.join();
    EXPECT_EQ(dialog.fileName(), chosen);
    // The first opening offers an empty name.
    EXPECT_EQ(initialText, "");

    std::thread second = answer(false);
    EXPECT_FALSE(dialog.open());
    second.join();
    // The second opening offers the file chosen the first time.
    EXPECT_NE(initialText.find("选中.txt"), std::string::npos) << "the last file is offered again";
    // Cancelling leaves the previously chosen name as it was.
    EXPECT_EQ(dialog.fileName(), chosen);
    EXPECT_EQ(dialog.title(), texts::txtDialogTitle);
    EXPECT_EQ(dialog.filter(), texts::txtFilter);
}

// Every button at any depth inside `parent`: its window and caption.
void collectButtons(HWND parent, std::vector<std::pair<HWND, std::string>>& out) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        ::GetClassNameW(child, name, 32);
        if (::lstrcmpiW(name, L"Button") == 0 && ::IsWindowVisible(child)) {
            wchar_t text[64] = {};
            ::GetWindowTextW(child, text, 64);
            out.emplace_back(child, narrow(text));
        }
        collectButtons(child, out);
    }
}

// The replace question is a task dialog with the two named buttons, the cancel one
// focused and the default; only the accepting button says yes. The tool's manifest is
// activated as in the tool, so that version 6 of the common controls is loaded.
TEST(Win32Messages, ConfirmNamesItsButtonsAndCancelsByDefault) {
    // YWF_MANIFEST names the manifest file; activating its context on this thread makes the dialog
    // that confirm creates load version 6 of the common controls.
    const std::wstring manifest = widen(YWF_MANIFEST);
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.lpSource = manifest.c_str();
    const HANDLE activation = ::CreateActCtxW(&context);
    ASSERT_NE(activation, INVALID_HANDLE_VALUE);
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(::ActivateActCtx(activation, &cookie));

    Win32MessageService messages;
    const std::string title = "替换文件测试";
    struct Seen {
        std::vector<std::string> captions;
        std::string focused;
    };
    // Reads the question once shown, then answers it with `act`.
    auto answer = [&](Seen& seen, std::function<void(HWND, HWND accept)> act) {
        // seen and title are taken by reference because they outlive the thread; act is copied
        // because the lambda passed in is a temporary.
        return std::thread([&seen, act, &title] {
            const HWND box = waitForWindow(title);
            if (box == nullptr) return;
            ::Sleep(100);
            // Buttons are collected 100 ms after the window becomes visible, then matched by
            // caption to find the accepting one.
            std::vector<std::pair<HWND, std::string>> buttons;
            collectButtons(box, buttons);
            HWND accept = nullptr;
            for (const auto& [hwnd, caption] : buttons) {
                seen.captions.push_back(caption);
                if (caption == "替换") accept = hwnd;
            }
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            // Focus is read from the dialog's own GUI thread, the thread blocked in confirm,
            // because a focus query from this helper thread would see only its own input state.
            if (::GetGUIThreadInfo(::GetWindowThreadProcessId(box, nullptr), &info) &&
                info.hwndFocus != nullptr) {
                wchar_t text[64] = {};
                ::GetWindowTextW(info.hwndFocus, text, 64);
                seen.focused = narrow(text);
            }
            act(box, accept);
        });
    };
    Seen first;
    // If no accepting button was found, the dialog is cancelled instead, so confirm returns false
    // and the check fails rather than hanging.
    std::thread clicking = answer(first, [](HWND box, HWND accept) {
        if (accept != nullptr) {
            ::PostMessageW(accept, BM_CLICK, 0, 0);
        } else {
            ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_TRUE(messages.confirm("“a.txt”已存在。要替换它吗？", title, "替换", "取消"));
    clicking.join();
    EXPECT_EQ(first.captions, (std::vector<std::string>{"替换", "取消"}));
    // The cancelling button has the focus when the question appears.
    EXPECT_EQ(first.focused, "取消");

    Seen second;
    // This answer cancels through IDCANCEL without clicking any button.
    std::thread cancelling =
        answer(second, [](HWND box, HWND) { ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(messages.confirm("“a.txt”已存在。要替换它吗？", title, "替换", "取消"));
    cancelling.join();
    EXPECT_EQ(second.captions, (std::vector<std::string>{"替换", "取消"}));

    ::DeactivateActCtx(0, cookie);
    ::ReleaseActCtx(activation);
}

// The caption of every child of `parent` in order, with its class.
std::vector<std::string> childrenOf(HWND parent) {
    // Only direct children, in window order, each as "class:caption".
    std::vector<std::string> out;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[64] = {}, text[128] = {};
        ::GetClassNameW(child, cls, 64);
        ::GetWindowTextW(child, text, 128);
        out.push_back(narrow(cls) + ":" + narrow(text));
    }
    return out;
}

// Returns an empty string when the thread's GUI state cannot be read or nothing has focus.
std::string focusedText(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) ||
        info.hwndFocus == nullptr)
        return {};
    wchar_t text[64] = {};
    ::GetWindowTextW(info.hwndFocus, text, 64);
    return narrow(text);
}

// Short work ends without a dialog; the tool's window takes no input meanwhile and gets it
// back afterwards. Long work shows the progress with the cancel button focused; Escape
// cancels, the dialog says so and goes once the work has stopped.
TEST(Win32Progress, ShowsLongWorkAndEscapeCancelsIt) {
    // A top-level window that the service is expected to disable during the work and enable again
    // afterwards.
    const HWND tool = ::CreateWindowExW(0, L"STATIC", L"tool window", WS_OVERLAPPEDWINDOW, 0, 0,
                                        200, 100, nullptr, nullptr, nullptr, nullptr);
    ::ShowWindow(tool, SW_SHOW);
    Win32ProgressService service(300);
    const std::string title = "正在保存测试";
    {
        WorkProgress progress;
        bool enabledDuring = true;
        // This work returns at once; afterwards no window with the title may remain.
        service.runWithProgress(title, progress, [&] { enabledDuring = ::IsWindowEnabled(tool); });
        EXPECT_FALSE(enabledDuring);
        EXPECT_TRUE(::IsWindowEnabled(tool));
        EXPECT_EQ(::FindWindowW(nullptr, widen(title).c_str()), nullptr);
    }
    WorkProgress progress;
    // With these calls the test expects the bar at 1000 * (1 + 20) / 105, which is 21000 / 105 =
    // 200.
    progress.begin(5, 100);
    progress.startPart(2);
    progress.addBytes(20);
    std::vector<std::string> children;
    std::string focused, afterEscape, barName;
    int position = -1;
    // Acts as the user on the dialog thread's windows. If the dialog never appears, it cancels so
    // that the work loop below stops early.
    std::thread user([&] {
        const HWND box = waitForWindow(title);
        if (box == nullptr) {
            progress.cancel();
            return;
        }
        ::Sleep(300);
        children = childrenOf(box);
        focused = focusedText(box);
        const HWND bar = ::FindWindowExW(box, nullptr, PROGRESS_CLASSW, nullptr);
        position = int(::SendMessageW(bar, PBM_GETPOS, 0, 0));
        // What a screen reader asks the bar for its name.
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IAccessible* accessible = nullptr;
        if (::AccessibleObjectFromWindow(bar, OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void**>(&accessible)) == S_OK) {
            VARIANT self;
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            BSTR name = nullptr;
            if (accessible->get_accName(self, &name) == S_OK && name != nullptr)
                barName = narrow(name);
            ::SysFreeString(name);
            accessible->Release();
        }
        ::CoUninitialize();
        // Escape is posted to the focused window, which the test expects to be the cancel button.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(box, nullptr), &info);
        ::PostMessageW(info.hwndFocus, WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageW(info.hwndFocus, WM_KEYUP, VK_ESCAPE, 0);
        // Waits up to 100 × 20 ms for the cancellation, then another 300 ms before reading the
        // first child, the label that should now say cancelling.
        for (int i = 0; i < 100 && !progress.cancelled(); ++i) ::Sleep(20);
        ::Sleep(300);
        const HWND label = ::GetWindow(box, GW_CHILD);
        wchar_t text[128] = {};
        ::GetWindowTextW(label, text, 128);
        afterEscape = narrow(text);
    });
    bool stopped = false;
    // Polls cancellation every 10 ms for up to ten seconds, then keeps running 700 ms more, so the
    // dialog is still up while the user thread reads its label.
    service.runWithProgress(title, progress, [&] {
        for (int i = 0; i < 1000 && !progress.cancelled(); ++i) ::Sleep(10);
        ::Sleep(700);  // still stopping while the dialog says so
        stopped = true;
    });
    user.join();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(progress.cancelled());
    // The label shows part 2 of 5; the second static text, the bar and the cancel button follow in
    // that order.
    EXPECT_EQ(children,
              (std::vector<std::string>{"Static:正在保存第 2 份，共 5 份", "Static:保存进度",
                                        "msctls_progress32:保存进度", "Button:取消"}));
    EXPECT_EQ(focused, "取消");
    EXPECT_EQ(barName, texts::progressBarName);
    EXPECT_EQ(position, 1000 * (1 + 20) / 105);
    EXPECT_EQ(afterEscape, texts::progressCancelling);
    // Once the work has returned, the dialog is gone and the tool window takes input again.
    EXPECT_EQ(::FindWindowW(nullptr, widen(title).c_str()), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(tool));
    ::DestroyWindow(tool);
}

TEST(Win32Clock, SecondAndTicks) {
    Win32Clock clock;
    for (int i = 0; i < 3; ++i) {
        const int second = clock.currentSecond();
        EXPECT_GE(second, 0);
        EXPECT_LE(second, 59);
    }
    const std::uint32_t before = clock.tickCount();
    ::Sleep(200);
    // Unsigned subtraction stays correct if the tick count wraps between the two reads; the bound
    // accepts up to 50 ms less than the 200 ms slept.
    EXPECT_GE(clock.tickCount() - before, 150u);
}

}  // namespace
}  // namespace ywf

int wmain(int argc, wchar_t** argv) {
    // The "--hold-file <path>" mode is how FileHolder's child runs; it is checked before gtest
    // parses the arguments, and any other command line runs the tests.
    if (argc == 3 && std::wstring(argv[1]) == L"--hold-file") return ywf::holdFile(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
