#include "script/sclMemoryAccount.h"

#include <cstdio>

#include "base/gregistryKey.h"

namespace {
constexpr int32_t minimumMegabytes = 16;
constexpr int32_t maximumMegabytes = 1048576;
}

void loadScriptMemorySetting()
{
    const int32_t fallback = static_cast<int32_t>(sclMemoryAccount::defaultBound >> 20);
    const int32_t megabytes = gregistryKey(gstr("Settings")).readInt(gstr("ScriptMemory"), fallback);
    if (megabytes < minimumMegabytes || megabytes > maximumMegabytes) {
        std::fprintf(stderr,
                     "morvik: le réglage Settings\\ScriptMemory (%d) sort des bornes %d à %d Mo\u00a0; la limite de "
                     "%d Mo s'applique\n",
                     megabytes, minimumMegabytes, maximumMegabytes, fallback);
        sclMemoryAccount::setBound(sclMemoryAccount::defaultBound);
        return;
    }
    sclMemoryAccount::setBound(int64_t{megabytes} << 20);
}
