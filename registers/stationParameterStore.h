#pragma once
// The stored texts of station parameters: one key per station file,
// "SOFTWARE\MORVIK Communications Inc.\M.O.R.V.I.K.\Parameters\<station file>" in the machine
// hive, one REG_BINARY value per parameter named after it, holding exactly the text's bytes (an
// empty text is zero bytes). Only texts that differ from the station file's DEFAULT are kept,
// so a changed DEFAULT takes effect once the operator's text is back at the old one.
//
// A write or delete that the store refuses leaves the text in force for the session; the first
// such failure of a station session is journaled, and forgetParameterStoreFailures (the
// station's model is destroyed) lets the next one be journaled again.
#include "base/gstr.h"

// "Parameters\" and the file-name part of the application's station path.
gstr parametersKeyPath();

// 1 when a REG_BINARY value of that name is stored (value then holds exactly its bytes); 0
// when the key or the value is missing or the value is of another type (value unchanged).
int readStationParameter(gstr& value, const gstr& name);
// False when the store refused (journaled once per station session).
bool writeStationParameter(const gstr& value, const gstr& name);
// Nothing happens when there is nothing to delete (true).
bool deleteStationParameter(const gstr& name);

constexpr int parameterNotStoredText = 59279;
void forgetParameterStoreFailures();
