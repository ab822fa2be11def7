#include "registers/stationParameterStore.h"

#include "base/gregistryKey.h"
#include "base/gstationPath.h"

namespace {
gregistryKey parametersKey()
{
    gstr path(gregistryKey::programKey);
    path.appendCharacter('\\');
    path.append(parametersKeyPath());
    return gregistryKey::atPath(path, registryHive::machine);
}
}

gstr parametersKeyPath()
{
    gstr path("Parameters\\");
    path.append(gstationPath::fileName());
    return path;
}

int readStationParameter(gstr& value, const gstr& name)
{
    gstr stored;
    if (!parametersKey().queryBinary(name, stored))
        return 0;
    // A stored empty text must read as empty, not as "no text".
    if (stored.isNull())
        stored.setLength(0);
    value = std::move(stored);
    return 1;
}

void writeStationParameter(const gstr& value, const gstr& name)
{
    parametersKey().writeBinary(name, value.c_str(), value.length);
}

void deleteStationParameter(const gstr& name)
{
    parametersKey().deleteValue(name);
}
