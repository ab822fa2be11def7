#pragma once
// The keyword table: the reserved words of the script language (operators, statements,
// built-in functions, constants), found without regard to letter case, each with its handler
// object. The words are data (sclKeywordList.cpp); a statement or a function gets its callback
// from the binding lists of the code that builds it. A keyword without one fails, when a
// program uses it, with an internal error that names it.
//
// The table is built on first use (thread-safely) and is read-only afterwards: every task on
// every thread shares it without locks.
#include <cstdint>
#include <span>
#include <vector>

#include "base/gobject.h"
#include "script/sclCategory.h"
#include "script/sclKeyword.h"
#include "definition/sclValue.h"
#include "script/sclVariable.h"

class sclArgumentList;
class sclKeyword;
class sclTask;
class sclValue;

// The families that the keyword list groups its rows in, named after their texts in
// sclKeywordFamilies and in the same order.
enum sclKeywordFamily : int32_t {
    operatorFamily,
    flowControlFamily,
    textFamily,
    conversionFamily,
    formattingFamily,
    mathematicsFamily,
    dateTimeFamily,
    fileFamily,
    filePositionFamily,
    userDialogueFamily,
    dialogStatementFamily,
    dialogItemFamily,
    registerFunctionFamily,
    registerStatementFamily,
    driverStatusFamily,
    driverStatementFamily,
    driverObjectFamily,
    driverObjectStatementFamily,
    programFamily,
    taskContextFamily,
};

// The argument type words of a function's row: the sclValue kind or range bits that an argument
// must have, any value, or a variable of a kind, passed by reference.
namespace sclArgumentType {
inline constexpr int32_t text = sclValue::stringKind;
inline constexpr int32_t number = sclValue::numberKind;
inline constexpr int32_t int32 = sclValue::integerRange;
inline constexpr int32_t uint32 = sclValue::unsignedRange;
inline constexpr int32_t positive = sclValue::positiveRange;
inline constexpr int32_t byte = sclValue::byteRange;
inline constexpr int32_t anyType = 255;
constexpr int32_t byRef(int32_t kind) { return 256 + kind; }
constexpr bool isByRef(int32_t type) { return (type & 256) != 0; }
// The variable kind that a by-reference type word names.
constexpr int32_t referenceKind(int32_t type) { return type & 0xFF; }
}

struct sclKeywordDescription {
    enum kind_t : int32_t {
        binaryOperator,
        prefixOperator,
        pairKeyword,
        remark,
        constant,
        statement,
        flowStatement,
        blockStatement,
        function,
    };
    const char* word;
    sclKeywordFamily family;
    kind_t kind;
    sclCategory category;
    int32_t argumentCount;
    int32_t acceptsMore;   // further arguments of any type
    int32_t types[6];      // argument type words (sclArgumentType)
    sclBlockEnd blockKind; // block statements: the block end each one is
    int32_t misplacedError;
};

inline constexpr int32_t sclKeywordFamilyCount = taskContextFamily + 1;
// The list of sclKeywordList.cpp and its length, which the list gives: a new word edits that
// file alone, not this header that the interpreter's files include.
extern const std::span<const sclKeywordDescription> sclKeywordDescriptions;
extern const int32_t sclKeywordCount;
extern const char* const sclKeywordFamilies[sclKeywordFamilyCount];

// The built-ins are plain functions of the script library (scriptlib/), which work on the task
// through its public operations: a new keyword leaves the task's class as it is.
// Statements read their own arguments and answer the next interpreter state.
using sclStatementCallback = int32_t (*)(sclTask& task);
// Functions set the result from their arguments; position is the function's name.
using sclFunctionCallback = void (*)(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);

struct sclStatementBinding {
    const char* word;
    sclStatementCallback callback;
};
struct sclFunctionBinding {
    const char* word;
    sclFunctionCallback callback;
};

// The bindings that the built statements and functions give (scriptlib/sclKeywordBindings.cpp).
extern const std::vector<sclStatementBinding>& sclStatementBindings();
extern const std::vector<sclFunctionBinding>& sclFunctionBindings();

class sclKeywordEntry : public gkeywordName {
public:
    sclKeywordEntry(const sclKeywordDescription& description, sclKeyword* handler);
    ~sclKeywordEntry() override;

    const sclKeywordDescription& description;
    sclKeyword* const handler; // owned
    bool bound;
};

class sclKeywordTable : public sclNameTable {
public:
    static const sclKeywordTable& instance();

    // The handler of the keyword, or null.
    sclKeyword* find(const char* name, int32_t length) const { return find(name, length, hashOf(name, length)); }
    sclKeyword* find(const char* name, int32_t length, uint32_t hash) const
    {
        // Most names that programs use are variables: turn them away without the chain.
        if (length <= 0 || !(lengthsByInitial[name[0] & 0x1F] & (uint64_t(1) << (length < 63 ? length : 63))))
            return nullptr;
        return findHandler(name, length, hash);
    }
    sclKeyword* find(const gstr& name) const { return find(name.data, name.length); }
    const sclKeywordEntry* findEntry(const char* name, int32_t length) const;

    // The statements and functions that no callback is bound to yet, in table order.
    std::vector<const char*> unboundKeywords() const;

    ~sclKeywordTable() override;

private:
    sclKeywordTable();
    sclKeyword* findHandler(const char* name, int32_t length, uint32_t hash) const;
    std::vector<sclKeywordEntry*> entries;
    // Per initial letter (either case), the lengths of the keywords that begin with it.
    uint64_t lengthsByInitial[32] = {};
};

// The names of the variables through which a processor program returns its results.
namespace sclResultNames {
inline constexpr const char* resultBoolean = "RESULT%";
inline constexpr const char* result = "RESULT";
inline constexpr const char* limitResult = "GLRESULT";
inline constexpr const char* resultString = "RESULT$";
inline constexpr const char* maskResult = "MASKRESULT%";
}
