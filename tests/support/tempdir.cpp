/*
 * Gives a test a folder of its own and aims the environment at it. isolatedEnvironment saves the
 * variables in its constructor and puts them back in its destructor's body, which runs before its
 * folder member is deleted.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

tempDir::tempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "morvik-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root = pattern;
}

tempDir::~tempDir()
{
    std::error_code ec;
    // A test may have taken away its own rights to the folder, without which the removal would
    // fail.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root, ec);
}

std::string tempDir::write(const std::string& name, const std::string& content) const
{
    std::string path = file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path;
}

std::string tempDir::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

isolatedEnvironment::isolatedEnvironment()
    : values{{"MORVIK_CONFIG_DIR", false, {}}, {"XDG_CACHE_HOME", false, {}}, {"XDG_RUNTIME_DIR", false, {}}}
{
    const char* sub[3] = {"config", "cache", "runtime"};
    for (int i = 0; i < 3; ++i) {
        const char* old = std::getenv(values[i].name);
        // Kept apart from the value, so that a variable set to empty text does not come back
        // unset.
        values[i].had = old != nullptr;
        if (old)
            values[i].value = old;
        std::string p = folder.file(sub[i]);
        std::filesystem::create_directories(p);
        setenv(values[i].name, p.c_str(), 1);
    }
}

isolatedEnvironment::~isolatedEnvironment()
{
    for (auto& v : values) {
        if (v.had)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
    }
}
