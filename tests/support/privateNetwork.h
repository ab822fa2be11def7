#pragma once
// Every test program runs in a network of its own, entered before main: the link's fixed port
// 8700 (TCP and UDP) and the loopback addresses that the tests listen on then belong to the
// process and to the programs it starts, whatever else runs on the machine (a console on its
// own station, another run of the suite). Its one interface is the loopback, up. Its
// pseudo-terminals are its own too, from a devpts instance of its own in a mount namespace of its
// own, so that their numbers are handed out to it alone.
//
// The super-user enters new network and mount namespaces. Any other user enters a new user
// namespace that maps the user to itself, and network and mount namespaces owned by it; the
// loopback is brought up and the terminals mounted while that namespace's capabilities are held,
// and they are dropped at once, so that the tests of refused permissions keep their meaning.
//
// Where the kernel allows neither, the process runs in the machine's network and terminals: every
// test of the program fails under CI (CI set), and elsewhere the programs run on with a warning.
#include <string>

// Empty when the process runs in a network and terminals of its own; otherwise why it does not.
const std::string& privateNetworkTrouble();
