#pragma once
// The files a program opened, by their numbers (OPEN, SOCKET; CLOSE takes one away). The task
// holds them and closes those left when its run ends.
#include <cstdint>
#include <memory>
#include <unordered_map>

class sclFile;

class sclOpenFiles {
public:
    // The file of that number, or null.
    sclFile* find(uint32_t number) const;
    void add(uint32_t number, std::unique_ptr<sclFile> file);
    void remove(uint32_t number);
    bool empty() const { return files.empty(); }
    void closeAll();

private:
    std::unordered_map<uint32_t, std::unique_ptr<sclFile>> files;
};
