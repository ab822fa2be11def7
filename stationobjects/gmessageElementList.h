#pragma once
// The response and error element lists of a command-response template, and the named entries
// that message elements define and refer to by name.
#include <cstdint>

#include "base/garray.h"
#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gstr.h"
#include "definition/gfieldForm.h"

class gcommandElement;
class gmessageElement;
class g2commandResponseTemplate;

// A named value that a value element of a list reads from a reply.
class g2namedValue : public gobject {
public:
    gmessageElement* element = nullptr; // the defining element; not owned
    fieldForm form = fieldForm::none;   // none until an element or a condition names it
};

// A named DATA block of a reply (DATA message elements) ...
class g2dataEntry : public gobject {
public:
    gmessageElement* element = nullptr; // the defining element; not owned
};

// ... and of a command (DATA command elements).
class g2sendDataEntry : public gobject {
public:
    gcommandElement* element = nullptr; // the bound element; not owned
};

class gmessageElementList {
public:
    g2commandResponseTemplate* owner;
    int32_t errorList; // 0 the response elements, 1 the error elements
    jhashTypedTable<g2namedValue> namedValues{5};
    gptrArray<gmessageElement> elements; // in line order; owned

    gmessageElementList(g2commandResponseTemplate* owner, int32_t errorList);
    gmessageElementList(const gmessageElementList&) = delete;
    gmessageElementList& operator=(const gmessageElementList&) = delete;
    ~gmessageElementList();

    // A RESPONSE_ELEMENT or ERROR_ELEMENT line: the value is one element kind word allowed in
    // this list. The new element is appended and becomes the owner's open child, which takes
    // the following lines up to its "END". Setter answers 0 or 3.
    int addElement(const gstr& value);
};
