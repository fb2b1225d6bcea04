#pragma once

#include <string>

#include "platform/services.hpp"

namespace ywf {

// Runs long work on a thread of its own while the GUI thread keeps handling messages
// (position reports, hotkeys, timers). For the time of the work every window of the tool
// is disabled, so that no click or key reaches a handler while the work reads the tool's
// bytes; work still running after `delayMs` gets a dialog of standard controls, with no
// owner, titled `title`: a label "正在保存第 k 份，共 N 份", a progress bar named "保存进度"
// (its text, a zero-size label just before it and Dynamic Annotation) and a
// "取消" button, which has the focus and is the default. The button, Escape, Enter and the
// close box cancel; the dialog then says that it is cancelling and stays until the work
// has stopped. GUI thread only.
class Win32ProgressService final : public ProgressService {
  public:
    explicit Win32ProgressService(unsigned delayMs = 500) : delayMs_(delayMs) {}
    void runWithProgress(const std::string& title, WorkProgress& progress,
                         const std::function<void()>& work) override;

    // The words the dialog shows for a state of the work.
    static std::string statusText(const WorkProgress::Snapshot& s);

  private:
    unsigned delayMs_;
};

}  // namespace ywf
