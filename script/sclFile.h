#pragma once
// A file that a program opened under a number of its own choice (OPEN). The running task keeps
// its files in a table by number and closes what is left when the run ends, however it ends.
//
// Every operation that answers a code answers `done`, `failed` or the number of the script
// error the statement raises. `failed` is a fault of the disk (a refused write, a seek the
// system would not make): the statement goes on, and the first one of each file is journaled
// by the statement, which knows the program.
#include <cstdint>

#include "base/gfile.h"
#include "base/gstr.h"
#include "platform/socket.h"

class sclTask;

class sclFile {
public:
    // The Part's "done" code; it coincides with a script error number, so no code of an
    // operation is ever raised without first being compared with it.
    static constexpr int32_t done = 147;
    static constexpr int32_t failed = -1;

    explicit sclFile(uint32_t number) : number(number) {}
    virtual ~sclFile() = default;
    sclFile(const sclFile&) = delete;
    sclFile& operator=(const sclFile&) = delete;

    uint32_t getNumber() const { return number; }

    virtual void close() = 0;
    virtual int32_t write(const gstr& text) = 0;
    // length 0 reads one line; otherwise up to length bytes. count bounds the attempts of a
    // connection; a disk file does not use it.
    virtual int32_t read(sclTask& task, gstr& text, uint32_t length, uint32_t count) = 0;
    virtual int32_t getLength(uint32_t& length) = 0;
    virtual int32_t getPosition(uint32_t& position) = 0;
    virtual int32_t setPosition(uint32_t position) = 0;
    // Keeps the newest whole lines of a file longer than limit, within half of it.
    virtual int32_t limitLength(uint32_t limit) = 0;
    // What a journal line names the file by.
    virtual gstr describe() const = 0;

    // Set once a fault of this file has been journaled: the next ones are not.
    bool faultJournaled = false;

private:
    const uint32_t number;
};

class sclDiskFile : public sclFile {
public:
    // OPEN's access modes less one, and its line types less one.
    enum accessMode : int32_t { readOnly = 0, writeOnly = 1, readWrite = 2 };
    enum lineType : int32_t { crLines = 0, lfLines = 1 };

    sclDiskFile(uint32_t number, accessMode mode, lineType type) : sclFile(number), mode(mode), type(type) {}

    // Opens the file with the mode and type given at construction; no question to the user.
    bool open(const gstr& path);

    void close() override;
    int32_t write(const gstr& text) override;
    int32_t read(sclTask& task, gstr& text, uint32_t length, uint32_t count) override;
    int32_t getLength(uint32_t& length) override;
    int32_t getPosition(uint32_t& position) override;
    int32_t setPosition(uint32_t position) override;
    int32_t limitLength(uint32_t limit) override;
    gstr describe() const override { return path; }

private:
    char lineEnd() const { return type == lfLines ? '\n' : '\r'; }
    // Rewrites the file as its bytes from offset on, through a new file renamed over it.
    bool keepFrom(uint32_t offset);

    gfile file;
    gstr path;
    const accessMode mode;
    const lineType type;
};

// A TCP connection that a program opened under a number (CONNECT). Bytes go as they are, both
// ways; the position operations are refused. Socket faults never reach the program: a write
// drops them and a read ends early with what arrived.
class sclSocketFile : public sclFile {
public:
    // The longest INPUT# of a connection: the text is made that long before the bytes come.
    static constexpr uint32_t maxInputLength = 1048576;

    sclSocketFile(uint32_t number, uint32_t address, uint16_t port) : sclFile(number), address(address), port(port) {}

    // Connects within timeoutMs, which also bounds every single receive; false when the peer
    // cannot be reached in that time.
    bool connect(int32_t timeoutMs);

    void close() override;
    int32_t write(const gstr& text) override;
    // Receives until length bytes came, the peer closed, the tasks are told to end or count
    // attempts (a piece or a receive time-out each; 0 for no bound) were made.
    int32_t read(sclTask& task, gstr& text, uint32_t length, uint32_t count) override;
    int32_t getLength(uint32_t& length) override;
    int32_t getPosition(uint32_t& position) override;
    int32_t setPosition(uint32_t position) override;
    int32_t limitLength(uint32_t limit) override;
    gstr describe() const override;

private:
    fsocket socket;
    const uint32_t address; // network order
    const uint16_t port;    // host order
};
