#pragma once
// The operator's register dialogs that are open (calibration, limits, mask data, reaction
// delays, hardware control). They hold pointers to registers, devices and supplements of the
// open station, so the station's close asks each to close before anything goes.
//
// A dialog enters itself once its window exists and leaves as the window goes, both on the
// user-interface thread. closeRegisterDialogs (a step of the station's close) sends every
// entered dialog msgCloseRegisterDialog; on it the dialog drops its pointers, touches the
// station no more and ends as with Cancel. The list is taken under its lock and the messages
// are sent after it is released, since a dialog leaves the list while it closes.
#include <cstdint>

#include "base/gwindowMessages.h"
#include "platform/windowpost.h"

void enterRegisterDialog(gwindowHandle dialog);
void leaveRegisterDialog(gwindowHandle dialog);
// Sends msgCloseRegisterDialog to each dialog entered; returns how many there were.
int32_t closeRegisterDialogs();
