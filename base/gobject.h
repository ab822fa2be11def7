#pragma once
// The element chain of every object that lives in a jhash table: the chain link, the keyed
// element, the element keyed by its name, and the named element with the station model's
// defined flag. A table never allocates per element: the elements are the chain nodes.
#include <cstdint>
#include <cstring>

#include "base/gstr.h"

class jhashKeyedObject;

class jhashLink {
public:
    // The next element of the same bucket chain; null whenever the element is in no table.
    jhashKeyedObject* next = nullptr;

    jhashLink() = default;
    virtual ~jhashLink() = default;
    jhashLink(const jhashLink&) = delete;
    jhashLink& operator=(const jhashLink&) = delete;
};

class jhashKeyedObject : public jhashLink {
public:
    // A pointer to the element's key: a gstr for the name tables, an int32_t for the number
    // tables. It points at the element's own member, so the key must not change while the
    // element is in a table.
    virtual const void* getKey() const = 0;
};

class gnamedObject : public jhashKeyedObject {
public:
    gstr name;

    const void* getKey() const override { return &name; }
};

class gobject : public gnamedObject {
public:
    // Names the object. A short name is kept in the object itself: the object costs no block
    // for it, and a table that compares names touches only the object.
    void setName(const gstr& given)
    {
        if (given.data == keptName && given.length == name.length && name.data == keptName)
            return;
        if (given.isNull() || given.length > keptNameLength) {
            name = given;
            return;
        }
        // memmove: the given name may be a part of the kept one.
        std::memmove(keptName, given.data, static_cast<size_t>(given.length));
        keptName[given.length] = 0;
        name.borrow(keptName, given.length);
    }

    static constexpr int32_t keptNameLength = 23;

private:
    // Right after the name, on bytes 32 to 55 of the object: a compare of a kept name (whose
    // vector reads go up to 32 bytes past its start) then reads only the object's first cache
    // line, where a pooled register starts one. After it, that line would be read with the next.
    char keptName[keptNameLength + 1];

public:
    // 0 while the object exists only because something named it; 1 once its own definition
    // has been read.
    int32_t defined = 0;
};

// A word of a fixed vocabulary: keyed by a constant text that it borrows, never copies and
// never frees. Its key has the layout of any other name, so it lives in the name tables.
class gkeywordName : public jhashKeyedObject {
public:
    explicit gkeywordName(const char* text);
    ~gkeywordName() override;

    const void* getKey() const override { return &key.str(); }
    const gstr& word() const { return key; }

private:
    gstrView key;
};
