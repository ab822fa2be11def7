#pragma once
// Hands a register's state to the objects that follow it, on the request-queue thread. The
// five values are those of the moment the request is built, not of the moment it runs.
#include <cstdint>
#include <vector>

#include "base/grequest.h"

class gregister;
class gregisterFollower;

class grequestPropagateState : public grequest {
public:
    // Reads the register's state now; value is the builder's (1 for a plain state change).
    grequestPropagateState(const gregister& reg, int32_t value);

    void addFollower(gregisterFollower* follower) { followers.push_back(follower); }
    // Every follower gets the five values, from the last added to the first.
    void execute() override;

    int32_t live;         // active: unmasked, not in error, set or latched
    int32_t acknowledged; // live and (below level 3 or acknowledged)
    int32_t error;
    int32_t masked;
    int32_t value;
    std::vector<gregisterFollower*> followers; // not owned
};
