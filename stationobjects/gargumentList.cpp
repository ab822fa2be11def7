/*
 * Keeps the named arguments of a program call together with the program they are meant for.
 * Arguments come from ARGUMENT attributes, addArgument or a byte stream, and each way refuses a
 * name already in the list, ignoring case. The program is linked by name and may still be
 * undefined at that point, which namesDefinedProgram tells apart.
 */
#include "stationobjects/gargumentList.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "platform/charclass.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"

int gargumentList::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwARGUMENT) {
        auto argument = std::make_unique<gargument>();
        const char* next = nullptr;
        if (argument->parse(value.c_str(), next) != 1)
            return setter::badValue;
        if (findArgument(argument->name))
            return setter::givenTwice;
        // The list holds plain pointers, so the unique_ptr gives up ownership only after the
        // append has succeeded.
        arguments.append(argument.get());
        argument.release();
        return setter::accepted;
    }
    if (token == kwPROGRAM) {
        if (program)
            return setter::givenTwice;
        gstr programName;
        if (!programName.interpret(value.c_str()) || programName.length == 0)
            return setter::badValue;
        linkProgram(programName);
        return setter::accepted;
    }
    return gparseObject::setAttribute(token, value);
}

// A local program table, when set, is used instead of the global one; there is no fallback from
// one to the other.
void gargumentList::linkProgram(const gstr& programName)
{
    if (localPrograms)
        program = localPrograms->crossReferenceElement(programName, undefinedReferenceCount);
    else
        program = programTable.crossReferenceElement(programName, undefinedReferenceCount);
}

int gargumentList::isComplete() { return program && gparseObject::isComplete(); }

// Opens the list as a block inside the parent, which is refused once a program is linked or when
// text follows the keyword.
int gargumentList::openAsChild(gparseObject& parent, const gstr& value)
{
    if (program)
        return setter::givenTwice;
    if (value.length != 0)
        return setter::badValue;
    parent.openChild = this;
    return setter::accepted;
}

bool gargumentList::namesDefinedProgram() const
{
    if (!program)
        return false;
    auto* definition = dynamic_cast<const gobject*>(program);
    // A program that is not a gobject has no defined mark and counts as defined.
    return !definition || definition->defined;
}

gargument* gargumentList::findArgument(const gstr& argumentName) const
{
    for (gargument* a : arguments)
        if (a->name.compareNoCase(argumentName) == 0)
            return a;
    return nullptr;
}

// Returns 0 and leaves the list alone when the name is taken, else 1.
int gargumentList::addArgument(const gstr& argumentName, const sclValue& value)
{
    if (findArgument(argumentName))
        return 0;
    auto argument = std::make_unique<gargument>();
    argument->name = argumentName;
    argument->value = value;
    arguments.append(argument.get());
    argument.release();
    return 1;
}

void gargumentList::writeTo(gbyteStream& stream) const
{
    // Each argument is preceded by the byte 1 and a 0 ends the list, so no count is written;
    // readFrom relies on this framing.
    for (const gargument* a : arguments) {
        stream.writeByte(1);
        a->writeTo(stream);
    }
    stream.writeByte(0);
}

void gargumentList::readFrom(gbyteStream& stream, int32_t limit)
{
    // A peer may send any number of arguments: names are checked against a hashed set, and the
    // list grows once, not once per argument.
    auto folded = [](const gstr& name) {
        // Folding to upper case lets the hashed set find names that differ only in case, as
        // findArgument does.
        std::string key(name.c_str(), static_cast<size_t>(name.length));
        for (char& c : key)
            c = static_cast<char>(asciiToUpper(static_cast<unsigned char>(c)));
        return key;
    };
    std::unordered_set<std::string> names;
    names.reserve(static_cast<size_t>(arguments.count));
    for (const gargument* a : arguments)
        names.insert(folded(a->name));
    std::vector<std::unique_ptr<gargument>> read;
    // What was read before a fault is kept, as when arguments were appended one by one.
    auto keepRead = [&] {
        int32_t first = arguments.count;
        // Grows behind the arguments already present, and each slot then takes ownership from its
        // unique_ptr.
        arguments.setSize(first + static_cast<int32_t>(read.size()));
        for (size_t i = 0; i < read.size(); ++i)
            arguments[first + static_cast<int32_t>(i)] = read[i].release();
    };
    try {
        while (stream.readByte() != 0) {
            // The limit counts arguments read by this call, not those already in the list. With
            // limit 2, two arguments and the closing 0 pass, while a third start byte throws
            // before its argument is read.
            if (static_cast<int64_t>(read.size()) >= limit)
                throw fsocketError::badData;
            auto argument = std::make_unique<gargument>();
            argument->readFrom(stream);
            // The set began with the existing names, so a clash with one of them is refused like a
            // repeat within the stream. The refused argument is freed, not kept.
            if (!names.insert(folded(argument->name)).second)
                throw fsocketError::badData;
            read.push_back(std::move(argument));
        }
    } catch (...) {
        keepRead();
        throw;
    }
    keepRead();
}
