#pragma once
// A settings store that another program keeps from every reader and writer: a child process
// holds settings.db with SQLite's exclusive locking and a write transaction left open, as a
// person's sqlite3 session or a tool that took the database for itself would, until it is
// released (or the object ends). Unlike heldSettingsStore, reads fail too (EBUSY).
//
//     lockedSettingsStore locked(registryHiveFile(registryHive::machine));
//     ASSERT_TRUE(locked.holding());
//     EXPECT_EQ(EBUSY, registryReadable());
#include <csignal>
#include <string>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

class lockedSettingsStore {
public:
    explicit lockedSettingsStore(const std::string& database)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        child = fork();
        if (child == 0) {
            close(ready[0]);
            sqlite3* db = nullptr;
            const bool held = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                              sqlite3_exec(db,
                                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                                           "INSERT INTO changes(generation, key, kind) VALUES(-1, 1, 0);",
                                           nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = held ? '1' : '0';
            (void)!write(ready[1], &answer, 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char answer = 0;
        stopped = child > 0 && read(ready[0], &answer, 1) == 1 && answer == '1';
        close(ready[0]);
    }
    ~lockedSettingsStore() { release(); }
    lockedSettingsStore(const lockedSettingsStore&) = delete;
    lockedSettingsStore& operator=(const lockedSettingsStore&) = delete;

    bool holding() const { return stopped; }
    // Ends the holder: its transaction is never committed.
    void release()
    {
        if (child <= 0)
            return;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        stopped = false;
    }

private:
    pid_t child = -1;
    bool stopped = false;
};
