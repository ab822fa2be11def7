#pragma once
// A user entered in the console's table, for the tests that sign on under a name of their own.
#include <gtest/gtest.h>

#include <cstdint>

#include "network/guser.h"

inline guser* enterUser(const char* name, int32_t level, const char* password = "secret")
{
    auto* user = new guser(false);
    user->name = gstr(name);
    user->level = level;
    user->setPassword(gstr(password));
    EXPECT_TRUE(userTable().enter(user)) << name;
    return user;
}
