#pragma once
// morvik --set-admin-password: the built-in administrator's first password, given on the
// terminal, for a console that runs without a screen anyone sits at (or before its first
// start). It asks twice without echo, with the rules of every new password, and only while
// the administrator still has its default password, which nobody can type; it refuses while a
// console uses the same settings. Needs no display. The exit status: 0 given, 1 not.
int setAdministratorPasswordOnTerminal();
