// What a program reads and changes of a G2DEVICE: the values of its data objects (one per
// combination of the object's parameter values), its driver parameters, and the parameters of
// the device message that started the task. The functions read on the task's thread; the
// statements that mask or set values queue a request for the request-queue thread and wait.
// Every check runs before a value is read or a request is queued.
#include "scriptlib/sclDriverObjects.h"

#include <memory>
#include <vector>

#include "stationobjects/g2serialObject.h"
#include "definition/gparameterDeclaration.h"
#include "drivers/jserialPort.h"
#include "script/sclArgumentList.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "definition/gtypedValue.h"
#include "scriptlib/sclDriverArguments.h"
#include "scriptlib/sclRegisterArguments.h"
#include "stationobjects/g2dataObjectRequests.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"
#include "stationobjects/gdriver.h"

namespace {

using place = sclTask::argumentPlace;

// The port is resolved before the device because the device is searched on that port, so a wrong
// port name is reported first even when both names are wrong. The two start pointers let the error
// mark the argument at fault. The dereference at the end relies on raiseAt not returning.
g2device& deviceNamed(sclTask& task, const gstr& port, const char* portStart, const gstr& device, const char* deviceStart)
{
    jserialPort* p = task.findPort(port);
    if (!p)
        sclTask::raiseAt(portStart, sclError::unknownSerialPort);
    g2device* d = task.findDriver(p, device);
    if (!d)
        sclTask::raiseAt(deviceStart, sclError::unknownDeviceDriver);
    return *d;
}

// An internal object is the driver programs' own.
g2deviceDataObject& objectNamed(sclTask& task, g2device& device, const gstr& name, const char* start)
{
    g2deviceDataObject* object = device.dataObjects.findElement(name);
    // An object without a definition counts as unknown too, which lets the callers dereference the
    // definition without a test of their own. A hidden internal object gives the same error as a
    // missing one.
    if (!object || !object->definition || (object->definition->internal == g2serialObject::internalMark::yes && !task.driver()))
        sclTask::raiseAt(start, sclError::unknownDeviceDriverObject);
    return *object;
}

// The declarations that take a value, in declaration order (INTERNAL_PARAM ones left out).
const gparameterDeclaration* firstDeclared(const g2serialObject& definition)
{
    const gparameterDeclaration* d = definition.parameters.first;
    // The head of the list needs its own test because a walk otherwise moves on through
    // nextDeclaration. The result is null when there is nothing to supply, and the loops over it
    // then run zero times.
    return d && d->flag == 1 ? d->nextDeclaration() : d;
}

gstr textOf(sclArgumentList& arguments, size_t at)
{
    gstr text("");
    arguments.values[at].copyString(text);
    return text;
}

// What a data object function reads: the object, its parameter values, the index of an analog
// value, and the instance (null when none was ever made).
struct objectReading {
    g2deviceDataObject* object = nullptr;
    // Copied from object once objectNamed has found it non-null; both pointers refer to data the
    // device keeps, and nothing here frees them.
    g2serialObject* definition = nullptr;
    g2driverParameterValueHashtable values;
    // Zero-based, while the program counts elements from 1.
    int32_t index = 0;
    g2serialObjectParameterValueTreeLeaf* leaf = nullptr;

    // A masked instance reads as if it had no value, so the value functions then answer 0, false
    // or an empty text instead of raising an error.
    bool hasValue() const { return leaf && leaf->isUsable() && !leaf->isMasked(); }
};

// Fills r from arguments laid out as port, device, object, one value per declared parameter and,
// if analogIndex is set and the object is analog, an optional element index. For an object with
// two parameters the names are arguments 0 to 2, the parameter values 3 and 4, and the index 5. An
// empty kinds list accepts an object of any type.
void readObjectArguments(sclTask& task, sclArgumentList& arguments, objectReading& r, std::initializer_list<valueKind> kinds,
                         bool analogIndex)
{
    g2device& device = deviceNamed(task, textOf(arguments, 0), arguments.starts[0], textOf(arguments, 1), arguments.starts[1]);
    r.object = &objectNamed(task, device, textOf(arguments, 2), arguments.starts[2]);
    r.definition = r.object->definition;
    size_t next = 3;
    for (const gparameterDeclaration* d = firstDeclared(*r.definition); d; d = d->nextDeclaration()) {
        // A missing parameter has no position of its own, so the error goes to the end of the last
        // argument given.
        if (next >= arguments.values.size())
            sclTask::raiseAt(arguments.ends.back(), sclError::tooFewParameters);
        gtypedValue typed;
        // A nonzero result is the script error itself and is raised at the value that did not
        // convert. The converted value, not the program's own, goes into the table that findLeaf
        // searches with.
        if (int32_t error = convertParameterValue(*d, arguments.values[next], typed))
            sclTask::raiseAt(arguments.starts[next], error);
        r.values.setValue(typed);
        ++next;
    }
    const bool analog = r.definition->valueType == valueKind::analog;
    // An element count of zero or less is taken as 1, so index can never become negative through
    // the default below.
    const size_t elements = static_cast<size_t>(r.definition->elements > 0 ? r.definition->elements : 1);
    // Without an index argument the last element is read: 4 declared elements give index 3, a
    // single one gives 0.
    r.index = static_cast<int32_t>(elements) - 1;
    if (analogIndex && analog && next < arguments.values.size()) {
        uint32_t index = 0;
        if (!arguments.values[next].getPositive(index))
            sclTask::raiseAt(arguments.starts[next], sclError::positiveIntegerExpected);
        // The largest index allowed equals the element count. With 4 elements, 4 passes and
        // becomes 3 below, while 5 is refused.
        if (index > elements)
            sclTask::raiseAt(arguments.starts[next], sclError::illegalValue);
        r.index = static_cast<int32_t>(index) - 1;
        ++next;
    }
    // Whatever is still unread is surplus, including an index given for an object that is not
    // analog or to a function that takes none. The error marks the end of the last argument that
    // was accepted.
    if (next < arguments.values.size())
        sclTask::raiseAt(arguments.ends[next - 1], sclError::tooManyParameters);
    // The type is tested after the arguments were counted and converted, so a wrong parameter is
    // reported before a wrong object type.
    bool fits = kinds.size() == 0;
    for (valueKind k : kinds)
        fits = fits || k == r.definition->valueType;
    if (!fits)
        sclTask::raiseAt(arguments.starts[2], sclError::deviceDriverObjectIsWrongType);
    // Null is a normal outcome here: the parameter values are valid but no instance exists for
    // them. The functions must test leaf before using it.
    r.leaf = r.object->findLeaf(r.values);
}

// Scans the analog values once and keeps the position of the best one. The comparisons passed in
// are strict, so the earliest of several equal values wins.
template <class better>
double extremePosition(const objectReading& r, better isBetter)
{
    if (!r.hasValue())
        return 0;
    const garray<double>& v = r.leaf->analogValues;
    int32_t held = 0;
    for (int32_t i = 1; i < v.count; ++i)
        if (isBetter(v[i], v[held]))
            held = i;
    return held;
}

// A driver parameter's current value; the declared kind's default when it has none of its kind.
const gtypedValue& driverParameter(sclTask& task, sclArgumentList& arguments, valueKind& kind)
{
    // The name is checked against the driver's declarations and the value then taken from the
    // device's own table. A device without a driver has no declarations, so every parameter name
    // is unknown there.
    g2device& device = deviceNamed(task, textOf(arguments, 0), arguments.starts[0], textOf(arguments, 1), arguments.starts[1]);
    const gstr name = textOf(arguments, 2);
    const gparameterDeclaration* d = device.driver ? device.driver->parameters.findElement(name) : nullptr;
    if (!d)
        sclTask::raiseAt(arguments.starts[2], sclError::unknownDeviceDriverParameter);
    kind = d->type;
    const gtypedValue* value = device.parameters.findValue(name);
    // A stored value of another kind than declared is passed over, so the caller can pick the
    // field to read by kind alone. The result is a reference, either into the device's table or to
    // the default for that kind.
    return value && value->kind == d->type ? *value : defaultTypedValue(d->type);
}

const gtypedValue& triggerParameter(sclTask& task, sclArgumentList& arguments)
{
    // The lookup goes through the task, so the answer depends on which message started it. A null
    // result, whatever its cause, becomes a script error at the name.
    const gtypedValue* value = task.findTriggerParameterValue(textOf(arguments, 0));
    if (!value)
        sclTask::raiseAt(arguments.starts[0], sclError::unknownTriggerObjectParameter);
    return *value;
}

// The object and the parameter values of a statement; every parameter when all is set (a ','
// must then follow the last one), else as many as are given.
struct objectStatement {
    // Set by readObjectParameters before it returns; an unknown object raises an error instead of
    // leaving this null.
    g2deviceDataObject* object = nullptr;
    const char* objectStart = nullptr;
    g2driverParameterValueHashtable values;
    // The keyword that followed the last argument read. A comma means more arguments are to come;
    // otherwise it is what the statement's end is judged by.
    sclKeyword* end = nullptr;
};

// Parses port, device, object and parameter values straight from the program text, unlike
// readObjectArguments, which is handed finished values. With all set, the caller goes on to read
// the value that follows the last comma.
void readObjectParameters(sclTask& task, objectStatement& s, bool all)
{
    sclNameArgument port = readNameArgument(task, place::beforeMore);
    sclNameArgument device = readNameArgument(task, place::beforeMore);
    g2device& d = deviceNamed(task, port.text, port.start, device.text, device.start);
    sclNameArgument name = readNameArgument(task, all ? place::beforeMore : place::either);
    s.object = &objectNamed(task, d, name.text, name.start);
    s.objectStart = name.start;
    s.end = name.end;
    for (const gparameterDeclaration* p = firstDeclared(*s.object->definition); p; p = p->nextDeclaration()) {
        // No comma means the program gave no further parameter. With two declared parameters and
        // one given, a mask statement goes on with a table holding one value, while a set
        // statement raises an error.
        if (s.end != &sclTokens().comma) {
            if (!all)
                return;
            task.raise(sclError::tooFewArguments);
        }
        sclValueArgument given =
            readValueArgument(task, sclValue::stringKind | sclValue::numberKind | sclValue::booleanKind, place::either);
        gtypedValue typed;
        if (int32_t error = convertParameterValue(*p, given.value, typed))
            sclTask::raiseAt(given.start, error);
        s.values.setValue(typed);
        s.end = given.end;
    }
    // This settles what may follow once every declared parameter has been read: a set statement
    // still needs its value, and a mask statement has no room for another argument.
    const bool comma = s.end == &sclTokens().comma;
    if (all && !comma)
        task.raise(sclError::tooFewArguments);
    if (!all && comma)
        task.raise(sclError::tooManyArguments);
}

int32_t maskObject(sclTask& task, int32_t mask)
{
    objectStatement s;
    readObjectParameters(task, s, false);
    // The request is built only after all arguments have parsed, so a script error leaves nothing
    // queued. A false result ends the program through the stopped state.
    if (!task.queueAndWait(new grequestDataObjectMask(*s.object, s.values, mask)))
        return sclTask::stopped;
    return s.end->isStatementEnd();
}

// The forms differ in how many elements they write and whether marks come along. Only single is
// open to objects that are not analog.
enum class valueForm { single, singleWithMark, arrays, arraysWithMarks };

int32_t setObjectValue(sclTask& task, valueForm form)
{
    objectStatement s;
    readObjectParameters(task, s, true);
    const g2serialObject& definition = *s.object->definition;
    // Tested before the value arguments are read, so a wrong object is reported at its name and
    // not as a fault in the values.
    if (form != valueForm::single && definition.valueType != valueKind::analog)
        sclTask::raiseAt(s.objectStart, sclError::deviceDriverObjectIsWrongType);
    const size_t elements = static_cast<size_t>(definition.elements > 0 ? definition.elements : 1);
    grequest* request = nullptr;
    sclKeyword* end = nullptr;
    if (form == valueForm::arrays || form == valueForm::arraysWithMarks) {
        const bool marked = form == valueForm::arraysWithMarks;
        // Both arrays are read with the object's element count, so values and marks line up by
        // position. The place differs because a marks array must follow in the marked form and
        // nothing may follow in the plain one.
        sclArrayArgument values = readArrayArgument(task, elements, marked ? place::beforeMore : place::last);
        // The plain array form sends these zeros, so each element's mark is 0 there.
        std::vector<int8_t> marks(elements, 0);
        end = values.end;
        if (marked) {
            sclArrayArgument signs = readArrayArgument(task, elements, place::last);
            for (size_t i = 0; i < elements; ++i)
                marks[i] = markOfNumber(signs.elements[i]);
            end = signs.end;
        }
        request = new grequestDataObjectValues(*s.object, s.values, values.elements, marks);
    } else {
        auto* one = new grequestDataObjectValue(*s.object, s.values);
        // Reading the arguments below can raise a script error. The owner frees the half-filled
        // request then, and one serves only as a typed view of the same object for setting its
        // fields.
        std::unique_ptr<grequest> owned(one);
        switch (definition.valueType) {
        case valueKind::bistate: {
            sclValueArgument a = readValueArgument(task, sclValue::booleanKind, place::last);
            one->integer = a.value.truth ? 1 : 0;
            end = a.end;
            break;
        }
        case valueKind::digital: {
            sclValueArgument a =
                readValueArgument(task, sclValue::stringKind | sclValue::numberKind | sclValue::booleanKind, place::last);
            // A string is looked up among the value names of the definition and must match one. A
            // number or boolean goes through getUnsigned, and a failure either way is reported as
            // an illegal value.
            if (a.value.kindOf() == sclValue::stringKind) {
                if (!definition.findValueByName(a.value.text, one->integer))
                    sclTask::raiseAt(a.start, sclError::illegalValue);
            } else if (!a.value.getUnsigned(one->integer)) {
                sclTask::raiseAt(a.start, sclError::illegalValue);
            }
            end = a.end;
            break;
        }
        // The index is optional and comes first, so the first number's role is known only once it
        // is clear what follows it.
        case valueKind::analog: {
            const bool marked = form == valueForm::singleWithMark;
            sclValueArgument first = readValueArgument(task, sclValue::numberKind, marked ? place::beforeMore : place::either);
            sclValueArgument value = first;
            if (marked) {
                sclValueArgument second = readValueArgument(task, sclValue::numberKind, place::either);
                // With a mark, a comma after the second number shows that an index was given. For
                // 2, 7.5, 1 the index argument is 2, the value 7.5 and the mark 1; for 7.5, 1 the
                // value is 7.5 and the mark 1.
                if (followedByComma(second)) {
                    one->index = elementIndexArgument(first, elements);
                    value = second;
                    sclValueArgument mark = readValueArgument(task, sclValue::numberKind, place::last);
                    one->mark = markOfNumber(mark.value.number);
                    end = mark.end;
                } else {
                    one->mark = markOfNumber(second.value.number);
                    end = second.end;
                }
            } else {
                // Without a mark one comma decides: 2, 7.5 sets element 2 to 7.5, while 7.5 alone
                // leaves the request's index as it was constructed.
                if (followedByComma(first)) {
                    one->index = elementIndexArgument(first, elements);
                    value = readValueArgument(task, sclValue::numberKind, place::last);
                }
                end = value.end;
            }
            one->real = value.value.number;
            break;
        }
        case valueKind::string: {
            sclNameArgument text = readNameArgument(task, place::last);
            one->text = std::move(text.text);
            end = text.end;
            break;
        }
        default: sclTask::raiseAt(s.objectStart, sclError::deviceDriverObjectIsWrongType);
        }
        // Ownership ends only here, when nothing more can fail to parse, and queueAndWait receives
        // the raw pointer as it does for the array forms.
        request = owned.release();
    }
    if (!task.queueAndWait(request))
        return sclTask::stopped;
    return end->isStatementEnd();
}

} // namespace

void functionDriverObjectError(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    objectReading r;
    readObjectArguments(task, arguments, r, {}, false);
    // An instance that was never made counts as an error. Masking plays no part in this answer, so
    // hasValue is not used.
    result.setBoolean(!r.leaf || r.leaf->state->hasFlag(g2serialObjectSourceData::noValue) ? 1 : 0);
}

void functionDriverObjectMasked(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    objectReading r;
    readObjectArguments(task, arguments, r, {}, false);
    // Both a mask set on the instance and the automatic mask flag count. Without an instance the
    // answer is false.
    result.setBoolean(r.leaf && (r.leaf->isMasked() || r.leaf->state->hasFlag(g2serialObjectSourceData::autoMask)) ? 1 : 0);
}

void functionDriverObjectSwitch(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    objectReading r;
    readObjectArguments(task, arguments, r, {valueKind::bistate}, false);
    result.setBoolean(r.hasValue() && r.leaf->isOn() ? 1 : 0);
}

void functionDriverObjectValue(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    objectReading r;
    readObjectArguments(task, arguments, r, {valueKind::digital, valueKind::analog}, true);
    double value = 0;
    if (r.hasValue()) {
        if (r.definition->valueType == valueKind::digital)
            value = r.leaf->digital;
        else if (r.index < r.leaf->analogValues.count)
            value = r.leaf->analogValues[r.index];
    }
    result.setNumber(value);
}

void functionDriverObjectText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    objectReading r;
    readObjectArguments(task, arguments, r, {valueKind::digital, valueKind::string}, false);
    gstr text;
    // A digital value is given as its name from the definition, a string value as it stands.
    if (r.hasValue())
        text = r.definition->valueType == valueKind::digital ? r.definition->valueName(r.leaf->digital) : r.leaf->getString();
    // The text is still null when there was no value, and the program must get an empty string
    // instead.
    if (text.isNull())
        text = gstr("");
    result.adoptString(text);
}

void functionDriverObjectMark(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    objectReading r;
    readObjectArguments(task, arguments, r, {valueKind::analog}, true);
    // Marks sit in an array of their own, so its own count is tested and not that of the values.
    result.setNumber(r.hasValue() && r.index < r.leaf->analogStates.count ? r.leaf->analogStates[r.index] : 0);
}

void functionDriverObjectHigh(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    objectReading r;
    readObjectArguments(task, arguments, r, {valueKind::analog}, false);
    result.setNumber(extremePosition(r, [](double a, double b) { return a > b; }));
}

void functionDriverObjectLow(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    objectReading r;
    readObjectArguments(task, arguments, r, {valueKind::analog}, false);
    result.setNumber(extremePosition(r, [](double a, double b) { return a < b; }));
}

void functionDriverParameter(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    valueKind kind = valueKind::none;
    const gtypedValue& value = driverParameter(task, arguments, kind);
    // The declared kind selects the field: digital values are held in integer, analog ones in
    // real. Other kinds have functions of their own.
    if (kind == valueKind::digital)
        result.setNumber(value.integer);
    else if (kind == valueKind::analog)
        result.setNumber(value.real);
    else
        sclTask::raiseAt(arguments.starts[2], sclError::deviceDriverParameterIsWrongType);
}

void functionDriverParameterText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    valueKind kind = valueKind::none;
    const gtypedValue& value = driverParameter(task, arguments, kind);
    // Only a string parameter is accepted. Unlike functionTriggerParameterText, this does not turn
    // a digital value into its name.
    if (kind != valueKind::string)
        sclTask::raiseAt(arguments.starts[2], sclError::deviceDriverParameterIsWrongType);
    result.setString(value.text.isNull() ? gstr("") : value.text);
}

void functionDriverParameterSwitch(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    valueKind kind = valueKind::none;
    const gtypedValue& value = driverParameter(task, arguments, kind);
    if (kind != valueKind::bistate)
        sclTask::raiseAt(arguments.starts[2], sclError::deviceDriverParameterIsWrongType);
    result.setBoolean(value.integer ? 1 : 0);
}

void functionTriggerParameter(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    const gtypedValue& value = triggerParameter(task, arguments);
    // The kind comes from the value itself, not from a declaration as with driver parameters.
    if (value.kind == valueKind::digital)
        result.setNumber(value.integer);
    else if (value.kind == valueKind::analog)
        result.setNumber(value.real);
    else
        sclTask::raiseAt(arguments.starts[0], sclError::triggerObjectParameterIsWrongType);
}

void functionTriggerParameterText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    const gtypedValue& value = triggerParameter(task, arguments);
    gstr text;
    if (value.kind == valueKind::digital) {
        // The value holds only the number, so the declaration is fetched by the same name to
        // translate it. If there is no declaration or no name for the number, the text stays null
        // and becomes empty below.
        if (const gparameterDeclaration* d = task.findTriggerParameter(textOf(arguments, 0)))
            text = d->getValueName(value.integer);
    } else if (value.kind == valueKind::string) {
        text = value.text;
    } else {
        sclTask::raiseAt(arguments.starts[0], sclError::triggerObjectParameterIsWrongType);
    }
    result.setString(text.isNull() ? gstr("") : text);
}

void functionTriggerParameterSwitch(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    const gtypedValue& value = triggerParameter(task, arguments);
    // Bistate values are held in integer, and any nonzero one counts as true.
    if (value.kind != valueKind::bistate)
        sclTask::raiseAt(arguments.starts[0], sclError::triggerObjectParameterIsWrongType);
    result.setBoolean(value.integer ? 1 : 0);
}

int32_t statementMaskDriverObject(sclTask& task) { return maskObject(task, 1); }
int32_t statementUnmaskDriverObject(sclTask& task) { return maskObject(task, 0); }
int32_t statementSetDriverObjectValue(sclTask& task) { return setObjectValue(task, valueForm::single); }
int32_t statementSetDriverObjectValueMark(sclTask& task) { return setObjectValue(task, valueForm::singleWithMark); }
int32_t statementSetDriverObjectValues(sclTask& task) { return setObjectValue(task, valueForm::arrays); }
int32_t statementSetDriverObjectValuesMarks(sclTask& task) { return setObjectValue(task, valueForm::arraysWithMarks); }
