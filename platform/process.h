#pragma once
// Another application started from a command line, without a shell: the line is split into
// arguments at blanks, and a double-quoted part keeps its blanks (the quotes themselves are
// dropped; "" is an empty argument). The first argument names the program, looked up in PATH
// when it holds no "/". The application runs detached: in a session of its own, its standard
// streams on /dev/null, nobody waiting for it; the console collects it when it ends.
#include <string>
#include <vector>

// The arguments of a command line; empty for a line of blanks or an unclosed quote.
std::vector<std::string> splitCommandLine(const std::string& commandLine);
// 1 when the program started, 0 when the line names nothing that could be run.
int launchProcess(const std::string& commandLine);
// The same with the program and its arguments apart, in the system's code page (converted to
// UTF-8 as file names are): each argument reaches the program whole, blanks and quotes
// included, and a program path may hold both.
int launchProcess(const std::string& program, const std::vector<std::string>& arguments);
