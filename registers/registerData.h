#pragma once
// Per-register settings: what operators change at run time (name, log texts, mask, limits,
// units, decimals, calibration, reaction delay, inversion) and the values some registers keep
// across runs. They live in one key per register of each station file:
// "SOFTWARE\MORVIK Communications Inc.\M.O.R.V.I.K.\Register Data\<station file>\<register>"
// in the machine hive. Each helper opens the key, does one thing and closes it again.
//
// Reads answer 1 (found) or 0, or fall back to the caller's default, and leave the caller's
// data unchanged unless they succeed. Writes and deletes answer whether the store now holds
// what was asked (deleting what is not there succeeds). Reals are written so that they read
// back as the same number; texts written by earlier versions with "%g" still read.
#include "base/gstr.h"

#include <cstdint>
#include <utility>
#include <vector>

// The key path of a register's data, from the application's station path.
gstr registerDataKeyPath(const gstr& registerName);

// A text (REG_SZ, binary 0, without its terminator) or a byte string (REG_BINARY, binary 1).
int getRegisterDataString(gstr& out, const gstr& registerName, const gstr& valueName, int binary);
bool setRegisterDataString(const gstr& text, const gstr& registerName, const gstr& valueName, int binary);

// 1 when the value is a 32-bit number (stored in out), else 0.
int queryRegisterDataNumber(int32_t& out, const gstr& registerName, const gstr& valueName);
bool setRegisterDataNumber(int32_t number, const gstr& registerName, const gstr& valueName);
int32_t getRegisterDataNumber(const gstr& registerName, const gstr& valueName, int32_t defaultValue);
// Creates the key; the default deletes the value instead of storing it.
bool setRegisterDataNumberOrDefault(int32_t number, int32_t defaultValue, const gstr& registerName, const gstr& valueName);
bool deleteRegisterDataValue(const gstr& registerName, const gstr& valueName);

// "HighLimit" (high 1) or "LowLimit" (high 0): a number, or "<none>" for no limit (DBL_MAX
// for the high limit, -DBL_MAX for the low one).
int getRegisterLimit(int high, double& out, const gstr& registerName);
bool setRegisterLimit(int high, double limit, const gstr& registerName);
bool deleteRegisterLimit(int high, const gstr& registerName);

// An analog value list: one "(" status number ")" group per element, status "<" -1 (under
// range), "=" 0, ">" 1 (over range), e.g. "(=12.5)(>100)(<0)". The caller sizes both arrays to
// the element count; the text must hold exactly that many groups.
int getRegisterValueList(std::vector<double>& values, std::vector<int8_t>& statuses, const gstr& registerName,
                         const gstr& valueName);
bool setRegisterValueList(const std::vector<double>& values, const std::vector<int8_t>& statuses, const gstr& registerName,
                          const gstr& valueName);

// The named values.
int getRegisterName(gstr& out, const gstr& registerName);
bool setRegisterName(const gstr& text, const gstr& registerName);
bool deleteRegisterName(const gstr& registerName);
int getRegisterOnLogString(gstr& out, const gstr& registerName);
bool setRegisterOnLogString(const gstr& text, const gstr& registerName);
bool deleteRegisterOnLogString(const gstr& registerName);
int getRegisterOffLogString(gstr& out, const gstr& registerName);
bool setRegisterOffLogString(const gstr& text, const gstr& registerName);
bool deleteRegisterOffLogString(const gstr& registerName);
int getRegisterUnits(gstr& out, const gstr& registerName);
bool setRegisterUnits(const gstr& text, const gstr& registerName);
bool deleteRegisterUnits(const gstr& registerName);
int32_t getRegisterMasked(const gstr& registerName, int32_t defaultValue);
bool setRegisterMasked(int32_t masked, int32_t defaultValue, const gstr& registerName);
// -1 when no decimals are stored.
int32_t getRegisterDecimals(const gstr& registerName);
bool setRegisterDecimals(int32_t decimals, const gstr& registerName);
bool deleteRegisterDecimals(const gstr& registerName);
// "Inverted": 0 (the default) is stored by deleting the value.
int32_t getRegisterInverted(const gstr& registerName);
bool setRegisterInverted(int32_t inverted, const gstr& registerName);
// "ResponseTime": a bistate register's reaction delay in milliseconds; anything but a 32-bit
// number reads as absent.
int queryRegisterResponseTime(int32_t& milliseconds, const gstr& registerName);
bool setRegisterResponseTime(int32_t milliseconds, const gstr& registerName);
bool deleteRegisterResponseTime(const gstr& registerName);

// A setting that a register could not store: journaled for the first such failure of the
// station session only; forgetRegisterSettingFailures (the station's model is destroyed) lets
// the next one be journaled again.
constexpr int registerSettingNotStoredText = 59275;
void noteRegisterSettingNotStored(const gstr& registerName, const char* valueName);
void forgetRegisterSettingFailures();

// What a register reads back at the end of its block, in one read of its key: each text and
// number as the named readers above would give them (a text not stored stays null; the mask
// not stored, or not a number, is the caller's default; no reaction delay is -1).
struct gregisterStoredSettings {
    gstr name;
    gstr onLogString;
    gstr offLogString;
    int32_t masked = 0;
    int32_t responseTime = -1;
    int32_t inverted = 0;
};
void readRegisterStoredSettings(gregisterStoredSettings& out, const gstr& registerName, int32_t maskedDefault);

// The operator's calibration points of a register: "nCalPoints" and "CalPoint0".. as
// "(raw; calibrated)". Loading gives the points in ascending raw order: 1 when every stored
// point was read (none for a count of 0), 0 when the count is missing or a point is missing,
// malformed, repeats a raw value or, for a logarithmic calibration, has a calibrated value
// that is not above 0.
using gcalibrationPoints = std::vector<std::pair<double, double>>;
int loadRegisterCalibrationPoints(gcalibrationPoints& points, const gstr& registerName, bool logarithmic);
// Writes the points in their order and removes the points of a longer earlier list.
bool saveRegisterCalibrationPoints(const gcalibrationPoints& points, const gstr& registerName);
bool deleteRegisterCalibrationPoints(const gstr& registerName);
