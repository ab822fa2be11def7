#pragma once
// Files over POSIX. Every operation answers true or false and leaves the cause of its last
// failure in cause(); nothing is thrown. Paths are in the system's code page (Windows-1252) and
// are converted to UTF-8 for the file system.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"

// Why a file operation failed. The numbers are those the console's messages are keyed by.
enum class fileCause : int {
    none = 0,
    generic = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    diskFull = 13,
};

// read: the file must exist; others may read it, not write it.
// write: created, or emptied when it exists; nobody else may open it.
// readWrite: opened or created, never emptied; others may read it, not write it.
// createNew: created, read and write; the open fails when the name exists, a symbolic link
// included, so that nothing planted in the file's place is ever opened. Created for the owner
// alone (0600) whatever the permissions asked.
// Sharing is kept between the console's own opens (advisory locks); other programs are not held.
enum class fileOpenMode { read = 0, write = 1, readWrite = 2, createNew = 3 };

enum class fileOrigin { begin, current, end };

// What a path names. Only a regular file ends where its size says: a device may never end, and
// a named pipe waits for a writer.
enum class fileKind { missing, regular, folder, device, pipe, other };

class platformFile {
public:
    platformFile() = default;
    ~platformFile();
    platformFile(const platformFile&) = delete;
    platformFile& operator=(const platformFile&) = delete;

    // The handle is never inherited by child processes. A folder cannot be opened as a file.
    // A file that the open creates gets the permissions given, less the process's umask.
    bool open(const char* path, fileOpenMode mode, uint32_t permissions = 0666);
    bool isOpen() const { return fd >= 0; }
    // Closes the file; the cause of a failed close (data not written) is reported.
    bool close();

    // Reads up to count bytes; got is short only at the end of the file or when the read failed
    // part way (false, with what was read before the failure in got).
    bool read(void* destination, uint32_t count, uint32_t& got);
    // Writes all count bytes at the current position, or at the end of the file once
    // appendWrites() is set (false on a full disk and other faults). written, when given, says
    // how many bytes went out, a failure part way included.
    bool write(const void* bytes, uint32_t count, uint32_t* written = nullptr);
    // From now on every write goes to the end of the file, wherever another writer left it.
    bool appendWrites();
    bool seek(int64_t offset, fileOrigin origin, uint64_t* newPosition = nullptr);
    bool getPosition(uint64_t& position);
    bool getLength(uint64_t& length);
    bool setLength(uint64_t length);
    // Hands the written data to the storage device.
    bool flush();
    // The permission bits (those of chmod) of the open file.
    bool getPermissions(uint32_t& permissions);
    bool setPermissions(uint32_t permissions);
    // What the open file is (missing when it cannot be looked at).
    fileKind kind();
    // Whether path names this very file, without following a symbolic link as its last part.
    bool isAt(const std::string& path);
    // Creation time (the birth time where the file system keeps one, else the change time) and
    // last-write time.
    bool getTimes(gfileTime& creation, gfileTime& lastWrite);

    // The absolute path the file was opened under (., .. and repeated slashes removed, links kept).
    const std::string& fullPath() const { return path; }
    // The last component of the full path.
    std::string fileName() const;

    fileCause cause() const { return lastCause; }
    // The system's error number behind the last failure; 0 when the failure was the console's
    // own judgement (a sharing rule between its opens, a name it refuses).
    int systemError() const { return lastError; }

    // The absolute form of a path as fullPath() gives it, in the system's code page.
    static std::string absolutePath(const std::string& path);
    // Whether the path names a folder (links followed).
    static bool isDirectory(const std::string& path);
    // What the path names, links followed (missing when nothing, or when it cannot be looked at).
    static fileKind kindOf(const std::string& path);
    // Removes from the folder the regular files that this user owns, that have no other name and
    // whose name isLeftover accepts; symbolic links and everything else stay. Names are in the
    // system's code page.
    static void removeOwnFiles(const std::string& folder, const std::function<bool(const std::string& name)>& isLeftover);

private:
    bool fail(fileCause c);
    bool failErrno(int error);

    int fd = -1;
    std::string path;
    fileCause lastCause = fileCause::none;
    int lastError = 0;
};

// The cause that a system error number stands for.
fileCause fileCauseFromErrno(int error);

// Why an open of the path (system's code page) failed with that system error, in French
// (UTF-8): the error's text, or, for a name that is a symbolic link leading to nothing, where it
// leads; empty for 0.
std::string openFailureReason(const std::string& path, int error);
