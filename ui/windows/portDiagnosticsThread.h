#pragma once
// Opens the serial port data capture window of a port: at most one per port. Every window of
// the console lives on the user-interface thread, so the thread object does its work there (a
// caller on another thread hands it over and waits) and needs no thread of its own: opening
// either makes the frame and its view, or brings the port's window to the front, restored when
// it was minimised.
#include <cstdint>

class jserialPort;
class CPortDiagnosticsFrame;

class CPortDiagnosticsThread {
public:
    explicit CPortDiagnosticsThread(jserialPort& port) : port(port) {}

    // Opens the port's capture window, or raises the one it has. True when the port has a window
    // afterwards; false when none could be made.
    static bool open(jserialPort& port);
    // Whether the port has a capture window (user-interface thread).
    static bool isOpen(const jserialPort& port);
    // The port's capture window, null when it has none (user-interface thread).
    static CPortDiagnosticsFrame* frameOf(const jserialPort& port);

    // On the user-interface thread: false when the port had a window already (it was raised)
    // or when the new one could not be made.
    bool InitInstance();

private:
    jserialPort& port;
};
