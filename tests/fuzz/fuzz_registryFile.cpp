// The settings text, of one hive or the export of both: any bytes are read or refused with a
// line and reason, and a text that was read is written, read again and written again without
// a change; that export cut short is refused.
#include <cstdio>
#include <cstdlib>

#include "fuzzInput.h"
#include "platform/registryfile.h"

namespace {

bool sameTree(const registryNode& a, const registryNode& b)
{
    if (a.name != b.name || a.values.size() != b.values.size() || a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i) {
        const registryValue& x = a.values[i];
        const registryValue& y = b.values[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data)
            return false;
    }
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!sameTree(a.children[i], b.children[i]))
            return false;
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    uint8_t choice = in.byte();
    std::string text = in.rest();
    if (choice & 2) {
        // The export of both hives.
        registryNode machine, user;
        registryParseError error;
        if (!parseRegistryExport(text, machine, user, error)) {
            FUZZ_CHECK(error.line >= 0 && !error.reason.empty());
            return 0;
        }
        std::string written = formatRegistryExport(machine, user);
        registryNode machineAgain, userAgain;
        registryParseError againError;
        FUZZ_CHECK(parseRegistryExport(written, machineAgain, userAgain, againError));
        FUZZ_CHECK(sameTree(machine, machineAgain) && sameTree(user, userAgain));
        FUZZ_CHECK(formatRegistryExport(machineAgain, userAgain) == written);
        // The export cut short anywhere before its last line's end is refused.
        const size_t cut = text.size() % written.size();
        if (cut + 1 < written.size())
            FUZZ_CHECK(!parseRegistryExport(written.substr(0, cut), machineAgain, userAgain, againError));
        return 0;
    }
    const char* rootName = registryRootName((choice & 1) ? registryHive::user : registryHive::machine);

    registryNode root;
    registryParseError error;
    if (!parseRegistryText(text, rootName, root, error)) {
        FUZZ_CHECK(error.line >= 0 && !error.reason.empty());
        return 0;
    }
    std::string written = formatRegistryText(root, rootName);
    registryNode again;
    registryParseError againError;
    FUZZ_CHECK(parseRegistryText(written, rootName, again, againError));
    FUZZ_CHECK(sameTree(root, again));
    FUZZ_CHECK(formatRegistryText(again, rootName) == written);
    return 0;
}
