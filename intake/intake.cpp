/*
 * Loads the source file the user picks, and unloads it, keeping the window's mode controls in step
 * with whether a source is held. openSourceFile first clears any earlier source. It then picks the
 * dialog's title and filter by the mode read from the window, checks the chosen name's extension
 * and reads the whole file. Only after all of that does it store the path and bytes and lock the
 * mode and equal-parts controls. unloadSourceFile undoes that locking, clears the source and puts
 * both marks back to 1.
 */
#include "intake/intake.hpp"

#include "core/texts.hpp"

namespace ywf {

std::string fileExtension(const std::string& path) {
    const std::int32_t length = textLength(path);
    const std::int32_t dot = textFindLast(path, ".");
    // length - dot is the count of characters after the last dot; for "a.mp3" the length is 5 and
    // the dot is at 2, so the tail of 3 gives "mp3".
    return std::string(textTail(path, length - dot));
}

void openSourceFile(Tool& tool) {
    ToolState& state = tool.state;
    Window& window = tool.window;
    OpenFileDialog& dialog = tool.platform.openDialog;

    // Clearing first means a cancelled dialog, a refused extension or a failed read all leave
    // nothing loaded.
    state.clearSource();
    // The mode is taken from the window: a disabled play item means txt mode.
    const bool txtMode = window.isPlayItemDisabled();
    dialog.setTitle(txtMode ? texts::txtDialogTitle : texts::mp3DialogTitle);
    dialog.setFilter(txtMode ? texts::txtFilter : texts::mp3Filter);
    if (!dialog.open()) return;

    const std::string extension = fileExtension(dialog.fileName());
    // Only all-lower or all-upper case matches, so "Mp3" is refused.
    const bool accepted = txtMode ? (textEquals(extension, "txt") || textEquals(extension, "TXT"))
                                  : (textEquals(extension, "mp3") || textEquals(extension, "MP3"));
    if (!accepted) {
        showWarning(tool, txtMode ? texts::txtRefused : texts::mp3Refused);
        state.sourcePath.clear();
        return;
    }

    const std::string path = dialog.fileName();
    ReadResult read = tool.platform.files.readWholeFile(path);
    if (!read.ok()) {
        // A file that cannot be had whole is not loaded: the tool stays unloaded and the
        // controls stay as they were, so the user can pick another file.
        switch (read.error) {
            case ReadError::tooLarge:
                showWarning(tool, texts::tooLarge);
                break;
            case ReadError::noMemory:
                showWarning(tool, texts::noMemory);
                break;
            default:
                showWarning(tool, texts::cannotRead);
                break;
        }
        return;
    }
    state.sourcePath = path;
    state.sourceBytes = std::move(read.bytes);
    // Any frame data from an earlier source is dropped, so none of it goes with the new bytes.
    state.sourceFrames.reset();

    // The mode radios and the equal-parts box stay locked until unloadSourceFile enables them
    // again.
    window.setControlEnabled(Control::mp3Radio, false);
    window.setControlEnabled(Control::txtRadio, false);
    window.setControlEnabled(Control::equalPartsBox, false);
}

void unloadSourceFile(Tool& tool) {
    Window& window = tool.window;
    window.setControlEnabled(Control::mp3Radio, true);
    window.setControlEnabled(Control::txtRadio, true);
    window.setControlEnabled(Control::openButton, true);
    window.setControlEnabled(Control::equalPartsBox, true);
    tool.state.clearSource();
    tool.state.workSlots[Slot::markStart] = 1;
    tool.state.workSlots[Slot::markEnd] = 1;
}

}  // namespace ywf
