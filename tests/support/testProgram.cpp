#include "support/testProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder.h"
#include "platform/instance.h"
#include "platform/registry.h"
#include "support/tempdir.h"

namespace {
// Removed at the program's end by the process that made it; a child forked by a test that
// ends through exit() leaves it to its parent.
struct programFolder {
    std::unique_ptr<tempDir> dir;
    pid_t owner = 0;
    ~programFolder()
    {
        if (getpid() != owner)
            (void)dir.release();
    }
};

programFolder& folder()
{
    static programFolder made;
    return made;
}

std::string& folderPath()
{
    static std::string path;
    return path;
}
}

void isolateTestProgram()
{
    programFolder& f = folder();
    if (f.dir)
        return;
    f.dir = std::make_unique<tempDir>();
    f.owner = getpid();
    folderPath() = f.dir->path();
    const struct {
        const char* name;
        const char* sub;
    } places[] = {{"HOME", "home"}, {"MORVIK_CONFIG_DIR", "config"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& p : places) {
        const std::string path = f.dir->file(p.sub);
        mkdir(path.c_str(), 0700);
        setenv(p.name, path.c_str(), 1);
    }
    // What would otherwise follow these goes to the home folder above.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        unsetenv(name);
}

const std::string& testProgramFolder() { return folderPath(); }

TEST(testProgram, RunsInFoldersOfItsOwn)
{
    const std::string& root = testProgramFolder();
    ASSERT_FALSE(root.empty()) << "the program's main did not call isolateTestProgram";
    const char* home = std::getenv("HOME");
    for (const std::string& place :
         {registryConfigFolder(), userCacheFolder(), ginstance::folder(), std::string(home ? home : "")})
        EXPECT_EQ(0u, place.rfind(root + "/", 0)) << place;
}
