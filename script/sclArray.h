#pragma once
// Array variables: NAME[i] or NAME[i, j, ...]. An array is never declared: the tokenizer makes
// it, without storage, when a new name is followed by "[", and its first use fixes its number
// of dimensions and covers the one element named. A write outside the covered range widens
// every dimension at once so that the element exists; a read outside it gives the kind's
// default (an empty text, false, 0) and changes nothing. Indices may be negative.
//
// The storage block is laid out over its own range of indices, which holds the covered range
// and spare room beyond it: a dimension that outgrows its block gets at least twice its room,
// on the side it grew, so that filling an array element by element costs a linear time.
// Elements of the block outside the covered range are never written and stay default.
//
// The block and an element's text are charged to the task's account as they are made, at what
// they take from the system: a covered range that would pass the account's bound is not asked
// for (script error 148), and near the bound a block gets less spare room, as much as still
// fits. Growing is charged as it is held: a block of numbers or truth values grows where it
// lies or moves its pages (platform/zeroedBlock.h), its elements moved to their new places
// within it, while a block of texts is copied, the old one beside the new until the copy is
// complete.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/zeroedBlock.h"
#include "script/sclVariable.h"

class sclArray : public sclVariable {
public:
    using sclVariable::sclVariable;

    // An element as an operand: "[" and the subscripts must follow the name.
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    // An element (created or covered by growing), or with wholeArray the array itself, which
    // must then have one dimension.
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool wholeArray) override;

    int32_t isArray() const override { return dimensionCount; }
    // 8 for a text or a number, 4 for a truth value: the unit of the 4294967295-byte limit.
    virtual int32_t getElementSize() const = 0;

    // The subscripts after "[" up to "]": readIndeces exactly dimensionCount of them on an array
    // in use; readIndecesAndCreate as many as are given on an array never used, which then
    // covers exactly the element named. Both answer the token after "]".
    sclKeyword* readIndeces(std::vector<int32_t>& indices, sclTask& task);
    sclKeyword* readIndecesAndCreate(std::vector<int32_t>& indices, sclTask& task);

    // For compiled forms, which give up to the text's reading, before anything changed, where
    // it would raise an error or grow the block. placeOf: the place in the block of the element
    // of count indices, -1 outside the covered range; false when the array has no storage yet or
    // another number of dimensions. placeToWrite: the same for a write, which widens the covered
    // range within the block; false as well where the block would have to grow.
    bool placeOf(const int32_t* indices, int32_t count, int64_t& place) const;
    bool placeToWrite(const int32_t* indices, int32_t count, int64_t& place);

    int32_t dimensionCount = 0;
    // The covered range.
    std::vector<int32_t> sizes;
    std::vector<int32_t> lowerBounds;

protected:
    // The element's place in the storage, or -1 outside the covered range.
    int64_t findElement(const std::vector<int32_t>& indices) const;
    int64_t findElement(const int32_t* indices) const;
    virtual bool hasStorage() const = 0;
    // One element, zeroed: the block holds exactly the indices given.
    virtual void create(const std::vector<int32_t>& indices) = 0;
    // The block laid out anew over the ranges given (which hold the covered range), every
    // element moved to its indices; a failed allocation leaves the array whole.
    virtual void grow(const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLowerBounds) = 0;
    // What the block takes from the system, and what it takes at most while it is laid out anew
    // over that many elements.
    virtual int64_t blockCost() const = 0;
    virtual int64_t growingCost(int64_t count) const = 0;

    // The block's range of indices, which holds the covered range.
    std::vector<int32_t> blockSizes;
    std::vector<int32_t> blockLowerBounds;

    // Moves the covered elements of a block of elements of that size from the block's layout
    // to the one given, within the block, which is large enough for both; the places they leave
    // are zeroed.
    void moveWithinBlock(char* block, size_t elementBytes, const std::vector<int32_t>& newSizes,
                         const std::vector<int32_t>& newLowerBounds) const;

    // Where an element of the old layout lies in a new one.
    static int64_t placeIn(int64_t oldPlace, const std::vector<int32_t>& oldSizes, const std::vector<int32_t>& oldLower,
                           const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLower);

private:
    sclKeyword* readSubscripts(sclTask& task, std::vector<int32_t>& indices, bool creating);
    void growToCover(const std::vector<int32_t>& indices, const char* name);
    // Lays the block out anew over the ranges given; false when the machine had no memory.
    bool regrow(const std::vector<int64_t>& newSizes, const std::vector<int64_t>& newLower);
};

// The elements of a number or truth-value array: zero bytes are the default value.
template <class elementType>
class sclZeroedElements {
public:
    size_t size() const { return block.size() / sizeof(elementType); }
    bool empty() const { return block.size() == 0; }
    elementType* data() const { return static_cast<elementType*>(block.data()); }
    elementType& operator[](size_t i) const { return data()[i]; }
    // New elements are zero; false when the system refused, the elements then as they were.
    bool resize(size_t count) { return block.resize(count * sizeof(elementType)); }
    int64_t cost() const { return block.cost(); }
    int64_t resizingCost(size_t count) const { return block.resizingCost(count * sizeof(elementType)); }

private:
    zeroedBlock block;
};

template <class elementType, int32_t kind>
class sclArrayOf : public sclArray {
public:
    using sclArray::sclArray;

    int32_t getType() const override { return kind; }
    void getValue(const std::vector<int32_t>& indices, sclValue& out) override;
    int setValue(const std::vector<int32_t>& indices, sclValue& in) override;

    int32_t getElementSize() const override { return sizeof(elementType) == 4 ? 4 : 8; }

    static constexpr bool zeroed = std::is_trivially_copyable_v<elementType>;
    std::conditional_t<zeroed, sclZeroedElements<elementType>, std::vector<elementType>> elements;

protected:
    bool hasStorage() const override { return !elements.empty(); }
    void create(const std::vector<int32_t>& indices) override;
    void grow(const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLowerBounds) override;
    int64_t blockCost() const override;
    int64_t growingCost(int64_t count) const override;
};

using sclStringArray = sclArrayOf<gstr, 1>;
using sclNumericalArray = sclArrayOf<double, 2>;
using sclBooleanArray = sclArrayOf<int32_t, 4>;

// A plain or array variable of the name's kind, as the tokenizer makes it.
sclVariable* makeScriptVariable(const gstr& name, bool array);
