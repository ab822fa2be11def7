#pragma once
// One 32-bit setting per named station object, kept per station file: "Devices\<station
// file>\<key name>" below the program's key, a DWORD named after the object. The default is 1:
// nothing stored reads as 1, writing stores 0, restoring the default deletes the value. A
// G2DEVICE keeps its enabled flag here, under its port's name.
//
// Every call opens, uses and closes its key; the station file's name is taken from the
// application's station path at each call. The first read or write of a station session that
// the store refuses is journaled; later ones are not, until forgetDeviceSettingFailures.
#include <cstdint>

#include "base/gstr.h"

// Texts of the journal line for a refused read and a refused write.
constexpr int deviceSettingNotReadText = 59276;
constexpr int deviceSettingNotStoredText = 59277;

// "Devices\<station file>\<key name>", below the program's key.
gstr deviceSettingKeyPath(const gstr& keyName);
// The stored DWORD as it is, or 1 when the key or the value is missing or not a DWORD.
int32_t readDeviceSetting(const gstr& keyName, const gstr& valueName);
// restoreDefault: the value is deleted (a missing key is no failure); otherwise 0 is stored,
// the key created when needed. True when the store now holds what was asked.
bool writeDeviceSetting(int32_t restoreDefault, const gstr& keyName, const gstr& valueName);
// The station's model is destroyed: the next refusal is journaled again.
void forgetDeviceSettingFailures();
