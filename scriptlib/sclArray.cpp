/*
 * Keeps an array's elements in one flat vector, the first subscript varying fastest, laid out by a
 * size and a lower bound per dimension. sclArray parses subscripts and computes places, while the
 * sclArrayOf template stores the elements. A reference creates or widens the storage first, so
 * that a following setValue() finds its element; a read of an array with storage only looks the
 * element up. Layout and storage must change together, since places are computed from sizes and
 * lowerBounds.
 */
#include "scriptlib/sclArray.h"

#include "base/gexception.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

// Starts with "[" as the current token and returns the token after "]". When creating, there is no
// dimension count to check against yet, so as many subscripts are taken as are written.
sclKeyword* sclArray::readIndices(sclTask& task, std::vector<int32_t>& indices, bool creating)
{
    sclTokenSet& tokens = sclTokens();
    const char* bracket = task.tokenStart;
    indices.clear();
    for (;;) {
        const char* start = task.readPosition;
        sclValue subscript;
        sclKeyword* token = task.parseKeyword(true)->parseExpression(task, subscript, 0);
        if (token->isStatementEnd())
            sclTask::raiseAt(bracket, sclError::unmatchedLeftBracket);
        if (token != &tokens.comma && token != &tokens.closeBracket)
            token->generateExpressionTermError(task);
        int32_t index = 0;
        if (!subscript.getInteger(index) || index > 536870911)
            sclTask::raiseAt(start, sclError::illegalArraySubscript);
        indices.push_back(index);
        if (creating) {
            if (token == &tokens.closeBracket)
                break;
            continue;
        }
        if (static_cast<int32_t>(indices.size()) == dimensionCount) {
            if (token != &tokens.closeBracket)
                task.raise(sclError::tooManyIndices);
            break;
        }
        if (token != &tokens.comma)
            task.raise(sclError::tooFewIndices);
    }
    if (creating) {
        // A first use of A[3, -2] gives two dimensions of size 1 with lower bounds 3 and -2, so
        // that element has place 0.
        dimensionCount = static_cast<int32_t>(indices.size());
        sizes.assign(indices.size(), 1);
        lowerBounds = indices;
        create(indices);
    }
    return task.parseKeyword(false);
}

int64_t sclArray::findElement(const std::vector<int32_t>& indices) const
{
    // Without the test for 0 dimensions the loop would be skipped and place 0 returned for an
    // array that has no elements.
    if (static_cast<int32_t>(indices.size()) < dimensionCount || dimensionCount == 0)
        return -1;
    int64_t place = 0;
    int64_t stride = 1;
    for (int32_t k = 0; k < dimensionCount; ++k) {
        int64_t offset = static_cast<int64_t>(indices[k]) - lowerBounds[k];
        if (offset < 0 || offset >= sizes[k])
            return -1;
        place += offset * stride;
        stride *= sizes[k];
    }
    return place;
}

// Takes the old place apart into subscripts, first dimension first, and puts them together again
// with the new strides. Growing 2 by 2 to 3 by 2 with lower bounds 0 moves place 3, element [1,
// 1], to 1 + 1 * 3 = 4.
int64_t sclArray::placeIn(int64_t oldPlace, const std::vector<int32_t>& oldSizes, const std::vector<int32_t>& oldLower,
                          const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLower)
{
    int64_t place = 0;
    int64_t stride = 1;
    for (size_t k = 0; k < oldSizes.size(); ++k) {
        int64_t index = oldPlace % oldSizes[k] + oldLower[k];
        oldPlace /= oldSizes[k];
        place += (index - newLower[k]) * stride;
        stride *= newSizes[k];
    }
    return place;
}

void sclArray::growToCover(sclTask& task, const std::vector<int32_t>& indices, const char* name)
{
    (void)task;
    std::vector<int32_t> newSizes = sizes;
    std::vector<int32_t> newLower = lowerBounds;
    uint64_t stride = static_cast<uint64_t>(elementSize());
    bool changed = false;
    for (int32_t k = 0; k < dimensionCount; ++k) {
        int64_t offset = static_cast<int64_t>(indices[k]) - lowerBounds[k];
        // With lower bound 1 and size 3, index 5 has offset 4 and gives size 5; index -1 has
        // offset -2 and gives size 5 with lower bound -1. An index inside keeps the size.
        int64_t size = offset >= sizes[k] ? offset + 1 : offset < 0 ? sizes[k] - offset : sizes[k];
        if (size != sizes[k]) {
            changed = true;
            if (offset < 0)
                newLower[k] = indices[k];
        }
        // The whole block stays within 4294967295 bytes.
        if (static_cast<uint64_t>(size) > 4294967295u / stride)
            sclTask::raiseAt(name, sclError::arrayTooLarge);
        stride *= static_cast<uint64_t>(size);
        // The cast loses nothing: stride starts at 4 or 8, so the check above passes no size
        // beyond 1073741823.
        newSizes[k] = static_cast<int32_t>(size);
    }
    if (changed) {
        // grow() still reads the old layout from the members, so they are replaced only
        // afterwards.
        grow(newSizes, newLower);
        sizes = newSizes;
        lowerBounds = newLower;
    }
}

sclKeyword* sclArray::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)signAllowed;
    const char* name = task.tokenStart;
    sclKeyword* token = task.parseKeyword(false);
    if (token == &sclTokens().openParenthesis)
        sclTask::raiseAt(name, sclError::identifierIsNotAFunction);
    if (token != &sclTokens().openBracket)
        task.raise(sclError::arraySubscriptExpected);
    std::vector<int32_t> indices;
    // Even a read creates the storage when there is none, because dimensionCount is then 0 and no
    // number of subscripts could match it.
    token = readIndices(task, indices, !hasStorage());
    getValue(indices, value);
    return token;
}

sclKeyword* sclArray::parseReference(sclTask& task, sclVariableReference& reference, bool wholeArray)
{
    const char* name = task.tokenStart;
    reference.variable = this;
    reference.indices.clear();
    if (wholeArray) {
        // This also refuses an array not yet used, whose dimensionCount is still 0.
        if (dimensionCount != 1)
            task.raise(sclError::arrayHasWrongNumberOfDimensions);
        return task.parseKeyword(false);
    }
    sclKeyword* token = task.parseKeyword(false);
    if (token != &sclTokens().openBracket)
        task.raise(sclError::arraySubscriptExpected);
    // Noted before readIndices(), which may create the storage; a fresh array already covers its
    // element and need not grow.
    bool creating = !hasStorage();
    token = readIndices(task, reference.indices, creating);
    if (!creating)
        growToCover(task, reference.indices, name);
    return token;
}

namespace {

const char* setValueFault(int32_t kind)
{
    return kind == 1   ? "element out of bounds in sclStringArray::setValue()"
           : kind == 4 ? "element out of bounds in sclBooleanArray::setValue()"
                       : "element out of bounds in sclNumericalArray::setValue()";
}

void load(sclValue& out, const gstr* element)
{
    if (element)
        out.setString(*element);
    else
        out.setString(gstr(""));
}
void load(sclValue& out, const double* element) { out.setNumber(element ? *element : 0); }
void load(sclValue& out, const int32_t* element) { out.setBoolean(element ? *element : 0); }

void store(gstr& element, const sclValue& in) { element = in.text; }
void store(double& element, const sclValue& in) { element = in.number; }
void store(int32_t& element, const sclValue& in) { element = in.truth; }

}

template <class elementType, int32_t kind>
void sclArrayOf<elementType, kind>::getValue(const std::vector<int32_t>& indices, sclValue& out)
{
    int64_t place = findElement(indices);
    load(out, place >= 0 ? &elements[static_cast<size_t>(place)] : nullptr);
}

template <class elementType, int32_t kind>
int sclArrayOf<elementType, kind>::setValue(const std::vector<int32_t>& indices, sclValue& in)
{
    if (in.kindOf() != kind)
        return 0;
    int64_t place = findElement(indices);
    // Storing does not widen the array; parseReference() has to have done that.
    if (place < 0)
        throw gtextException(setValueFault(kind));
    store(elements[static_cast<size_t>(place)], in);
    return 1;
}

template <class elementType, int32_t kind>
void sclArrayOf<elementType, kind>::create(const std::vector<int32_t>& indices)
{
    (void)indices;
    elements.assign(1, elementType{});
}

template <class elementType, int32_t kind>
void sclArrayOf<elementType, kind>::grow(const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLowerBounds)
{
    int64_t count = 1;
    for (int32_t s : newSizes)
        count *= s;
    // The new elements start value-initialized, and the old ones are then moved to where their
    // subscripts now lie.
    std::vector<elementType> grown(static_cast<size_t>(count));
    for (size_t i = 0; i < elements.size(); ++i)
        grown[static_cast<size_t>(placeIn(static_cast<int64_t>(i), sizes, lowerBounds, newSizes, newLowerBounds))] =
            std::move(elements[i]);
    elements = std::move(grown);
}

// The member bodies are defined here and not in the header, so the three kinds are instantiated
// here for other sources to link against.
template class sclArrayOf<gstr, 1>;
template class sclArrayOf<double, 2>;
template class sclArrayOf<int32_t, 4>;

sclVariable* makeScriptVariable(const gstr& name, bool array)
{
    switch (sclNameKind(name.data, name.length)) {
    // The cast gives both branches of the conditional one common type.
    case 1: return array ? static_cast<sclVariable*>(new sclStringArray(name)) : new sclStringVariable(name);
    case 4: return array ? static_cast<sclVariable*>(new sclBooleanArray(name)) : new sclBooleanVariable(name);
    default: return array ? static_cast<sclVariable*>(new sclNumericalArray(name)) : new sclNumericalVariable(name);
    }
}
