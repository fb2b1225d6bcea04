/*
 * Sets or clears a window's accessible name through an IAccPropServices object made for each call
 * and released before returning.
 */
#include "platform/win32/accessible_name.hpp"

// After windows.h.
#include <oleacc.h>

namespace ywf::win32 {

void annotateName(HWND hwnd, const wchar_t* name) {
    IAccPropServices* services = nullptr;
    // When the object cannot be made, nothing is set or cleared.
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        return;
    }
    // Only the clearing call reads this list, one property long.
    MSAAPROPID names[] = {PROPID_ACC_NAME};
    if (name != nullptr) {
        services->SetHwndPropStr(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 PROPID_ACC_NAME, name);
    } else {
        services->ClearHwndProps(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, names, 1);
    }
    services->Release();
}

}  // namespace ywf::win32
