#pragma once
// One typed parameter of a serial-bus COMMAND: it reads its bytes of the master's message into
// variables of the program's task. The PARAMETER line's type word makes it; its own keyword
// lines follow up to its "END".
#include <cstdint>
#include <memory>

#include "base/gstr.h"
#include "definition/gparseObject.h"

class sclTask;

class grequestParameter : public gparseObject {
public:
    // Reads at position in the length bytes. 1: the task's variables are set, position is past
    // what was read and number (the parameter's running number, which names a refused one in
    // the reply) has grown by one. 0: nothing could be read; position and number are unchanged.
    virtual int read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number) = 0;

protected:
    // VARIABLE: the one name of a variable of the kind (an sclValue kind bit), given once.
    static int parseVariableOnce(const gstr& value, gstr& variable, int32_t kind);
};

// The parameter of a type word: BIT FIELD, BOOLEAN, NUMBER, STRING or STRINGS; null for any
// other word.
std::unique_ptr<grequestParameter> createRequestParameter(int32_t word);
