#pragma once
// The toolkit's application object, which every window needs: made first on the main thread,
// before any window, and gone last. It takes the toolkit's own options out of the command line
// and runs the event loop that the program lives in.
#include <memory>
#include <string>
#include <vector>

class QApplication;

class gapplication {
public:
    // argc and argv must outlive the object (the toolkit keeps them).
    gapplication(int& argc, char** argv);
    ~gapplication();
    gapplication(const gapplication&) = delete;
    gapplication& operator=(const gapplication&) = delete;

    // The command line after the program's name, without the toolkit's options; UTF-8, as the
    // system gives it.
    std::vector<std::string> arguments() const;
    // Runs the event loop until exitEventLoop ends it; the status it was given.
    int run();

    // Ends the event loop with the status once the user-interface thread gets to it; the loop
    // of a question that is up ends too. Any thread; nothing without an application.
    static void exitEventLoop(int status);

private:
    int& argc;
    char** argv;
    std::unique_ptr<QApplication> app;
};
