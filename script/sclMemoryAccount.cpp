#include "script/sclMemoryAccount.h"

#include "base/gregistryKey.h"

namespace {
constexpr int32_t minimumMegabytes = 16;
constexpr int32_t maximumMegabytes = 1048576;
}

void loadScriptMemorySetting()
{
    const int32_t fallback = static_cast<int32_t>(sclMemoryAccount::defaultBound >> 20);
    const int32_t megabytes =
        readRangedSetting(gregistryKey(gstr("Settings")), gstr("ScriptMemory"), fallback, {minimumMegabytes, maximumMegabytes});
    sclMemoryAccount::setBound(int64_t{megabytes} << 20);
}
