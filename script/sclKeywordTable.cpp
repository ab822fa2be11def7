/*
 * Builds the keyword table and answers lookups in it. The constructor goes through
 * sclKeywordDescriptions, has makeHandler create the token object for each, and enters it under
 * its word in an entry that owns it. Statements and functions get their callbacks from the binding
 * lists by word. All users of instance() share one table and therefore the same handler objects.
 */
#include "script/sclKeywordTable.h"

#include <bit>
#include <cstring>

#include "base/gexception.h"
#include "script/sclError.h"
#include "script/sclHandlers.h"
#include "script/sclSource.h"

namespace {

// Serves both binding lists: the return type is the callback type of the list passed in. A null
// result means that the word has no row.
template <class bindingType>
auto findBinding(const std::vector<bindingType>& bindings, const char* word) -> decltype(bindings[0].callback)
{
    for (const bindingType& b : bindings)
        if (std::strcmp(b.word, word) == 0)
            return b.callback;
    return nullptr;
}

sclKeyword* makeHandler(const sclKeywordDescription& description, bool& bound)
{
    // Stays true for the kinds that need no callback; only statements and functions can turn it
    // false.
    bound = true;
    const char* w = description.word;
    switch (description.kind) {
    case sclKeywordDescription::binaryOperator:
        if (std::strcmp(w, "OR") == 0)
            return new sclBinaryOperator(sclBinaryOperator::orOperator, orPriority);
        if (std::strcmp(w, "AND") == 0)
            return new sclBinaryOperator(sclBinaryOperator::andOperator, andPriority);
        // The last word of a kind is not tested: any binary operator other than OR and AND becomes
        // XOR. The pair keywords end the same way with THEN and the constants with the quote
        // character, so a new word needs its own test above the fallback.
        return new sclBinaryOperator(sclBinaryOperator::xorOperator, orPriority);
    case sclKeywordDescription::prefixOperator: return new sclPrefixOperator(sclBinaryOperator::notOperator, notPriority);
    case sclKeywordDescription::pairKeyword:
        if (std::strcmp(w, "TO") == 0)
            return new sclPairKeyword(sclKeywordKind::toWord, sclError::toWithoutFor);
        if (std::strcmp(w, "STEP") == 0)
            return new sclPairKeyword(sclKeywordKind::stepWord, sclError::stepWithoutFor);
        if (std::strcmp(w, "DO") == 0)
            return new sclPairKeyword(sclKeywordKind::doWord, sclError::doWithoutWhile);
        return new sclPairKeyword(sclKeywordKind::thenWord, sclError::thenWithoutIf);
    case sclKeywordDescription::remark: return new sclRemark;
    case sclKeywordDescription::constant:
        if (std::strcmp(w, "TRUE%") == 0)
            return new sclBooleanConstant(1);
        if (std::strcmp(w, "FALSE%") == 0)
            return new sclBooleanConstant(0);
        // The low bits of the double are zero, which gives about 3.14159274 instead of 3.14159265;
        // scripts that print or compare PI see the rounded value.
        if (std::strcmp(w, "PI") == 0)
            return new sclNumberConstant(std::bit_cast<double>(0x400921FB60000000ull)); // pi in single precision
        if (std::strcmp(w, "RET$") == 0)
            return new sclStringConstant("\r");
        if (std::strcmp(w, "TAB$") == 0)
            return new sclStringConstant("\t");
        return new sclStringConstant("\"");
    case sclKeywordDescription::statement:
    case sclKeywordDescription::flowStatement:
    case sclKeywordDescription::blockStatement: {
        sclStatementCallback callback = findBinding(sclStatementBindings(), w);
        bound = callback != nullptr;
        // Flow and block handlers ignore description.category, because their constructors always
        // pass commonCategory; only a plain statement takes its category from the description.
        if (description.kind == sclKeywordDescription::flowStatement)
            return new sclFlowControlCommand(w, callback,
                                             std::strcmp(w, "GOTO") == 0 ? sclKeywordKind::gotoWord : sclKeywordKind::gosubWord);
        if (description.kind == sclKeywordDescription::blockStatement)
            return new sclBlockCommand(w, callback, description.blockKind, description.misplacedError);
        return new sclCommand(w, callback, description.category);
    }
    case sclKeywordDescription::function: {
        sclFunctionCallback callback = findBinding(sclFunctionBindings(), w);
        bound = callback != nullptr;
        // The handler keeps a reference to the description, and commands keep its word pointer, so
        // the descriptions must outlive the table.
        return new sclFunction(description, callback);
    }
    }
    throw gtextException("unknown handler kind in sclKeywordTable::sclKeywordTable()");
}

}

sclKeywordEntry::sclKeywordEntry(const sclKeywordDescription& description, sclKeyword* handler)
    : gkeywordName(description.word), description(description), handler(handler), bound(true)
{}

// Deleting an entry deletes its handler too, so a handler must belong to one entry only.
sclKeywordEntry::~sclKeywordEntry() { delete handler; }

sclKeywordTable::sclKeywordTable() : sclNameTable(100)
{
    entries.reserve(sclKeywordCount);
    for (const sclKeywordDescription& description : sclKeywordDescriptions) {
        bool bound = true;
        auto* entry = new sclKeywordEntry(description, makeHandler(description, bound));
        entry->bound = bound;
        // A refused entry is not in the table, so it is deleted here, together with its handler,
        // before the exception stops the construction.
        if (!enter(entry)) {
            delete entry;
            throw gtextException(std::string("keyword ") + description.word +
                                 " entered twice in sclKeywordTable::sclKeywordTable()");
        }
        entries.push_back(entry);
        int32_t length = entry->word().length;
        // Notes which word lengths occur for each initial. The low five bits of the letter choose
        // the slot, the same for upper and lower case, and the length chooses the bit: PRINT sets
        // bit 5 in slot 16, as P is 0x50. Lengths of 63 and more share bit 63. The one must be 64
        // bits wide, or shifts past 31 would be undefined.
        lengthsByInitial[description.word[0] & 0x1F] |= uint64_t(1) << (length < 63 ? length : 63);
    }
}

sclKeywordTable::~sclKeywordTable() { deleteAllEntries(); }

const sclKeywordTable& sclKeywordTable::instance()
{
    // Constructed on the first call, with other threads waiting until it is done; if the
    // constructor throws, the next call tries again.
    static const sclKeywordTable table;
    return table;
}

namespace {

const gstr& wordOf(const sclKeywordEntry* e) { return e->word(); }

}

const sclKeywordEntry* sclKeywordTable::findEntry(const char* name, int32_t length) const
{
    return findWith<sclKeywordEntry>(name, length, hashOf(name, length), wordOf);
}

// Takes the hash from the caller, which must be what hashOf gives for the same name and length, as
// findEntry computes it. Null means that the name is no keyword.
sclKeyword* sclKeywordTable::findHandler(const char* name, int32_t length, uint32_t hash) const
{
    const sclKeywordEntry* e = findWith<sclKeywordEntry>(name, length, hash, wordOf);
    return e ? e->handler : nullptr;
}

// Lists the words in the order of the descriptions; the pointers are the descriptions' own, not
// copies.
std::vector<const char*> sclKeywordTable::unboundKeywords() const
{
    std::vector<const char*> words;
    for (const sclKeywordEntry* e : entries)
        if (!e->bound)
            words.push_back(e->description.word);
    return words;
}
