#pragma once

#include <windows.h>

namespace ywf::win32 {

// Names a control for screen readers through Dynamic Annotation, where the system offers
// it (COM must be running on this thread; without it the call does nothing). With `name`
// null the annotation is cleared.
void annotateName(HWND hwnd, const wchar_t* name);

}  // namespace ywf::win32
