#pragma once
// Script variables: tokens with a value of their own that also live, by name, in their task's
// table. A variable's kind is fixed when it is made: as a rule by the last character of its
// name ("$" text, "%" truth value, otherwise number). A plain variable runs the assignment
// statement when it starts a statement.
#include <cstdint>
#include <vector>

#include "base/gobject.h"
#include "base/gstr.h"
#include "base/jhash.h"
#include "script/sclKeyword.h"
#include "script/sclMemoryAccount.h"
#include "definition/sclValue.h"

class sclVariable;

// A variable, or one element of an array variable.
class sclVariableReference {
public:
    sclVariable* variable = nullptr;
    std::vector<int32_t> indices;
};

class sclVariable : public sclWord, public gnamedObject {
public:
    explicit sclVariable(const gstr& name) { this->name = name; }
    // Gives what it held back to its account.
    ~sclVariable() override;
    sclVariable(const sclVariable&) = delete;
    sclVariable& operator=(const sclVariable&) = delete;

    // From now on the bytes the variable holds are charged to the account (those it holds
    // already at once); none, nothing is counted. Its task's table sets it as it takes the
    // variable in.
    void chargeTo(sclMemoryAccount* to);

    // The assignment statement: the target, "=", an expression of the variable's kind.
    int32_t execute(sclTask& task, int32_t state) override;
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted) override;
    sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state) override;
    // 2 when an assignment is wanted, else 73.
    [[noreturn]] void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) override;

    // 1 text, 2 number, 4 truth value.
    virtual int32_t getType() const = 0;
    // The number of dimensions of an array; 0 for a plain variable.
    virtual int32_t isArray() const { return 0; }
    virtual void getValue(const std::vector<int32_t>& indices, sclValue& value) = 0;
    // Stores a value of the variable's own kind (a text is taken over); 0 for another kind.
    virtual int setValue(const std::vector<int32_t>& indices, sclValue& value) = 0;
    // Stores a copy of a value of the variable's own kind; 0 for another kind.
    virtual int setValue(const sclValue& value)
    {
        (void)value;
        return 0;
    }
    virtual int takeString(gstr& out)
    {
        (void)out;
        return 0;
    }
    virtual int getString(gstr& out) const
    {
        (void)out;
        return 0;
    }
    virtual int getNumber(double& out) const
    {
        (void)out;
        return 0;
    }
    virtual int getBoolean(int32_t& out) const
    {
        (void)out;
        return 0;
    }
    virtual int adoptString(gstr& text)
    {
        (void)text;
        return 0;
    }
    virtual int setString(const char* bytes, int32_t count)
    {
        (void)bytes;
        (void)count;
        return 0;
    }
    virtual int setNumber(double value)
    {
        (void)value;
        return 0;
    }
    virtual int setBoolean(int32_t value)
    {
        (void)value;
        return 0;
    }

protected:
    // The variable now holds that many bytes of texts and blocks: its account is charged the
    // difference.
    void nowHolds(int64_t bytes)
    {
        if (account)
            account->charge(bytes - held);
        held = bytes;
    }
    int64_t holds() const { return held; }
    sclMemoryAccount* chargedTo() const { return account; }

private:
    // Keeps the compiled form of an assignment that ran without error, when its target is a
    // plain number or truth variable, or an element of such an array whose subscripts have
    // compiled forms, and its value has a compiled form of that kind.
    void rememberAssignment(sclTask& task, const char* statement, const char* valueStart, sclKeyword* end, int32_t next);

    sclMemoryAccount* account = nullptr;
    int64_t held = 0;
};

class sclStringVariable : public sclVariable {
public:
    using sclVariable::sclVariable;
    gstr value;

    void getValueDirect(sclValue& out) override;
    int32_t getType() const override { return 1; }
    void getValue(const std::vector<int32_t>& indices, sclValue& out) override;
    int setValue(const std::vector<int32_t>& indices, sclValue& in) override;
    int setValue(const sclValue& in) override;
    int takeString(gstr& out) override;
    int getString(gstr& out) const override;
    int adoptString(gstr& text) override;
    int setString(const char* bytes, int32_t count) override;
};

class sclBooleanVariable : public sclVariable {
public:
    using sclVariable::sclVariable;
    int32_t value = 0;

    void getValueDirect(sclValue& out) override;
    int32_t getType() const override { return 4; }
    void getValue(const std::vector<int32_t>& indices, sclValue& out) override;
    int setValue(const std::vector<int32_t>& indices, sclValue& in) override;
    int setValue(const sclValue& in) override;
    int getBoolean(int32_t& out) const override;
    int setBoolean(int32_t v) override;
};

class sclNumericalVariable : public sclVariable {
public:
    using sclVariable::sclVariable;
    double value = 0;

    void getValueDirect(sclValue& out) override;
    int32_t getType() const override { return 2; }
    void getValue(const std::vector<int32_t>& indices, sclValue& out) override;
    int setValue(const std::vector<int32_t>& indices, sclValue& in) override;
    int setValue(const sclValue& in) override;
    int getNumber(double& out) const override;
    int setNumber(double v) override;
};

// The kind of a script name by its last character: 1 "$", 4 "%", otherwise 2.
int32_t sclNameKind(const char* name, int32_t length);

// Names hashed and compared without regard to letter case; a name in the program text is
// found without copying it. The tokenizer hashes a name once for both of its tables.
class sclNameTable : public jhashWordTable {
public:
    explicit sclNameTable(int32_t bucketCount) : jhashWordTable(bucketCount) {}
    static uint32_t hashOf(const char* name, int32_t length) { return jhashWordHash(name, length); }
    jhashKeyedObject* findName(const char* name, int32_t length) const
    {
        return findWith<gnamedObject>(name, length, hashOf(name, length),
                                      [](const gnamedObject* e) -> const gstr& { return e->name; });
    }

protected:
    // keyOf reads an element's name without the virtual key operation.
    template <class elementType, class keyFunction>
    elementType* findWith(const char* name, int32_t length, uint32_t hash, keyFunction keyOf) const
    {
        if (count <= 0)
            return nullptr;
        for (jhashKeyedObject* e = heads[hash % static_cast<uint32_t>(count)]; e; e = e->next) {
            auto* element = static_cast<elementType*>(e);
            const gstr& key = keyOf(element);
            if (key.length == length && sameName(key.data, name, length))
                return element;
        }
        return nullptr;
    }
    static bool sameName(const char* a, const char* b, int32_t length);
};

// A task's variables; it owns them, and charges what they hold to its account.
class sclVariableTable : public sclNameTable {
public:
    sclVariableTable() : sclNameTable(20) {}
    ~sclVariableTable() override { deleteAllEntries(); }
    // 1 when taken in (and charged to the account); 0 when a variable of that name is there.
    int enter(sclVariable* v)
    {
        if (!sclNameTable::enter(v))
            return 0;
        v->chargeTo(account);
        return 1;
    }
    sclMemoryAccount* account = nullptr;
    sclVariable* find(const char* name, int32_t length) const { return find(name, length, hashOf(name, length)); }
    sclVariable* find(const char* name, int32_t length, uint32_t hash) const
    {
        gnamedObject* e =
            findWith<gnamedObject>(name, length, hash, [](const gnamedObject* v) -> const gstr& { return v->name; });
        return static_cast<sclVariable*>(e);
    }
};
