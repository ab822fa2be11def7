/*
 * Runs an assignment that begins with a variable's name, stores its value and keeps the statement
 * in compiled form for later runs. The target is read first, then the right side; the value is
 * stored through setValue, and only after that is the statement offered for keeping, so one that
 * failed leaves no form. Setters that take an sclValue accept only the variable's own kind and
 * answer 0 otherwise. Text variables also report their new cost after a change, which the memory
 * account is charged with.
 */
#include "script/sclVariable.h"

#include "platform/charclass.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

sclVariable::~sclVariable()
{
    if (account)
        account->charge(-held);
}

// Moves the whole held amount from the old account to the new one, so that it is never counted in
// both. Null detaches the variable, and later destruction then charges nothing.
void sclVariable::chargeTo(sclMemoryAccount* to)
{
    if (account)
        account->charge(-held);
    account = to;
    if (account)
        account->charge(held);
}

int32_t sclVariable::execute(sclTask& task, int32_t state)
{
    sclRunState& run = sclRunStateOf(task, interpreterKey());
    (void)state;
    // Reading the target moves tokenStart, so the statement's own start, under which its form is
    // kept, is saved first.
    const char* statement = run.tokenStart;
    sclVariableReference target;
    sclKeyword* token = parseReference(task, target, false);
    if (token != &sclTokens().equal)
        token->generateReferenceTermError(task, true, false);
    // The place of the equal sign is saved because reading the value moves tokenStart; a type
    // mismatch is reported there.
    const char* assignment = run.tokenStart;
    const char* valueStart = run.readPosition;
    sclValue value;
    sclKeyword* end = task.readExpression(value);
    int32_t next = end->isStatementEnd();
    if (next == 0)
        end->generateExpressionTermError(task);
    if (!setValue(target.indices, value))
        sclTask::raiseAt(assignment, sclError::typeMismatch);
    rememberAssignment(task, statement, valueStart, end, next);
    return next;
}

// Each early return leaves the statement without a compiled form, so it is read from its text
// again next time; none of them is an error.
void sclVariable::rememberAssignment(sclTask& task, const char* statement, const char* valueStart, sclKeyword* end, int32_t next)
{
    sclRunState& run = sclRunStateOf(task, interpreterKey());
    sclTokenMemo::entry* e = task.offerStatementForm(statement, interpreterKey());
    if (!e)
        return;
    const int32_t type = getType();
    if (type != sclValue::numberKind && type != sclValue::booleanKind)
        return;
    // The right side must have a compiled form of the variable's own sort: a truth value for a
    // truth variable, a number for a numeric one.
    const sclCompiledExpression* form = task.expressionFormAt(valueStart, end, type == sclValue::booleanKind, interpreterKey());
    if (!form)
        return;
    // The task now stands behind the token that ended the statement, so tokenStart and
    // readPosition record where a run of the form has to leave it.
    sclStatementForm kept{sclStatementForm::kind_t::assignment, this, form, run.tokenStart, run.readPosition, next, nullptr};
    if (const int32_t dimensions = isArray()) {
        // An element: its subscripts follow "[" one after the other, each read as a whole
        // expression and kept in compiled form at its place when it has one.
        if (dimensions > sclCompiledExpression::maximumSubscripts)
            return;
        const sclTokenMemo::entry* name = run.tokenMemo.find(statement);
        const sclTokenMemo::entry* bracket = name ? run.tokenMemo.find(name->next) : nullptr;
        if (!bracket || bracket->plain != &sclTokens().openBracket)
            return;
        const char* at = bracket->next;
        for (int32_t i = 0; i < dimensions; ++i) {
            const sclTokenMemo::entry* known = run.tokenMemo.find(at);
            const sclCompiledExpression* subscript = known ? known->form : nullptr;
            // One subscript without a numeric form rules out the whole statement, since a form
            // with fewer subscripts than dimensions could not name the element.
            if (!subscript || subscript->truthValue)
                return;
            kept.subscripts.push_back(subscript);
            at = subscript->after;
        }
        kept.kind = sclStatementForm::kind_t::elementAssignment;
    }
    // The entry found at the top is still used here, so nothing in between may add a place to the
    // memo: growing moves the entries. Keeping a form does not.
    e->statement = run.tokenMemo.keep(kept);
}

// The reference of a variable without subscripts: the index list is emptied, and the token after
// the name is returned for the caller to judge.
sclKeyword* sclVariable::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    if (arrayWanted)
        task.raise(sclError::variableIsNotAnArray);
    reference.variable = this;
    reference.indices.clear();
    return task.parseKeyword(sclNameToken::unknown);
}

// A variable never ends a skip; it only marks that the statement has begun, for the tokens that
// follow.
sclBlockEnd sclVariable::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    (void)task;
    (void)skipKind;
    state = sclSkipState::insideStatement;
    return sclBlockEnd::none;
}

void sclVariable::generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted)
{
    (void)arrayWanted;
    task.raise(assignmentWanted ? sclError::assignmentOperatorExpected : sclError::syntaxError);
}

// Texts.

void sclStringVariable::getValueDirect(sclValue& out) { out.setString(value); }

void sclStringVariable::getValue(const std::vector<int32_t>& indices, sclValue& out)
{
    (void)indices;
    out.setString(value);
}

int sclStringVariable::setValue(const std::vector<int32_t>& indices, sclValue& in)
{
    (void)indices;
    if (in.kindOf() != sclValue::stringKind)
        return 0;
    in.getString(value);
    nowHolds(sclMemoryAccount::costOf(value));
    return 1;
}

int sclStringVariable::setValue(const sclValue& in)
{
    if (in.kindOf() != sclValue::stringKind)
        return 0;
    value = in.text;
    nowHolds(sclMemoryAccount::costOf(value));
    return 1;
}

// Moves the text out instead of copying it. The variable is left empty and its cost falls to 0.
int sclStringVariable::takeString(gstr& out)
{
    out = static_cast<gstr&&>(value);
    value.clear();
    nowHolds(0);
    return 1;
}

int sclStringVariable::getString(gstr& out) const
{
    out = value;
    return 1;
}

// The reverse of takeString: the caller's text is moved in and left empty.
int sclStringVariable::adoptString(gstr& text)
{
    value = static_cast<gstr&&>(text);
    text.clear();
    nowHolds(sclMemoryAccount::costOf(value));
    return 1;
}

// A null pointer stores the empty text, whatever the count.
int sclStringVariable::setString(const char* bytes, int32_t count)
{
    if (bytes)
        value.assign(bytes, count);
    else
        value.clear();
    nowHolds(sclMemoryAccount::costOf(value));
    return 1;
}

// Truth values.

void sclBooleanVariable::getValueDirect(sclValue& out) { out.setBoolean(value); }

void sclBooleanVariable::getValue(const std::vector<int32_t>& indices, sclValue& out)
{
    (void)indices;
    out.setBoolean(value);
}

int sclBooleanVariable::setValue(const std::vector<int32_t>& indices, sclValue& in)
{
    (void)indices;
    return setValue(in);
}

int sclBooleanVariable::setValue(const sclValue& in)
{
    if (in.kindOf() != sclValue::booleanKind)
        return 0;
    value = in.truth;
    return 1;
}

int sclBooleanVariable::getBoolean(int32_t& out) const
{
    out = value;
    return 1;
}

int sclBooleanVariable::setBoolean(int32_t v)
{
    value = v;
    return 1;
}

// Numbers.

void sclNumericalVariable::getValueDirect(sclValue& out) { out.setNumber(value); }

void sclNumericalVariable::getValue(const std::vector<int32_t>& indices, sclValue& out)
{
    (void)indices;
    out.setNumber(value);
}

int sclNumericalVariable::setValue(const std::vector<int32_t>& indices, sclValue& in)
{
    (void)indices;
    return setValue(in);
}

int sclNumericalVariable::setValue(const sclValue& in)
{
    if (in.kindOf() != sclValue::numberKind)
        return 0;
    value = in.number;
    return 1;
}

int sclNumericalVariable::getNumber(double& out) const
{
    out = value;
    return 1;
}

int sclNumericalVariable::setNumber(double v)
{
    value = v;
    return 1;
}

// The last character decides, and the answers equal the kind bits of sclValue: "A$" gives 1
// (text), "A%" gives 4 (truth value), and "A" or an empty name gives 2 (number).
int32_t sclNameKind(const char* name, int32_t length)
{
    if (length <= 0)
        return 2;
    char last = name[length - 1];
    return last == '$' ? 1 : last == '%' ? 4 : 2;
}

// Letter case is ignored, so "Count" matches "COUNT"; folding is done only where the bytes differ.
// Both names must have at least length characters, and differing lengths are for the caller to
// rule out.
bool sclNameTable::sameName(const char* a, const char* b, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (a[i] != b[i] && asciiToUpper(static_cast<unsigned char>(a[i])) != asciiToUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
