#pragma once
// SOURCE G2 PARAMETER of a register of any kind: the value is set by scripts and other
// computers, starts as DEFAULT and, with PERSISTENT YES, is kept across runs as "Value" under
// the register's data key. The kept value (else DEFAULT) comes back once at station start,
// through the deferred list, as a restore: forced, so no polarity or delay, and not stored back.
// Without DEFAULT and without a kept value the register stays as it is.
//
// A value equal to DEFAULT, or a register in error, deletes "Value", so that a changed DEFAULT
// takes effect on the next run. An analog register keeps its raw values, so that a calibration
// in force does not move a restored value.
#include <cstdint>
#include <optional>

#include "base/gstr.h"
#include "definition/gkeywordTokens.h"
#include "registers/gdeferredObject.h"
#include "registers/gvalueField.h"

class gregisterAnalogSupplement;
class gregisterBistateSupplement;
class gregisterDigitalSupplement;
class gregisterStringSupplement;

// What DEFAULT holds for each kind.
template <typename ownerType>
struct gdefaultValueOf;
template <>
struct gdefaultValueOf<gregisterBistateSupplement> {
    using type = int32_t; // 1 ON, 0 OFF
};
template <>
struct gdefaultValueOf<gregisterDigitalSupplement> {
    using type = uint32_t;
};
template <>
struct gdefaultValueOf<gregisterAnalogSupplement> {
    using type = double;
};
template <>
struct gdefaultValueOf<gregisterStringSupplement> {
    using type = gstr;
};

template <typename ownerType>
class gdefaultValueField : public gvalueField<ownerType>, public gdeferredObject {
public:
    using valueType = typename gdefaultValueOf<ownerType>::type;

    explicit gdefaultValueField(ownerType& owner) : gvalueField<ownerType>(owner) {}

    // DEFAULT (by kind) and PERSISTENT, each once.
    int setAttribute(int32_t token, const gstr& value) override
    {
        switch (token) {
        case kwDEFAULT: return setDefault(value);
        case kwPERSISTENT: return parseYesNo(value, persistent);
        default: return gparseObject::setAttribute(token, value);
        }
    }
    void setDefaults() override
    {
        settleYesNo(persistent, gyesNo::no);
        gparseObject::setDefaults();
    }
    // Keeps the register's value as "Value", or deletes it; only with PERSISTENT YES.
    void storeValue() override;
    void restore() override;

    std::optional<valueType> defaultValue;

private:
    int setDefault(const gstr& value);
};

template <>
int gdefaultValueField<gregisterBistateSupplement>::setDefault(const gstr& value);
template <>
int gdefaultValueField<gregisterDigitalSupplement>::setDefault(const gstr& value);
template <>
int gdefaultValueField<gregisterAnalogSupplement>::setDefault(const gstr& value);
template <>
int gdefaultValueField<gregisterStringSupplement>::setDefault(const gstr& value);
template <>
void gdefaultValueField<gregisterBistateSupplement>::storeValue();
template <>
void gdefaultValueField<gregisterDigitalSupplement>::storeValue();
template <>
void gdefaultValueField<gregisterAnalogSupplement>::storeValue();
template <>
void gdefaultValueField<gregisterStringSupplement>::storeValue();
template <>
void gdefaultValueField<gregisterBistateSupplement>::restore();
template <>
void gdefaultValueField<gregisterDigitalSupplement>::restore();
template <>
void gdefaultValueField<gregisterAnalogSupplement>::restore();
template <>
void gdefaultValueField<gregisterStringSupplement>::restore();
