#pragma once
// The task that runs a PROCESSOR program for a driver value, a checksum or a register source:
// a short computation on its caller's thread, with no user and at most 500 statements unless
// the program has a LIMIT. It sees the text it works on (BUFFER), the name of the object it
// works for (TRIGGER$) and, when a driver supplies them, the driver's parameters; its results
// are read from fixed variables after the run.
//
// It borrows everything it is given. A script error disables the program for the rest of the
// session: every later run stops before its first statement, and the error is reported once.
#include <cstdint>

#include "script/sclTask.h"

class g2driverParameterValueHashtable;
class gparameterDeclarationList;

class sclProcessorTask : public sclTask {
public:
    // A null triggerName or buffer refuses TRIGGER$ or BUFFER; without parameterValues the
    // trigger parameters are refused. arguments are those of the program call, when there is one;
    // driver, the device a driver's own program works on.
    sclProcessorTask(sclSource& program, const gstr& triggerName, const gstr& buffer,
                     const gparameterDeclarationList* parameters = nullptr,
                     const g2driverParameterValueHashtable* parameterValues = nullptr,
                     const gptrArray<gargument>* arguments = nullptr, g2device* driver = nullptr);

    int allows(sclCategory category) override;
    int32_t defaultInstructionLimit() override { return 500; }
    // The program was disabled, or the request queue stops.
    int isStopRequested(gtimeout timeout) override;
    // Disables the program; only the run that disabled it hands the report over (without
    // waiting), so runs that failed at once on other threads report nothing more.
    void reportError(const sclError& error, sclSource& program) override;
    const gstr& getBuffer() override { return buffer; }
    gstr getTriggerName() override { return triggerName; }
    gparameterDeclaration* findTriggerParameter(const gstr& name) override;
    gtypedValue* findTriggerParameterValue(const gstr& name) override;

    // The results; 0 (no result) when the variable is missing or unreadable.
    // "RESULT%" as 0 or 1.
    int getResultInteger(int32_t& out);
    // "RESULT" when it is a whole number from 0 to 4294967295.
    int getResultUnsigned(uint32_t& out);
    // count values of "RESULT" (a number when count is 1, else the elements 0 .. count-1 of
    // an array) with their greater/less bytes from "GLRESULT" (255 below 0, 1 above, 0 at 0
    // or without it). Values read before a failure stay written.
    int getResultValues(int32_t count, double* values, uint8_t* flags);
    int getResultString(gstr& out);
    // "MASKRESULT%"; 0 when missing.
    int32_t getMaskResult();

    const gstr& triggerName;
    const gstr& buffer;
    const gparameterDeclarationList* parameters;
    const g2driverParameterValueHashtable* parameterValues;
};
