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
};
