#pragma once
// Runs a piece of a test as an ordinary user. The super-user (CI runs as root) reads and
// writes whatever the file modes say, so a test of a refused permission runs its body with the
// calling thread (and the threads the body starts) turned into an ordinary user; the thread is
// the super-user again after it. Any other user runs it as it is.
//
//     EXPECT_TRUE(runAsUnprivileged([&] { ... EXPECT_... ; }, {dir.path()}));
//
// handOver: files and folders (with everything below them) given to that user beforehand,
// e.g. a temporary folder the fixture made. The answer is true when the body ran with no failed
// assertion (or when one had failed before it).
#include <functional>
#include <string>
#include <vector>

bool runAsUnprivileged(const std::function<void()>& body, const std::vector<std::string>& handOver = {});
