#pragma once
#include <string>

// Text for whoever started the program from a command line. The program is a windows-subsystem
// exe, so it has no console of its own: what it writes goes to the standard output it was given
// (a pipe or a file: how PsExec, Ansible and a redirecting script read it), else to the console
// of the process that started it (cmd.exe, a batch file), attached to for the purpose. One exe
// does both, rather than a console-subsystem companion beside it: a start-up script or a remote
// runner starts the exe it is given, and a companion would be one more file to keep in step in
// every zip. (An interactive cmd.exe does not wait for a windows-subsystem program: there the
// line comes after the prompt, and `start /wait` waits for it.)
//
// Writes `utf8` and a line end; false when there is no such place (started from a desktop or a
// service with nothing to read its output), or when writing failed.
bool WriteToStarter(const std::string& utf8);
