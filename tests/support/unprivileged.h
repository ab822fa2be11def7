#pragma once
// Runs a piece of a test as an ordinary user. The super-user (CI runs as root) reads and
// writes whatever the file modes say, so a test of a refused permission runs its body in a
// forked child that drops the super-user's privileges first; any other user runs it in place.
//
//     EXPECT_TRUE(runAsUnprivileged([&] { ... EXPECT_... ; }, {dir.path()}));
//
// handOver: files and folders (with everything below them) given to that user beforehand,
// e.g. a temporary folder the fixture made. In the child, failed assertions are printed where
// they happen; the answer is true when the body ran to its end with none.
#include <functional>
#include <string>
#include <vector>

bool runAsUnprivileged(const std::function<void()>& body, const std::vector<std::string>& handOver = {});
