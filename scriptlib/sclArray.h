#pragma once
// Array variables: NAME[i] or NAME[i, j, ...]. An array is never declared: the tokenizer makes
// it, without storage, when a new name is followed by "[", and its first use fixes its number
// of dimensions and covers the one element named. A write outside the covered range widens
// every dimension at once so that the element exists; a read outside it gives the kind's
// default (an empty text, false, 0) and changes nothing. Indices may be negative.
#include <cstdint>
#include <vector>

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

    int32_t dimensionCount = 0;
    std::vector<int32_t> sizes;
    std::vector<int32_t> lowerBounds;

protected:
    // The element's place in the storage, or -1 outside the covered range.
    int64_t findElement(const std::vector<int32_t>& indices) const;
    virtual int32_t elementSize() const = 0;
    virtual bool hasStorage() const = 0;
    // One element, zeroed: the array covers exactly the indices given.
    virtual void create(const std::vector<int32_t>& indices) = 0;
    // Covers the indices given, keeping every element at its indices.
    virtual void grow(const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLowerBounds) = 0;

    // Where an element of the old layout lies in a new one.
    static int64_t placeIn(int64_t oldPlace, const std::vector<int32_t>& oldSizes, const std::vector<int32_t>& oldLower,
                           const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLower);

private:
    sclKeyword* readIndices(sclTask& task, std::vector<int32_t>& indices, bool creating);
    void growToCover(sclTask& task, const std::vector<int32_t>& indices, const char* name);
};

template <class elementType, int32_t kind>
class sclArrayOf : public sclArray {
public:
    using sclArray::sclArray;

    int32_t getType() const override { return kind; }
    void getValue(const std::vector<int32_t>& indices, sclValue& out) override;
    int setValue(const std::vector<int32_t>& indices, sclValue& in) override;

    std::vector<elementType> elements;

protected:
    int32_t elementSize() const override { return sizeof(elementType) == 4 ? 4 : 8; }
    bool hasStorage() const override { return !elements.empty(); }
    void create(const std::vector<int32_t>& indices) override;
    void grow(const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLowerBounds) override;
};

using sclStringArray = sclArrayOf<gstr, 1>;
using sclNumericalArray = sclArrayOf<double, 2>;
using sclBooleanArray = sclArrayOf<int32_t, 4>;

// A plain or array variable of the name's kind, as the tokenizer makes it.
sclVariable* makeScriptVariable(const gstr& name, bool array);
