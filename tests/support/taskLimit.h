#pragma once
// A task limit of its own for a piece of a test, or for a program a test starts: a forked child
// enters a user namespace of its own, where the user's limit on processes and threads together
// (RLIMIT_NPROC) counts that child's tasks alone, then lowers the limit. Nothing else on the
// machine changes what the child may start. The system never holds the super-user to that
// limit: under it (CI) the child first becomes an ordinary user, to whom the files and folders
// named in handOver are given beforehand (with everything below them).
//
//     EXPECT_TRUE(runUnderTaskLimit(1, [] { EXPECT_FALSE(somethingThatNeedsAThread()); }));
//
// In the child, failed assertions are printed where they happen; the answer is true when the
// body ran to its end with none.
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

bool runUnderTaskLimit(int tasks, const std::function<void()>& body, const std::vector<std::string>& handOver = {});

// The same for a child that goes on to run a program: made before the fork (the hand-over
// happens then), entered by the child with async-signal-safe calls only.
class taskLimitEntry {
public:
    explicit taskLimitEntry(int tasks, const std::vector<std::string>& handOver = {});
    // In the child: false when the user, the namespace or the limit could not be had.
    bool enter() const;

private:
    bool becomeOrdinary = false;
    uid_t uid;
    gid_t gid;
    std::string uidMap;
    std::string gidMap;
    rlim_t tasks;
};
