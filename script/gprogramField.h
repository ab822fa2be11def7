#pragma once
// A field of a device's reply whose bytes a PROGRAM turns into a value: the message field
// (RESPONSE, KEY, OFFSET, LENGTH) with a program call that runs as a processor task on the
// field's bytes, on the thread that delivers the reply, to its end. The embedding object names
// the task (TRIGGER$), reads the results from the finished task and hosts the program call's
// own block.
//
// PROGRAM makes a placeholder for a program not read yet, so that a program defined further
// down the station file is the one linked; one never defined is left to the reader's count of
// undefined references, and starts nothing.
#include <cstdint>

#include "base/gstr.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gmessageField.h"

class gparseObject;
class sclProcessorTask;

class gprogramField : public gmessageField {
public:
    // Programs are looked up in localPrograms (a driver's own) when given, else among the
    // station's.
    explicit gprogramField(jhashTypedTable<gdriverProgram>* localPrograms = nullptr) : call(localPrograms) {}

    // PROGRAM with a name, once (4 repeated, 3 unless one item); PROGRAM alone opens the call
    // for its PROGRAM and ARGUMENT lines. Other keywords go to the message field.
    int setAttribute(int32_t token, const gstr& value);
    // A program is linked and the KEY that finds the field is given.
    int isComplete() const { return call.program && key.isGiven(); }

    // Runs the program on the bytes and hands the finished task to applyProcessorResult.
    void runProgram(const char* bytes, int32_t length);

    gargumentList call;

protected:
    // The name the program sees as TRIGGER$.
    virtual const gstr& getTriggerName() = 0;
    virtual void applyProcessorResult(sclProcessorTask& task) = 0;
    // The embedding object's open child becomes child (PROGRAM without a name).
    virtual void setOpenChild(gparseObject& child) = 0;
};
