#pragma once
// A digital parameter turned into a number: (p + offset) x factor + base while p lies in the
// allowed range, else 0. The items of a ROTATE_PARAM or OFFSET_PARAM line.
#include <cstdint>

#include "base/garray.h"

class g2serialObject;
class gparameterDeclaration;
class gparameterDeclarationList;
class gtypedValueTable;

class grotateParam {
public:
    gparameterDeclaration* parameter = nullptr; // not owned
    int32_t offset = 0;
    int32_t factor = 1;
    int32_t base = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0xFFFFFFFF;

    // "name, offset, factor[, base[, minimum, maximum]]": 0 on failure, else the last item's
    // result (1 the text ended, 2 a comma follows). The name is declared in the list as a
    // template parameter, digital unless it already has another type (a failure).
    int parse(gparameterDeclarationList& list, const char* text, const char*& next);

    // The number for the parameter's value in the table (0 when absent or not digital). The
    // arithmetic wraps around as 32-bit two's complement.
    int32_t value(const gtypedValueTable& values) const;
};

class gstr;

// One ROTATE_PARAM or OFFSET_PARAM line, whose parameter the data object declares (null: the
// line has no object to name a parameter of), appended to the list: a setter's answer (0 or 3).
int appendRotateParamLine(g2serialObject* context, const gstr& value, gptrArray<grotateParam>& list);
