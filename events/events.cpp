/*
 * Maps each main-window event to the handler that runs it: window creation and destruction, clicks
 * on controls, menu item choices and hidden-label feedback. Each dispatcher switches on its role
 * enum and forwards the Tool, plus any arguments, unchanged, returning the handler's void call
 * directly. None of the switches has a default label, so a value outside the enumerators runs
 * nothing.
 */
#include "events/events.hpp"

#include "app/mode_switch.hpp"
#include "audition/audition.hpp"
#include "audition/reports.hpp"
#include "info/info.hpp"
#include "intake/intake.hpp"
#include "split/split.hpp"

namespace ywf {

void onWindowCreated(Tool& tool) {
    setRandomBackground(tool);
    registerHotkeys(tool);
}

// Undoes only the registerHotkeys call made in onWindowCreated.
void onWindowWillBeDestroyed(Tool& tool) {
    releaseHotkeys(tool);
}

void onClick(Tool& tool, Control control) {
    switch (control) {
        case Control::openButton:
            return openSourceFile(tool);
        case Control::cutButton:
            return cutCommand(tool);
        case Control::unloadButton:
            return unloadSourceFile(tool);
        case Control::contactButton:
            return openContactLink(tool);
        case Control::mp3Radio:
            return selectMp3Mode(tool);
        case Control::txtRadio:
            return selectTxtMode(tool);
        case Control::equalPartsBox:
            return toggleEqualParts(tool);
        // Listed so every enumerator has a case; a click on the edit box runs no handler.
        case Control::numberEdit:
            return;
    }
}

void onMenuItem(Tool& tool, MenuItem item) {
    switch (item) {
        case MenuItem::play:
            return playCommand(tool);
        case MenuItem::stop:
            return stopCommand(tool);
        case MenuItem::pause:
            return pauseCommand(tool);
        case MenuItem::resume:
            return resumeCommand(tool);
        case MenuItem::help:
            return showHelp(tool);
        case MenuItem::reportPosition:
            return reportPosition(tool);
        case MenuItem::reportMarks:
            return reportMarks(tool);
        case MenuItem::playSelection:
            return playSelection(tool);
        case MenuItem::playAfterStart:
            return playAfterStartMark(tool);
        case MenuItem::playBeforeEnd:
            return playBeforeEndMark(tool);
        // The four step items share one handler and differ only in the signed count of seconds
        // passed: -1, 1, -10 or 10, where a negative count steps back.
        case MenuItem::back1:
            return stepSeconds(tool, -1);
        case MenuItem::forward1:
            return stepSeconds(tool, 1);
        case MenuItem::back10:
            return stepSeconds(tool, -10);
        case MenuItem::forward10:
            return stepSeconds(tool, 10);
        case MenuItem::suspendHotkeys:
            return toggleHotkeySuspension(tool);
        case MenuItem::listShortcuts:
            return listShortcuts(tool);
    }
}

// The label alone picks the handler; both integers reach it unchanged, and their meaning is left
// to onPositionReport or onHotkey.
void onFeedback(Tool& tool, Label label, std::int32_t param1, std::int32_t param2) {
    switch (label) {
        case Label::position:
            return onPositionReport(tool, param1, param2);
        case Label::hotkey:
            return onHotkey(tool, param1, param2);
    }
}

}  // namespace ywf
