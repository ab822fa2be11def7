/*
 * Reads a structured driver's block. setAttribute either stores a simple value or prepares a
 * sub-block: the entry is defined in its table, given this driver as owner and left in openChild
 * to take the lines that follow. The find methods make undefined entries for names used before
 * their blocks, so blocks may come in any order. That is why sources are resolved only in
 * setDefaults, after the whole block has been read.
 */
#include "stationobjects/gdriver.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"

namespace {

// "name, WORD": a non-empty name, a comma and one keyword that ends the value.
bool readNameAndWord(const gstr& value, gstr& name, int32_t& word)
{
    const char* next = nullptr;
    // Result 2 means that a comma follows the item, so a name standing alone is refused here.
    if (name.interpretItem(value.c_str(), next) != 2 || name.isEmpty())
        return false;
    return parseKeyword(next, word) == 1;
}

// Defines the entry of a sub-block and opens it: 3 without one name, 4 when defined before.
template <typename entryType>
entryType* defineNamed(jhashTypedTable<entryType>& table, const gstr& value, int& result)
{
    gstr name;
    if (!parseOneItem(value, name)) {
        result = setter::badValue;
        return nullptr;
    }
    // The table gives no entry when the name is already defined. An entry that so far exists only
    // as a reference is completed instead, and pointers taken by earlier look-ups reach the
    // finished object.
    entryType* entry = table.defineElement(name, undefinedReferenceCount);
    result = entry ? setter::accepted : setter::givenTwice;
    return entry;
}

} // namespace

gdatabaseTableType* gdriver::getClass() const { return &g2driverType; }

g2commandResponseTemplate* gdriver::findTemplate(const gstr& name)
{
    g2commandResponseTemplate* t = templates.crossReferenceElement(name, undefinedReferenceCount);
    // Set at every look-up, because an entry created just now has not been given an owner.
    // Repeating it changes nothing, as the table belongs to this one driver.
    t->owner = this;
    return t;
}

g2command* gdriver::findDataObject(const gstr& name)
{
    g2command* c = commands.crossReferenceElement(name, undefinedReferenceCount);
    c->owner = this;
    return c;
}

g2serialObject* gdriver::findObject(const gstr& name)
{
    g2serialObject* o = dataObjects.crossReferenceElement(name, undefinedReferenceCount);
    o->setOwner(this);
    return o;
}

int gdriver::defineErrorCode(const gstr& value)
{
    gstr name;
    int32_t word = -1;
    if (!readNameAndWord(value, name, word))
        return setter::badValue;
    fieldForm form = fieldFormOfKeyword(word);
    if (form == fieldForm::none)
        return setter::badValue;
    // This look-up creates nothing, so the checks below can refuse the line without leaving an
    // entry behind. A code only referred to so far passes them if its kind is still open or
    // agrees: one used as a number cannot be defined as a text.
    g2errorCode* code = errorCodes.findElement(name);
    if (code && code->defined)
        return setter::givenTwice;
    // Templates, error elements and the error handling may have named it with its kind.
    if (code && code->form != fieldForm::none && code->form != form)
        return setter::badValue;
    code = errorCodes.defineElement(name, undefinedReferenceCount);
    code->form = form;
    code->defined = 1;
    return setter::accepted;
}

int gdriver::openErrorHandling(const gstr& value)
{
    if (errorHandlingGiven)
        return setter::givenTwice;
    // An empty value is allowed and leaves the handling without an error code, in which case
    // evaluate ignores every reply. A name must be followed by its kind and nothing more; a
    // further comma makes the answer 2 and is refused.
    if (!value.isEmpty() && errorHandling.declareErrorCode(value) != 1)
        return setter::badValue;
    // Marked only after the value was accepted, so a refused line does not count as the driver's
    // one ERROR_HANDLING block. setDefaults relies on the mark to know whether to fill the
    // selectors itself.
    errorHandlingGiven = 1;
    openChild = &errorHandling;
    return setter::accepted;
}

int gdriver::openObject(const gstr& value)
{
    gstr name;
    const char* type = nullptr;
    if (name.interpretItem(value.c_str(), type) != 2 || name.isEmpty())
        return setter::badValue;
    g2serialObject* object = dataObjects.defineElement(name, undefinedReferenceCount);
    if (!object)
        return setter::givenTwice;
    if (object->parseType(type) != 1)
        return setter::badValue;
    object->setOwner(this);
    openChild = object;
    return setter::accepted;
}

int gdriver::openInitSequence(const gstr& value)
{
    int32_t word = -1;
    if (parseKeyword(value.c_str(), word) != 1)
        return setter::badValue;
    // The list constants index both sequencesGiven and initSequences, so their values must stay 0
    // to 2. REINIT, for example, gives 1: it marks sequencesGiven[1] and opens initSequences[1].
    // Any other word gives -1 and is refused before it is used as an index.
    int32_t which = word == kwFIRST_TIME ? firstTimeList
                    : word == kwREINIT   ? reinitialisationList
                    : word == kwCOMMON   ? commonList
                                         : -1;
    if (which < 0)
        return setter::badValue;
    if (sequencesGiven[which])
        return setter::givenTwice;
    sequencesGiven[which] = 1;
    openChild = &initSequences[which];
    return setter::accepted;
}

int gdriver::setAttribute(int32_t token, const gstr& value)
{
    int result = setter::accepted;
    switch (token) {
    case kwPARAMETER: return parameters.parseNewEntry(value, gparameterDeclaration::driverParameter, 0);
    case kwDELAY: return parseDelayOnce(value, delay);
    case kwRETRIES: return parseIntegerOnce(value, retries, 0, 1);
    case kwERROR_CODE: return defineErrorCode(value);
    case kwERROR_HANDLING: return openErrorHandling(value);
    case kwCR_TEMPLATE:
        // defineNamed sets result on success and on failure alike, so it is returned either way.
        // openChild changes only when there is a new entry, so a refused block never reopens the
        // existing one.
        if (g2commandResponseTemplate* t = defineNamed(templates, value, result)) {
            t->owner = this;
            openChild = t;
        }
        return result;
    case kwCOMMAND:
        if (g2command* c = defineNamed(commands, value, result)) {
            c->owner = this;
            openChild = c;
        }
        return result;
    case kwOBJECT: return openObject(value);
    case kwPROGRAM:
        if (gdriverProgram* p = defineNamed(programs, value, result)) {
            p->owner = this;
            openChild = p;
        }
        return result;
    case kwINIT_SEQUENCE: return openInitSequence(value);
    default: return gdefinitionObject::setAttribute(token, value);
    }
}

void gdriver::setDefaults()
{
    // Forever and 0 are the marks for "not given" of DELAY and RETRIES. They are replaced only
    // here, because the parse-once calls need them while the block is being read.
    if (delay.isForever())
        delay = gtimeout(0);
    if (retries == 0)
        retries = 1;
    // Gives the selectors the shape that gerrorHandling::isComplete asks for: exactly one default,
    // here ignoring, and no retries.
    if (!errorHandlingGiven) {
        errorHandling.ignoreErrors.kind = gerrorValueSelector::byDefault;
        errorHandling.reinitErrors.kind = gerrorValueSelector::none;
        errorHandling.retryErrors.kind = gerrorValueSelector::none;
    }
    // Every name a SOURCE may refer to has been read by now.
    jhashIterator objects(dataObjects);
    g2serialObject* object = nullptr;
    while (objects.get(object))
        object->resolveSource();
    gdefinitionObject::setDefaults();
}
