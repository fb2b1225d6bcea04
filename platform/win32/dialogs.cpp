/*
 * Runs the system's file and folder pickers modally over the active window and converts text
 * between the tool's forms and the system's. Each dialog method first makes an ActiveWindowKeeper,
 * which supplies the owner window and activates it again when it leaves scope. The pure helpers
 * win32FilterText and folderPathForTool shape the filter and the chosen path. Both dialogs keep
 * what was last chosen and start from it the next time.
 */
#include "platform/win32/dialogs.hpp"

#include <windows.h>
// After windows.h, which the other system headers need.
#include <commdlg.h>
#include <shobjidl.h>

#include <vector>

#include "platform/win32/text.hpp"

namespace ywf {
namespace {

// The window that was active before a dialog, activated again when it closes, so the
// focus returns to the control that opened it.
class ActiveWindowKeeper {
  public:
    // Taken at construction, so the active window is recorded before the dialog takes focus.
    ActiveWindowKeeper() : previous_(::GetActiveWindow()) {}
    ~ActiveWindowKeeper() {
        if (previous_ != nullptr && ::IsWindow(previous_)) ::SetActiveWindow(previous_);
    }
    HWND owner() const { return previous_; }

  private:
    HWND previous_;
};

// Releases the one interface it holds at scope end; copying is deleted so the release happens
// once.
template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

  private:
    T* p_ = nullptr;
};

}  // namespace

std::wstring win32FilterText(const std::string& filter) {
    std::vector<std::wstring> fields;
    const std::wstring wide = win32::widen(filter);
    std::size_t start = 0;
    for (;;) {
        const auto bar = wide.find(L'|', start);
        // With no further bar, npos as the length takes the rest of the string.
        fields.push_back(wide.substr(start, bar == std::wstring::npos ? bar : bar - start));
        if (bar == std::wstring::npos) break;
        start = bar + 1;
    }
    // Label and pattern come in pairs; a label without a pattern is left out.
    std::wstring out;
    // Audio|*.mp3|All gives Audio, NUL, *.mp3, NUL, NUL; an empty filter gives one NUL alone,
    // which open() treats as no filter.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        out += fields[i];
        out += L'\0';
        out += fields[i + 1];
        out += L'\0';
    }
    out += L'\0';
    return out;
}

std::string folderPathForTool(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    // For example, C:/Music/ becomes C:\Music, and C: followed by two backslashes is cut to C: and
    // gets its one backslash back below.
    const bool driveRoot = path.size() == 3 && path[1] == ':' && path[2] == '\\';
    while (!driveRoot && path.size() > 1 && path.back() == '\\') path.pop_back();
    if (path.size() == 2 && path[1] == ':') path += '\\';
    return path;
}

bool Win32OpenFileDialog::open() {
    ActiveWindowKeeper keeper;
    std::vector<wchar_t> buffer(32768, L'\0');
    const std::wstring initial = win32::widePath(fileName_);
    // The buffer starts zero-filled, so a name that fits stays NUL-terminated; one too long is
    // left out.
    if (initial.size() < buffer.size()) initial.copy(buffer.data(), initial.size());
    const std::wstring title = win32::widen(title_);
    const std::wstring filter = win32FilterText(filter_);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = keeper.owner();
    ofn.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = title_.empty() ? nullptr : title.c_str();
    // OFN_NOCHANGEDIR keeps the process's current directory from following the browsing.
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    // On cancel or error, fileName_ keeps its old value.
    if (!::GetOpenFileNameW(&ofn)) return false;
    fileName_ = win32::narrow(buffer.data());
    return true;
}

std::string Win32FolderDialog::chooseFolder(const std::string& title) {
    ActiveWindowKeeper keeper;
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
        return {};
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                       FOS_NOCHANGEDIR);
    if (!title.empty()) dialog->SetTitle(win32::widen(title).c_str());
    if (!lastFolder_.empty()) {
        ComPtr<IShellItem> start;
        // A remembered folder that no longer parses is ignored, and the picker starts where the
        // system chooses.
        if (SUCCEEDED(::SHCreateItemFromParsingName(win32::widen(lastFolder_).c_str(), nullptr,
                                                    IID_IShellItem,
                                                    reinterpret_cast<void**>(start.out())))) {
            dialog->SetFolder(start.get());
        }
    }
    if (FAILED(dialog->Show(keeper.owner()))) return {};
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.out()))) return {};
    PWSTR chosen = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &chosen)) || chosen == nullptr) return {};
    // The string from GetDisplayName is the caller's to free with CoTaskMemFree, after it has been
    // copied.
    std::string path = folderPathForTool(win32::narrow(chosen));
    ::CoTaskMemFree(chosen);
    // The choice is kept and returned only when it is an existing directory; a cancel or any
    // failure above returns an empty string.
    const DWORD attributes = ::GetFileAttributesW(win32::widePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return {};
    }
    lastFolder_ = path;
    return path;
}

}  // namespace ywf
