// The settings import as morvik --import-settings runs it: any text either replaces both
// hives of a real store, after which the store holds exactly what the text says (also for a
// process that opens it afresh), or is refused with a line and reason and changes nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "fuzzInput.h"
#include "platform/registry.h"
#include "platform/registryfile.h"

namespace {

// One store for the whole run, in memory-backed storage where there is some: an import
// writes the database every time.
void useScratchStore()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string folder = std::string(base) + "/morvik-fuzz-import-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder.data()) != nullptr);
    setenv("MORVIK_CONFIG_DIR", folder.c_str(), 1);
    // The store exists before the clean-up is registered, so that the clean-up runs before
    // the store is destroyed at exit.
    registryClose();
    std::atexit([] {
        registryClose();
        std::string folder = registryConfigFolder();
        for (const char* name : {"/settings.db", "/settings.db-wal", "/settings.db-shm", "/settings.lock"})
            unlink((folder + name).c_str());
        rmdir(folder.c_str());
    });
}

std::string exported()
{
    std::string text;
    FUZZ_CHECK(registryExportText(text) == 0);
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    useScratchStore();
    fuzzInput in(data, size);
    std::string text = in.rest();
    std::string before = exported();

    registryParseError error;
    int rc = registryImportText(text, error);
    if (rc == EINVAL) {
        FUZZ_CHECK(error.line >= 0 && !error.reason.empty());
        FUZZ_CHECK(exported() == before);
        return 0;
    }
    FUZZ_CHECK(rc == 0);

    registryNode machine, user;
    registryParseError parseError;
    FUZZ_CHECK(parseRegistryExport(text, machine, user, parseError));
    std::string expected = formatRegistryExport(machine, user);
    FUZZ_CHECK(exported() == expected);
    // What another process finds in the database, not only what this one keeps in memory.
    registryClose();
    FUZZ_CHECK(exported() == expected);
    return 0;
}
