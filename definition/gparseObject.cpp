#include "definition/gparseObject.h"

#include "definition/gkeywordTokens.h"

int gparseObject::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwEND)
        return setter::unknown;
    if (value.length != 0)
        return setter::badValue;
    setDefaults();
    return isComplete() ? setter::complete : setter::incomplete;
}

int gparseObject::parseAttribute(int32_t token, const gstr& value)
{
    if (!openChild)
        return setAttribute(token, value);
    int result = openChild->parseAttribute(token, value);
    if (result != setter::complete)
        return result;
    // The "END" belonged to the child; this object stays open.
    openChild = nullptr;
    return setter::accepted;
}

int parseBooleanKeyword(const gstr& value, int32_t& flag, int32_t firstToken, int32_t secondToken)
{
    if (flag != -1)
        return setter::givenTwice;
    int32_t token = -1;
    if (parseKeyword(value.c_str(), token) != 1)
        return setter::badValue;
    if (token == firstToken) {
        flag = 1;
        return setter::accepted;
    }
    if (token == secondToken) {
        flag = 0;
        return setter::accepted;
    }
    return setter::badValue;
}
