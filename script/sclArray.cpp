/*
 * Keeps a script array's elements in one block and lets the array take its shape from the
 * subscripts used. The first use creates a single element and fixes the number of dimensions; a
 * later reference outside the covered range grows it, while a mere reading there yields a default
 * value. In each dimension the covered range (sizes, lowerBounds) lies within the block's range
 * (blockSizes, blockLowerBounds), so growth inside the block moves nothing. The base class reads
 * subscripts and plans layouts, and sclArrayOf holds the elements, rearranges them and reports
 * their memory. The elements must be moved before the bounds change, because the move reads the
 * old ones.
 */
#include "script/sclArray.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "base/gexception.h"
#include "platform/memory.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

sclKeyword* sclArray::readIndeces(std::vector<int32_t>& indices, sclTask& task)
{
    if (!hasStorage())
        throw gtextException("array not initialized in sclArray::readIndeces()");
    return readSubscripts(task, indices, false);
}

sclKeyword* sclArray::readIndecesAndCreate(std::vector<int32_t>& indices, sclTask& task)
{
    if (hasStorage())
        throw gtextException("array initialized in sclArray::readIndecesAndCreate()");
    return readSubscripts(task, indices, true);
}

// Reads the subscripts up to the closing bracket and answers the token after it. When creating, as
// many dimensions arise as subscripts are written: [3, 5] makes two dimensions of size 1 with the
// lower bounds 3 and 5. Otherwise their number must equal dimensionCount.
sclKeyword* sclArray::readSubscripts(sclTask& task, std::vector<int32_t>& indices, bool creating)
{
    sclTokenSet& tokens = sclTokens();
    // Kept now, while the current token is still the opening bracket: reading the subscripts moves
    // tokenStart, and an unmatched bracket is reported here.
    const char* bracket = sclRunStateOf(task, interpreterKey()).tokenStart;
    indices.clear();
    for (;;) {
        const char* start = sclRunStateOf(task, interpreterKey()).readPosition;
        sclValue subscript;
        sclKeyword* token = task.readExpression(subscript);
        if (token->isStatementEnd())
            sclTask::raiseAt(bracket, sclError::unmatchedLeftBracket);
        if (token != &tokens.comma && token != &tokens.closeBracket)
            token->generateExpressionTermError(task);
        // Negative subscripts are allowed. The upper bound is the same number as highestIndex,
        // which growToCover uses to limit spare room.
        int32_t index = 0;
        if (!subscript.getInteger(index) || index > 536870911)
            sclTask::raiseAt(start, sclError::illegalArraySubscript);
        indices.push_back(index);
        if (creating) {
            if (token == &tokens.closeBracket)
                break;
            continue;
        }
        // With two dimensions, a closing bracket after the first subscript means too few indices,
        // and a comma after the second too many.
        if (static_cast<int32_t>(indices.size()) == dimensionCount) {
            if (token != &tokens.closeBracket)
                task.raise(sclError::tooManyIndices);
            break;
        }
        if (token != &tokens.comma)
            task.raise(sclError::tooFewIndices);
    }
    // The storage comes first: when create throws, the dimensions and bounds have not been
    // touched. Covered range and block start out equal, one element each.
    if (creating) {
        create(indices);
        dimensionCount = static_cast<int32_t>(indices.size());
        sizes.assign(indices.size(), 1);
        lowerBounds = indices;
        blockSizes = sizes;
        blockLowerBounds = indices;
    }
    return task.parseKeyword(sclNameToken::unknown);
}

// Answers -1 for an array without dimensions or for too few indices, which the pointer form below
// could not notice.
int64_t sclArray::findElement(const std::vector<int32_t>& indices) const
{
    if (static_cast<int32_t>(indices.size()) < dimensionCount || dimensionCount == 0)
        return -1;
    return findElement(indices.data());
}

// The first dimension varies fastest. An index is tested against the covered range, but its place
// is counted in the block: in a block of 4 by 3 with lower bounds 0, the indices 2 and 1 give 2 +
// 1 * 4 = 6. The differences are taken in 64 bits, as two distant 32-bit indices could overflow.
int64_t sclArray::findElement(const int32_t* indices) const
{
    int64_t place = 0;
    int64_t stride = 1;
    for (int32_t k = 0; k < dimensionCount; ++k) {
        int64_t offset = static_cast<int64_t>(indices[k]) - lowerBounds[k];
        if (offset < 0 || offset >= sizes[k])
            return -1;
        place += (static_cast<int64_t>(indices[k]) - blockLowerBounds[k]) * stride;
        stride *= blockSizes[k];
    }
    return place;
}

// Needs a block with room for both the old and the new layout, and the members still describing
// the old one. New bounds must contain the covered range, since no row is tested against them.
void sclArray::moveWithinBlock(char* block, size_t elementBytes, const std::vector<int32_t>& newSizes,
                               const std::vector<int32_t>& newLowerBounds) const
{
    // The covered range, row by row along the first dimension: a row lies whole in either
    // layout, moved by one shift. Both layouts order the elements alike, so the rows that move
    // down, taken from the first, and those that move up, taken from the last, each land where
    // no row still to move lies.
    const int32_t n = dimensionCount;
    int64_t rows = 1;
    for (int32_t k = 1; k < n; ++k)
        rows *= sizes[k];
    const size_t rowBytes = static_cast<size_t>(sizes[0]) * elementBytes;
    // Splits the row number into the indices of dimensions 1 and up, the lowest varying fastest,
    // and adds up the row's first place in both layouts at once.
    auto placesOf = [&](int64_t row, int64_t& from, int64_t& to) {
        from = static_cast<int64_t>(lowerBounds[0]) - blockLowerBounds[0];
        to = static_cast<int64_t>(lowerBounds[0]) - newLowerBounds[0];
        int64_t fromStride = blockSizes[0], toStride = newSizes[0];
        for (int32_t k = 1; k < n; ++k) {
            const int64_t index = row % sizes[k] + lowerBounds[k];
            row /= sizes[k];
            from += (index - blockLowerBounds[k]) * fromStride;
            to += (index - newLowerBounds[k]) * toStride;
            fromStride *= blockSizes[k];
            toStride *= newSizes[k];
        }
    };
    auto move = [&](int64_t row, bool down) {
        int64_t from = 0, to = 0;
        placesOf(row, from, to);
        if (down ? to >= from : to <= from)
            return;
        char* source = block + static_cast<size_t>(from) * elementBytes;
        char* target = block + static_cast<size_t>(to) * elementBytes;
        // Source and target may overlap, hence memmove. A row of 3 elements going from place 5 to
        // 3 then fills 3 to 5, and only 6 and 7 are cleared.
        std::memmove(target, source, rowBytes);
        // What the row left and it does not cover now.
        if (down)
            std::memset(std::max(source, target + rowBytes), 0,
                        static_cast<size_t>(source + rowBytes - std::max(source, target + rowBytes)));
        else
            std::memset(source, 0, static_cast<size_t>(std::min(target, source + rowBytes) - source));
    };
    for (int64_t row = 0; row < rows; ++row)
        move(row, true);
    // When a 2 by 2 block becomes 4 by 4 with the same lower bounds, row 1 moves from place 2 to 4
    // and row 0 stays at 0.
    for (int64_t row = rows - 1; row >= 0; --row)
        move(row, false);
}

// False means that the indices do not suit the array or it has no storage. An element outside the
// covered range still answers true, with the place -1.
bool sclArray::placeOf(const int32_t* indices, int32_t count, int64_t& place) const
{
    if (count != dimensionCount || !hasStorage())
        return false;
    place = findElement(indices);
    return true;
}

// Answers false when the caller has to take the longer way through growToCover. All dimensions are
// tested before any is widened, so a false answer leaves the covered range as it was.
bool sclArray::placeToWrite(const int32_t* indices, int32_t count, int64_t& place)
{
    if (!placeOf(indices, count, place))
        return false;
    if (place >= 0)
        return true;
    // Outside the covered range: within the block, the range widens to the element (what
    // growToCover does without a new block); beyond, the block grows, which the reading does.
    for (int32_t k = 0; k < count; ++k) {
        const int64_t offset = static_cast<int64_t>(indices[k]) - blockLowerBounds[k];
        if (offset < 0 || offset >= blockSizes[k])
            return false;
    }
    // With 2 to 4 covered, index 6 makes the size 5, and index 0 makes the size 5 with lower bound
    // 0. The old last index is computed before either bound changes.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t last = lowerBounds[k] + sizes[k] - 1;
        if (indices[k] < lowerBounds[k]) {
            sizes[k] = last - indices[k] + 1;
            lowerBounds[k] = indices[k];
        } else if (indices[k] > last) {
            sizes[k] = indices[k] - lowerBounds[k] + 1;
        }
    }
    place = findElement(indices);
    return true;
}

// Turns a place of one layout back into indices and those into a place of another. With lower
// bounds 0, place 5 of a 4 by 3 block is index 1, 1, which in an 8 by 3 block is place 1 + 8 = 9.
// Answers -1 when the new layout does not contain it.
int64_t sclArray::placeIn(int64_t oldPlace, const std::vector<int32_t>& oldSizes, const std::vector<int32_t>& oldLower,
                          const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLower)
{
    int64_t place = 0;
    int64_t stride = 1;
    for (size_t k = 0; k < oldSizes.size(); ++k) {
        int64_t index = oldPlace % oldSizes[k] + oldLower[k];
        oldPlace /= oldSizes[k];
        int64_t offset = index - newLower[k];
        if (offset < 0 || offset >= newSizes[k])
            return -1;
        place += offset * stride;
        stride *= newSizes[k];
    }
    return place;
}

namespace {

constexpr uint64_t largestBlock = 4294967295u; // bytes
// Spare room is cut off at these indices, so that a block does not reach beyond them.
constexpr int64_t lowestIndex = INT32_MIN;
constexpr int64_t highestIndex = 536870911;

}

// Rearranges the elements first and takes over the block's bounds only after that succeeded,
// because grow still reads the old ones. A failed allocation answers false, and the caller may try
// a smaller layout.
bool sclArray::regrow(const std::vector<int64_t>& newSizes, const std::vector<int64_t>& newLower)
{
    // The sizes fit in 32 bits: within the byte limit, even 4-byte elements allow at most
    // 1073741823 of them.
    std::vector<int32_t> sizes32(newSizes.begin(), newSizes.end());
    std::vector<int32_t> lower32(newLower.begin(), newLower.end());
    try {
        grow(sizes32, lower32);
    } catch (const std::bad_alloc&) {
        return false;
    }
    blockSizes = std::move(sizes32);
    blockLowerBounds = std::move(lower32);
    return true;
}

// Widens the covered range to include the element, and replaces the block only when the wider
// range no longer fits in it. An error is raised at name before the covered range changes.
void sclArray::growToCover(const std::vector<int32_t>& indices, const char* name)
{
    if (findElement(indices) >= 0)
        return;
    const uint64_t elementSize = static_cast<uint64_t>(getElementSize());
    std::vector<int32_t> newSizes = sizes;
    std::vector<int32_t> newLower = lowerBounds;
    // Counts bytes, starting with one element. The limit is divided by it below, since multiplying
    // first could overflow.
    uint64_t stride = elementSize;
    bool inBlock = true;
    for (int32_t k = 0; k < dimensionCount; ++k) {
        int64_t offset = static_cast<int64_t>(indices[k]) - lowerBounds[k];
        // With 5 to 7 covered, index 9 has offset 4 and gives size 5; index 2 has offset -3 and
        // gives size 6 with the new lower bound 2.
        int64_t size = offset >= sizes[k] ? offset + 1 : offset < 0 ? sizes[k] - offset : sizes[k];
        if (offset < 0)
            newLower[k] = indices[k];
        // The covered range stays within 4294967295 bytes.
        if (static_cast<uint64_t>(size) > largestBlock / stride)
            sclTask::raiseAt(name, sclError::arrayTooLarge);
        stride *= static_cast<uint64_t>(size);
        newSizes[k] = static_cast<int32_t>(size);
        if (newLower[k] < blockLowerBounds[k] ||
            static_cast<int64_t>(newLower[k]) + size > static_cast<int64_t>(blockLowerBounds[k]) + blockSizes[k])
            inBlock = false;
    }
    if (!inBlock) {
        // A dimension that outgrows the block doubles its room at least, on the side it grew;
        // when that passes the limit or the machine's memory, the block is the covered range.
        std::vector<int64_t> roomySizes(newSizes.size()), roomyLower(newSizes.size());
        std::vector<int64_t> tightSizes(newSizes.begin(), newSizes.end()), tightLower(newLower.begin(), newLower.end());
        bool roomyFits = true;
        uint64_t bytes = elementSize;
        for (int32_t k = 0; k < dimensionCount; ++k) {
            int64_t blockFrom = blockLowerBounds[k], blockTo = blockFrom + blockSizes[k];
            int64_t from = std::min<int64_t>(newLower[k], blockFrom);
            int64_t to = std::max<int64_t>(static_cast<int64_t>(newLower[k]) + newSizes[k], blockTo);
            if (from < blockFrom || to > blockTo) {
                // A block of indices 0 to 3 that needs index 4 gets room for 8, so it ends at 7.
                // If it needs -1 instead, it starts at -4. One element extends a dimension on one
                // side only, so the other side stays in place.
                int64_t room = std::max(to - from, 2 * (blockTo - blockFrom));
                if (to > blockTo)
                    to = std::min(from + room, highestIndex + 1);
                else
                    from = std::max(to - room, lowestIndex);
            }
            roomySizes[k] = to - from;
            roomyLower[k] = from;
            if (static_cast<uint64_t>(to - from) > largestBlock / bytes)
                roomyFits = false;
            else
                bytes *= static_cast<uint64_t>(to - from);
        }
        // The task's account: a covered range that would pass its bound is not asked for. Near
        // the bound the spare room is halved until the block fits, so that the blocks still
        // grow geometrically in the room that is left.
        if (sclMemoryAccount* account = chargedTo()) {
            // Within the 4294967295-byte limit, the counts cannot overflow.
            auto overdraws = [&](const std::vector<int64_t>& layout) {
                int64_t count = 1;
                for (int64_t size : layout)
                    count *= size;
                // The present block is already charged, so only what growing costs beyond it is
                // asked for.
                return !account->makeRoomFor(growingCost(count) - blockCost());
            };
            // The smallest possible layout is tested first: if even that overdraws the account, no
            // spare room needs to be tried.
            if (overdraws(tightSizes))
                sclTask::raiseAt(name, sclError::outOfMemory);
            // Each round halves the spare places on both sides, for instance 3, 1, 0, so the loop
            // ends at the latest when the roomy layout equals the tight one. A halved layout may
            // leave out parts of the old block, but it still contains the whole covered range.
            while (roomyFits && roomySizes != tightSizes && overdraws(roomySizes)) {
                for (int32_t k = 0; k < dimensionCount; ++k) {
                    const int64_t below = (tightLower[k] - roomyLower[k]) / 2;
                    const int64_t above = (roomyLower[k] + roomySizes[k] - tightLower[k] - tightSizes[k]) / 2;
                    roomyLower[k] = tightLower[k] - below;
                    roomySizes[k] = tightSizes[k] + below + above;
                }
            }
        }
        // The tight layout is tried only when the roomy one is over the limit or could not be
        // allocated.
        if (!(roomyFits && regrow(roomySizes, roomyLower)) && !regrow(tightSizes, tightLower)) {
            // Within the limit but more than the machine gives: the program stops, the array
            // stays as it was.
            sclTask::raiseAt(name, sclError::arrayTooLarge);
        }
    }
    // Changed last, because moving the elements depends on the old covered range.
    sizes = std::move(newSizes);
    lowerBounds = std::move(newLower);
}

// Reading does not grow an existing array. Reading one without storage does create it, with a
// single element at these subscripts, and so fixes its number of dimensions.
sclKeyword* sclArray::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)signAllowed;
    const char* name = sclRunStateOf(task, interpreterKey()).tokenStart;
    sclKeyword* token = task.parseKeyword(sclNameToken::unknown);
    if (token == &sclTokens().openParenthesis)
        sclTask::raiseAt(name, sclError::identifierIsNotAFunction);
    if (token != &sclTokens().openBracket)
        task.raise(sclError::arraySubscriptExpected);
    std::vector<int32_t> indices;
    token = hasStorage() ? readIndeces(indices, task) : readIndecesAndCreate(indices, task);
    getValue(indices, value);
    return token;
}

// Prepares an element for writing: after this the reference's indices lie in the covered range, as
// setValue requires. A reference to the whole array leaves the indices empty and is accepted for
// one dimension only.
sclKeyword* sclArray::parseReference(sclTask& task, sclVariableReference& reference, bool wholeArray)
{
    const char* name = sclRunStateOf(task, interpreterKey()).tokenStart;
    reference.variable = this;
    reference.indices.clear();
    if (wholeArray) {
        if (dimensionCount != 1)
            task.raise(sclError::arrayHasWrongNumberOfDimensions);
        return task.parseKeyword(sclNameToken::unknown);
    }
    sclKeyword* token = task.parseKeyword(sclNameToken::unknown);
    if (token != &sclTokens().openBracket)
        task.raise(sclError::arraySubscriptExpected);
    // Creation makes exactly the element named, so there is nothing to grow.
    if (!hasStorage())
        return readIndecesAndCreate(reference.indices, task);
    token = readIndeces(reference.indices, task);
    growToCover(reference.indices, name);
    return token;
}

namespace {

const char* setValueFault(int32_t kind)
{
    return kind == sclValue::stringKind    ? "element out of bounds in sclStringArray::setValue()"
           : kind == sclValue::booleanKind ? "element out of bounds in sclBooleanArray::setValue()"
                                           : "element out of bounds in sclNumericalArray::setValue()";
}

// A null element stands for a place outside the covered range and reads as an empty text, 0 or
// false, depending on the array's kind.
void load(sclValue& out, const gstr* element)
{
    if (element)
        out.setString(*element);
    else
        out.setString(gstr(""));
}
void load(sclValue& out, const double* element) { out.setNumber(element ? *element : 0); }
void load(sclValue& out, const int32_t* element) { out.setBoolean(element ? *element : 0); }

// These read the field of their own kind without testing it; setValue has compared the kinds
// before.
void store(gstr& element, const sclValue& in) { element = in.text; }
void store(double& element, const sclValue& in) { element = in.number; }
void store(int32_t& element, const sclValue& in) { element = in.truth; }

// What an element holds beside its place in the block.
int64_t costOf(const gstr& element) { return sclMemoryAccount::costOf(element); }
// Numbers and booleans lie entirely in the block, so writing one does not change what the array
// holds.
int64_t costOf(double) { return 0; }
int64_t costOf(int32_t) { return 0; }

}

template <class elementType, int32_t kind>
void sclArrayOf<elementType, kind>::getValue(const std::vector<int32_t>& indices, sclValue& out)
{
    int64_t place = findElement(indices);
    load(out, place >= 0 ? &elements[static_cast<size_t>(place)] : nullptr);
}

// Answers 0 for a value of another kind and changes nothing. The element must already be covered,
// which parseReference or placeToWrite brings about; otherwise this throws.
template <class elementType, int32_t kind>
int sclArrayOf<elementType, kind>::setValue(const std::vector<int32_t>& indices, sclValue& in)
{
    if (in.kindOf() != kind)
        return 0;
    int64_t place = findElement(indices);
    if (place < 0)
        throw gtextException(setValueFault(kind));
    elementType& element = elements[static_cast<size_t>(place)];
    // Taken before the old content is overwritten, so the account moves by the difference: a text
    // costing 40 replaced by one costing 100 adds 60.
    const int64_t before = costOf(element);
    store(element, in);
    nowHolds(holds() + costOf(element) - before);
    return 1;
}

// Makes one default element. The subscripts are not needed here, since readSubscripts keeps them
// as the lower bounds.
template <class elementType, int32_t kind>
void sclArrayOf<elementType, kind>::create(const std::vector<int32_t>& indices)
{
    (void)indices;
    if constexpr (zeroed) {
        if (!elements.resize(1))
            throw std::bad_alloc();
    } else {
        elements.assign(1, elementType{});
    }
    nowHolds(blockCost());
}

// Rearranges the elements for the new layout, whose sizes multiply to the new block's element
// count. In either branch the allocation comes before the first move, so a bad_alloc leaves the
// elements as they were and regrow can report it.
template <class elementType, int32_t kind>
void sclArrayOf<elementType, kind>::grow(const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLowerBounds)
{
    int64_t count = 1;
    for (int32_t s : newSizes)
        count *= s;
    const int64_t before = blockCost();
    if constexpr (zeroed) {
        // The block is resized before the elements move up into it, after they moved down out
        // of what it gives back.
        const size_t held = elements.size();
        if (static_cast<size_t>(count) > held && !elements.resize(static_cast<size_t>(count)))
            throw std::bad_alloc();
        moveWithinBlock(reinterpret_cast<char*>(elements.data()), sizeof(elementType), newSizes, newLowerBounds);
        if (static_cast<size_t>(count) < held)
            elements.resize(static_cast<size_t>(count));
    } else {
        std::vector<elementType> grown(static_cast<size_t>(count));
        // Places of the old block outside the new one (when it shrinks to the covered range) were
        // never written.
        for (size_t i = 0; i < elements.size(); ++i) {
            // The block bounds are still the old ones here, so they tell which indices place i
            // stood for.
            int64_t place = placeIn(static_cast<int64_t>(i), blockSizes, blockLowerBounds, newSizes, newLowerBounds);
            if (place >= 0)
                grown[static_cast<size_t>(place)] = std::move(elements[i]);
        }
        elements = std::move(grown);
    }
    // Moving the elements does not change what they hold themselves, so only the block's cost is
    // exchanged.
    nowHolds(holds() - before + blockCost());
}

// A vector is charged by its capacity, which may exceed the number of elements in use.
template <class elementType, int32_t kind>
int64_t sclArrayOf<elementType, kind>::blockCost() const
{
    if constexpr (zeroed)
        return elements.cost();
    else
        return heapBlockCost(static_cast<int64_t>(elements.capacity() * sizeof(elementType)));
}

// The vector form has the old and the new block side by side until the elements are moved over, so
// both count.
template <class elementType, int32_t kind>
int64_t sclArrayOf<elementType, kind>::growingCost(int64_t count) const
{
    if constexpr (zeroed)
        return elements.resizingCost(static_cast<size_t>(count));
    else
        return blockCost() + heapBlockCost(count * static_cast<int64_t>(sizeof(elementType)));
}

// The member templates are defined in this source file, so the three kinds of array are
// instantiated here for use elsewhere.
template class sclArrayOf<gstr, 1>;
template class sclArrayOf<double, 2>;
template class sclArrayOf<int32_t, 4>;

// The name alone decides the kind: 1 makes a text, 4 a boolean and anything else a number, the
// same numbers as in the instantiations above. The caller receives a newly allocated object. The
// casts give both branches of each choice a common type.
sclVariable* makeScriptVariable(const gstr& name, bool array)
{
    switch (sclNameKind(name.data, name.length)) {
    case 1: return array ? static_cast<sclVariable*>(new sclStringArray(name)) : new sclStringVariable(name);
    case 4: return array ? static_cast<sclVariable*>(new sclBooleanArray(name)) : new sclBooleanVariable(name);
    default: return array ? static_cast<sclVariable*>(new sclNumericalArray(name)) : new sclNumericalVariable(name);
    }
}
