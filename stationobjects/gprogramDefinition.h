#pragma once
// Script programs of the station file: a PROGRAM block of the station, and the PROGRAM entries
// that a structured driver keeps for itself.
#include <cstdint>

#include "base/gobject.h"
#include "base/gtimeout.h"
#include "definition/gdefinitionObject.h"
#include "definition/gparseObject.h"
#include "script/sclSource.h"

class gdriver;

class gprogramDefinition : public gdefinitionObject, public sclSource {
public:
    int32_t execAtStartup = -1;  // -1 until EXEC_AT_STARTUP
    gtimeout interval;           // forever (-1: not run by the timer) until INTERVAL

    gdatabaseTableType* getClass() const override;
    // The program text's keywords first, then TITLE and END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;

    const gstr& getName() const override { return name; }
    // A program of the station's PROGRAM table.
    sclSource* findLocalProgram(const gstr& programName) override;
    int isInternal() const override { return 0; }

    // Starts the program, without arguments, as a task of its own; the caller goes on at once.
    void start();
};

// A driver's own program. Its parse interface comes first; the driver's table holds it by its
// gobject part.
class gdriverProgram : public gparseObject, public gobject, public sclSource {
public:
    gdriver* owner = nullptr;  // the driver whose table holds it; set when the driver opens it
    int32_t internal = -1;     // -1 until INTERNAL

    // INTERNAL (YES or NO), then the program text's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // An INTERNAL not given is NO; the entry is defined from its END on.
    void setDefaults() override;

    const gstr& getName() const override { return name; }
    // A program of the same driver.
    sclSource* findLocalProgram(const gstr& programName) override;
    int isInternal() const override { return internal == 1; }
};
