/*
 * Wraps the platform's message and random services for the handlers. Warnings always carry the
 * fixed warning title, and each draw reseeds from the clock's tick count first.
 */
#include "app/tool.hpp"

#include "core/texts.hpp"

namespace ywf {

void showWarning(Tool& tool, const std::string& text) {
    tool.platform.messages.showMessage(text, MessageKind::warning, texts::warningTitle);
}

void showInformation(Tool& tool, const std::string& text, const std::string& title) {
    tool.platform.messages.showMessage(text, MessageKind::information, title);
}

std::int32_t drawFreshlySeeded(Tool& tool, std::int32_t low, std::int32_t high) {
    tool.platform.random.seed(tool.platform.clock.tickCount());
    return tool.platform.random.draw(low, high);
}

}  // namespace ywf
