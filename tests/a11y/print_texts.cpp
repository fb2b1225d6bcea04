// Prints what the accessibility check looks for, "name=value" a line, from the window's
// description and the tool's texts, so the check never restates them.

#include <cstdio>
#include <string>

#include "core/texts.hpp"
#include "core/window_description.hpp"

namespace {

void put(const char* name, const std::string& value) {
    std::printf("%s=%s\n", name, value.c_str());
}

}  // namespace

int main() {
    using ywf::Control;
    using ywf::describe;
    const ywf::WindowDescription& window = ywf::mainWindowDescription();
    put("windowCaption", window.caption);
    put("numberEditName", describe(Control::numberEdit).accessibleName);
    put("equalPartsBox", describe(Control::equalPartsBox).accessibleName);
    put("mp3Radio", describe(Control::mp3Radio).accessibleName);
    put("txtRadio", describe(Control::txtRadio).accessibleName);
    put("openButton", describe(Control::openButton).accessibleName);
    put("cutButton", describe(Control::cutButton).accessibleName);
    put("unloadButton", describe(Control::unloadButton).accessibleName);
    put("contactButton", describe(Control::contactButton).accessibleName);
    put("fileMenu", window.menus[0].caption);
    put("playItem", describe(ywf::MenuItem::play).caption);
    put("mp3DialogTitle", ywf::texts::mp3DialogTitle);
    put("txtDialogTitle", ywf::texts::txtDialogTitle);
    put("mp3Refused", ywf::texts::mp3Refused);
    // The help text's first line: a label may wrap the rest.
    const std::string help = ywf::texts::helpText;
    put("helpTextStart", help.substr(0, help.find('\n')));
    return 0;
}
