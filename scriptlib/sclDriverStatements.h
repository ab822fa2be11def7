#pragma once
// Exchanges with devices, ports held or suspended, and commands, devices and messages switched.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

int32_t statementSendString(sclTask& task);
int32_t statementSendBinary(sclTask& task);
int32_t statementSendCommand(sclTask& task);
int32_t statementSendReply(sclTask& task);
int32_t statementGrab(sclTask& task);
int32_t statementRelease(sclTask& task);
int32_t statementSuspend(sclTask& task);
int32_t statementResume(sclTask& task);
int32_t statementEnableCommand(sclTask& task);
int32_t statementDisableCommand(sclTask& task);
int32_t statementEnableDevice(sclTask& task);
int32_t statementDisableDevice(sclTask& task);
int32_t statementEnableMessage(sclTask& task);
int32_t statementDisableMessage(sclTask& task);
