#pragma once
// The script part of every program definition: the program text of its CODE lines and what a
// run of it needs. The definition that embeds it answers for its name and for the programs it
// may start by name.
#include <cstdint>

#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "base/jhash.h"

class sclSource {
public:
    gstr code;                       // the CODE lines joined by line feeds; null until the first
    const char* startPosition = nullptr; // after the first line's number; null until indexed
    jhashNumberTable lineIndex{10};  // line number -> statement position, built on the first run
    gmutex indexMutex;               // the first run builds the index while the others wait
    int32_t limit = 0;               // LIMIT; 0 while not given
    int32_t showAlways = -1;         // SHOW_ALWAYS of a scheduled program; -1 until given
    int32_t enabled = 1;             // cleared for good by a processor task's script error

    sclSource() = default;
    sclSource(const sclSource&) = delete;
    sclSource& operator=(const sclSource&) = delete;
    virtual ~sclSource();

    virtual const gstr& getName() const = 0;
    // The script part of the program of that name that this program may start, or null.
    virtual sclSource* findLocalProgram(const gstr& name) = 0;
    virtual int isInternal() const = 0;

    // Builds the line-number index and the start position, once (under the index lock): script
    // errors 28 (a bad number), 10 (a second number) and 16 (a number used twice). After an
    // error nothing is kept, so the next run meets it again.
    void indexLineNumbers();
    // The statement position of a line number, or null.
    const char* findLine(uint32_t number) const;
};

// One entry of the line-number index.
class sclLineEntry : public jhashKeyedObject {
public:
    sclLineEntry(uint32_t number, const char* position) : number(static_cast<int32_t>(number)), position(position) {}
    const void* getKey() const override { return &number; }

    int32_t number;
    const char* position;
};
