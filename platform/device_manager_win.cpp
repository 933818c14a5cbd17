#include "platform/device_manager.h"

#include <windows.h>
#include <shellapi.h>

namespace kalvento {

bool openDeviceManager()
{
    // devmgmt.msc opens in the management console; values above 32 mean it started.
    const auto started = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", L"devmgmt.msc", nullptr, nullptr, SW_SHOWNORMAL));
    return started > 32;
}

} // namespace kalvento
