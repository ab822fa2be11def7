#pragma once
// A settings store that refuses every change for a while: another process holds its write
// lock, stopped in the middle of a change, until the object ends. Each change tried meanwhile
// waits for the store's bound (about a second), then fails with EBUSY, as when a console
// hangs with the store in hand. The store must be this process's (MORVIK_CONFIG_DIR set).
//
//     heldSettingsStore held;
//     ASSERT_TRUE(held.holding());
//     EXPECT_FALSE(setRegisterMasked(1, 0, gstr("X")));
#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry.h"

class heldSettingsStore {
public:
    heldSettingsStore()
    {
        child = fork();
        if (child == 0) {
            setRegistryWriteStepHook([](const char* step) {
                if (std::string(step) == "began")
                    raise(SIGSTOP);
            });
            registrySetValue(registryHive::machine, "Held", registryValue::dword("Held", 1));
            _exit(0);
        }
        int status = 0;
        stopped = child > 0 && waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
    }
    ~heldSettingsStore()
    {
        if (child <= 0)
            return;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }
    heldSettingsStore(const heldSettingsStore&) = delete;
    heldSettingsStore& operator=(const heldSettingsStore&) = delete;

    bool holding() const { return stopped; }

private:
    pid_t child = -1;
    bool stopped = false;
};
