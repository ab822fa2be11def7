#pragma once
// The shape kinds that register indicators draw their states with.
class gshape {
public:
    virtual ~gshape() = default;
};
