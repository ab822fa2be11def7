#pragma once
// The application's wait cursor while the object lives, over every window: the user sees that
// the console works while the user-interface thread is busy. Nothing without a graphical
// application (tests of the model).
class gwaitCursor {
public:
    gwaitCursor();
    ~gwaitCursor();
    gwaitCursor(const gwaitCursor&) = delete;
    gwaitCursor& operator=(const gwaitCursor&) = delete;

private:
    bool shown;
};
