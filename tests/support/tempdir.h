#pragma once
// A temporary folder that lives as long as the object; the console's configuration,
// cache and runtime folders point into it so that no test touches the user's own.
#include <string>

class tempDir {
public:
    tempDir();
    ~tempDir();
    tempDir(const tempDir&) = delete;
    tempDir& operator=(const tempDir&) = delete;

    const std::string& path() const { return root; }
    std::string file(const std::string& name) const { return root + "/" + name; }
    // Writes a file below the folder and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    static std::string read(const std::string& path);

private:
    std::string root;
};

// Points MORVIK_CONFIG_DIR, XDG_CACHE_HOME and XDG_RUNTIME_DIR into a fresh temporary folder
// and restores them when it ends.
class isolatedEnvironment {
public:
    isolatedEnvironment();
    ~isolatedEnvironment();
    const tempDir& dir() const { return folder; }

private:
    tempDir folder;
    struct saved {
        const char* name;
        bool had;
        std::string value;
    };
    saved values[3];
};
