#pragma once
// The program's file: four fixed open modes, an optional Retry/Cancel question when an open
// fails, a 4096-byte read-ahead buffer with one byte of push-back for files read as text, and
// results in place of exceptions: every failure answers 0 and leaves its cause in getLastCause().
#include <cstdint>
#include <memory>

#include "base/gfileName.h"
#include "base/gstr.h"
#include "platform/file.h"

// A delimiter test: called with the delimiter argument and the character read; non-zero on a match.
using gdelimiterTest = int (*)(char delimiter, char c);

// Blank in the "C" sense (space, tab, line feed, vertical tab, form feed, carriage return); the
// delimiter argument is not used.
int isBlankChar(char delimiter, char c);

// Why a write failed, as the operator reads it: "le disque est plein", "l'accès est refusé",
// "erreur de matériel", else "erreur d'écriture".
gstr writeFailureText(fileCause cause);

class gfile {
public:
    static constexpr uint32_t bufferSize = 4096;
    // The station stamp: SHA-1 over a record of the file's times, length and path.
    static constexpr int stampSize = 20;
    static constexpr int stampRecordSize = 280;

    // Open modes: 0 read (the file must exist), 1 write (created or emptied), 2 read and write
    // (opened or created, never emptied, positioned at the end), 3 a new file, read and write,
    // for its owner alone (fails when anything, a symbolic link included, has the name).
    enum { modeRead = 0, modeWrite = 1, modeReadWrite = 2, modeCreateNew = 3 };

    gfile();
    ~gfile();
    gfile(const gfile&) = delete;
    gfile& operator=(const gfile&) = delete;

    // binary 0 reads through the read-ahead buffer. With showErrors, a failed open asks the user
    // (Retry/Cancel) through the installed message presenter; Retry tries again. A file the open
    // creates gets the permissions given, less the umask.
    int open(const gfileName& file, int mode, int binary, int showErrors, uint32_t permissions = 0666);
    int close();
    bool isOpen() const { return file.isOpen(); }
    fileCause getLastCause() const { return lastCause; }

    // The bytes delivered, also when a failure stopped the read part way.
    uint32_t read(void* destination, uint32_t count);
    // The system error of the first read that failed since the open, 0 while none did: a text
    // read that stops at a failure looks like the file's end.
    int getReadError() const { return readError; }
    // Reads deliver no byte at or past this offset of the file, as if it ended there: a file
    // that grows while it is read is read no further. None until it is set.
    void setReadLimit(uint64_t offset) { readLimit = offset; }
    // Steps the logical position back by one byte.
    int unread();
    // Writes at the file's own position; the read buffer is not consulted (seek first).
    int write(const void* bytes, uint32_t count);
    // The logical position (0 on failure).
    uint32_t getPosition();
    uint32_t getLength();
    int seek(uint32_t offset);
    int seekToEnd();
    int skip(uint32_t count);
    // Sets the length, then moves to the end of the file.
    int setLength(uint32_t length);
    int flush();

    // The file underneath, for what only the system's file offers (appending writes, permissions,
    // identity); its writes bypass the read buffer as write() does.
    platformFile& platform() { return file; }

    gfileName getNames() const;
    gstr getPath() const;

    // Fills the 280-byte stamp record of the open file.
    int getStampRecord(uint8_t record[stampRecordSize]);
    // The 20-byte station stamp of the open file.
    int computeStamp(uint8_t out[stampSize]);

    // Text, read through the buffer one character at a time. A null result means nothing was read.
    gstr readUntil(char delimiter, gdelimiterTest test, char first, bool consume, bool keep);
    gstr readLine();
    gstr readWord();
    void skipUntil(char delimiter, gdelimiterTest test, bool consume);

private:
    struct readBuffer {
        std::unique_ptr<char[]> data;
        uint32_t readPosition = 0;
        uint32_t end = 0;
        uint64_t startOffset = 0;
        void empty() { readPosition = end = 0; }
    };

    int fail();
    int fail(fileCause cause);
    void readFailed();
    bool readCharacter(char& c);
    // Of count bytes from the file's own position, those the read limit lets through.
    uint32_t withinReadLimit(uint32_t count);

    platformFile file;
    std::unique_ptr<readBuffer> buffer;
    fileCause lastCause = fileCause::none;
    int readError = 0;
    uint64_t readLimit = UINT64_MAX;
};
