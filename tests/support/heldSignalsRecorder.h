#pragma once
// A program that writes the signals it was started with held back and ignored (its "SigBlk:"
// and "SigIgn:" lines, as the system shows them) to output; what it writes is whole once it
// holds both line feeds. Not a shell script: dash clears the mask it was started with.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "platform/termination.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

inline std::string writeHeldSignalsRecorder(const tempDir& dir, const std::string& name, const std::string& output)
{
    const std::string path = dir.write(name, "#!/usr/bin/awk -f\n"
                                             "BEGIN {\n"
                                             "    while ((getline line < \"/proc/self/status\") > 0)\n"
                                             "        if (line ~ /^Sig(Blk|Ign):/)\n"
                                             "            print line > \"" +
                                                 output +
                                                 "\"\n"
                                                 "    exit\n"
                                                 "}\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// Which of the signals that stop a program a recorder started by start held back or ignored
// ("" for none), started as the console starts its programs: from a thread that holds the
// termination signals back, in a process that ignores SIGHUP (as under nohup). The C library
// may leave its own signals ignored: they are not looked at.
template <class Start>
std::string signalsHeldByAProgramStartedBy(const std::string& output, Start start)
{
    struct sigaction ignored {};
    struct sigaction former {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGHUP, &ignored, &former);
    bool started = false;
    std::thread([&] {
        holdTerminationSignalsForTheirThread();
        started = start();
    }).join();
    sigaction(SIGHUP, &former, nullptr);
    if (!started)
        return "not started";
    const bool whole = waitUntil([&] {
        const std::string written = tempDir::read(output);
        return std::count(written.begin(), written.end(), '\n') == 2;
    });
    if (!whole)
        return "nothing recorded";
    std::istringstream lines(tempDir::read(output));
    std::string found;
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        const uint64_t mask = std::stoull(line.substr(tab + 1), nullptr, 16);
        const std::string how = line.rfind("SigBlk:", 0) == 0 ? " held back" : " ignored";
        for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM})
            if (mask & (uint64_t{1} << (signal - 1)))
                found += std::string(found.empty() ? "SIG" : ", SIG") + sigabbrev_np(signal) + how;
    }
    return found;
}
