#pragma once
// "Perfor&mance..." of the main window: the modal dialog "Performance", which shows once a
// second the processor share of polling, of the evaluation of replies and of remote commands,
// in total and for each serial port of the open station. It changes nothing. User-interface
// thread; the command is enabled only while a station is open.
class gwindow;

void showPerformanceDialog(gwindow* parent);
