#pragma once
// An object that makes its own register mirror another register's state (a bistate NETWORK
// source following a register of a linked computer). The followed register chains its
// followers through their own link and hands them its state through grequestPropagateState.
#include <cstdint>

class gregister;

class gregisterFollower {
public:
    virtual ~gregisterFollower() = default;

    // The register that mirrors the followed one.
    virtual gregister& followingRegister() = 0;
    // The followed register's state, as it was when the request was built: masked gives the
    // following register an automatic mask, else inError an error, else active sets it (only
    // when changed) and acknowledged acknowledges it, and not active resets it.
    virtual void applyRegisterState(int32_t active, int32_t acknowledged, int32_t inError, int32_t masked, int32_t changed) = 0;

    // The next follower of the same register; set by the register only.
    gregisterFollower* nextFollower = nullptr;
};
