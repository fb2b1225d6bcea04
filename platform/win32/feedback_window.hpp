#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/feedback.hpp"

namespace ywf {

// A hidden label of the main window on Windows: a message-only window, never shown and
// never in the accessibility tree, named after the label. post() may be called from any
// thread: it posts a window message to the thread that made the label, which delivers
// the two integers to the handler in the order posted. Made, given its handler and
// destroyed on the GUI thread.
class FeedbackWindow final : public FeedbackSink {
  public:
    using Handler = std::function<void(std::int32_t, std::int32_t)>;

    explicit FeedbackWindow(const char* objectName);
    ~FeedbackWindow() override;
    FeedbackWindow(const FeedbackWindow&) = delete;
    FeedbackWindow& operator=(const FeedbackWindow&) = delete;

    void post(std::int32_t param1, std::int32_t param2) override;
    void setHandler(Handler handler) { handler_ = std::move(handler); }  // GUI thread only
    HWND handle() const { return hwnd_; }

    // The window message that carries a feedback event.
    static constexpr UINT kMessage = WM_APP + 1;

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;  // set once in the constructor
    Handler handler_;      // GUI thread only
};

}  // namespace ywf
