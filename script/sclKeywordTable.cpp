#include "script/sclKeywordTable.h"

#include <bit>
#include <cstring>

#include "base/gexception.h"
#include "script/sclError.h"
#include "script/sclHandlers.h"
#include "script/sclSource.h"

namespace {

template <class bindingType>
auto findBinding(const std::vector<bindingType>& bindings, const char* word) -> decltype(bindings[0].callback)
{
    for (const bindingType& b : bindings)
        if (std::strcmp(b.word, word) == 0)
            return b.callback;
    return nullptr;
}

sclKeyword* makeHandler(const sclKeywordSpec& spec, bool& bound)
{
    bound = true;
    const char* w = spec.word;
    switch (spec.kind) {
    case sclKeywordSpec::binaryOperator:
        if (std::strcmp(w, "OR") == 0)
            return new sclBinaryOperator(sclBinaryOperator::orOperator, 2);
        if (std::strcmp(w, "AND") == 0)
            return new sclBinaryOperator(sclBinaryOperator::andOperator, 3);
        return new sclBinaryOperator(sclBinaryOperator::xorOperator, 2);
    case sclKeywordSpec::prefixOperator: return new sclPrefixOperator(sclBinaryOperator::notOperator, 5);
    case sclKeywordSpec::pairKeyword:
        if (std::strcmp(w, "TO") == 0)
            return new sclPairKeyword(1, sclError::toWithoutFor);
        if (std::strcmp(w, "STEP") == 0)
            return new sclPairKeyword(2, sclError::stepWithoutFor);
        if (std::strcmp(w, "DO") == 0)
            return new sclPairKeyword(3, sclError::doWithoutWhile);
        return new sclPairKeyword(4, sclError::thenWithoutIf);
    case sclKeywordSpec::remark: return new sclRemark;
    case sclKeywordSpec::constant:
        if (std::strcmp(w, "TRUE%") == 0)
            return new sclBooleanConstant(1);
        if (std::strcmp(w, "FALSE%") == 0)
            return new sclBooleanConstant(0);
        if (std::strcmp(w, "PI") == 0)
            return new sclNumberConstant(std::bit_cast<double>(0x400921FB60000000ull)); // pi in single precision
        if (std::strcmp(w, "RET$") == 0)
            return new sclStringConstant("\r");
        if (std::strcmp(w, "TAB$") == 0)
            return new sclStringConstant("\t");
        return new sclStringConstant("\"");
    case sclKeywordSpec::statement:
    case sclKeywordSpec::flowStatement:
    case sclKeywordSpec::blockStatement: {
        sclStatementCallback callback = findBinding(sclStatementBindings(), w);
        bound = callback != nullptr;
        if (spec.kind == sclKeywordSpec::flowStatement)
            return new sclFlowControlCommand(w, callback, std::strcmp(w, "GOTO") == 0 ? 5 : 6);
        if (spec.kind == sclKeywordSpec::blockStatement)
            return new sclBlockCommand(w, callback, spec.blockKind, spec.misplacedError);
        return new sclCommand(w, callback, spec.category);
    }
    case sclKeywordSpec::function: {
        sclFunctionCallback callback = findBinding(sclFunctionBindings(), w);
        bound = callback != nullptr;
        return new sclFunction(spec, callback);
    }
    }
    throw gtextException("unknown handler kind in sclKeywordTable::sclKeywordTable()");
}

}

sclKeywordEntry::sclKeywordEntry(const sclKeywordSpec& spec, sclKeyword* handler)
    : gkeywordName(spec.word), spec(spec), handler(handler), bound(true)
{
}

sclKeywordEntry::~sclKeywordEntry() { delete handler; }

sclKeywordTable::sclKeywordTable() : sclNameTable(100)
{
    entries.reserve(sclKeywordCount);
    for (const sclKeywordSpec& spec : sclKeywordSpecs) {
        bool bound = true;
        auto* entry = new sclKeywordEntry(spec, makeHandler(spec, bound));
        entry->bound = bound;
        if (!enter(entry)) {
            delete entry;
            throw gtextException(std::string("keyword ") + spec.word + " entered twice in sclKeywordTable::sclKeywordTable()");
        }
        entries.push_back(entry);
        int32_t length = entry->word().length;
        lengthsByInitial[spec.word[0] & 0x1F] |= uint64_t(1) << (length < 63 ? length : 63);
    }
}

sclKeywordTable::~sclKeywordTable() { deleteAllEntries(); }

const sclKeywordTable& sclKeywordTable::instance()
{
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

sclKeyword* sclKeywordTable::findHandler(const char* name, int32_t length, uint32_t hash) const
{
    const sclKeywordEntry* e = findWith<sclKeywordEntry>(name, length, hash, wordOf);
    return e ? e->handler : nullptr;
}

std::vector<const char*> sclKeywordTable::unboundKeywords() const
{
    std::vector<const char*> words;
    for (const sclKeywordEntry* e : entries)
        if (!e->bound)
            words.push_back(e->spec.word);
    return words;
}
