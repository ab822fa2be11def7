#include "base/gsocketStream.h"

#include "base/gregistryKey.h"

std::unique_ptr<_fsocketStream> acceptStream(_fsocket& listener)
{
    auto stream = std::make_unique<_fsocketStream>();
    if (!listener.accept(stream->socket))
        return nullptr;
    return stream;
}

uint32_t readListenAddressSetting()
{
    gstr text = gregistryKey(gstr("Settings")).readString(gstr("ListenAddress"), gstr(""));
    uint32_t address = 0;
    if (text.length > 0 && !parseAddress(std::string(text.data, static_cast<size_t>(text.length)), address))
        address = 0;
    return address;
}

uint32_t applyListenAddressSetting()
{
    uint32_t address = readListenAddressSetting();
    _fsocket::setLocalAddress(address);
    return address;
}
