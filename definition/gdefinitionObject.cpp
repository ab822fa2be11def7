/*
 * Handles TITLE for station objects, passes other keywords to gparseObject, and marks the owner
 * defined when defaults are set.
 */
#include "definition/gdefinitionObject.h"

#include <utility>

#include "definition/gkeywordTokens.h"

int gtitledObject::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwTITLE)
        return gparseObject::setAttribute(token, value);
    if (!title.isNull())
        return setter::givenTwice;
    // Parsed into a temporary, so a bad value leaves title null.
    gstr t;
    if (!t.interpret(value.c_str()))
        return setter::badValue;
    title = std::move(t);
    return setter::accepted;
}

void gtitledObject::setDefaults()
{
    ownerDefined = 1;
    gparseObject::setDefaults();
}

void gdefinitionObject::setClass(gdatabaseTableType*) {}
