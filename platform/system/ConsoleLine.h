#pragma once
#include <string>

// Text for whoever started the program from a command line. The exe is windows-subsystem (one
// exe for the window and the command line, as scripts and remote runners start the exe they are
// given), so it has no console of its own: the line goes to the standard output it was given (a
// pipe or a file, as PsExec, Ansible and redirecting scripts read it), else to the console of the
// process that started it (cmd.exe, a batch file), attached to for the purpose. An interactive
// cmd.exe does not wait for such a program: the line comes after its prompt (`start /wait` waits).
//
// Writes `utf8` and a line end; false when there is no such place (started from a desktop or a
// service with nothing to read its output), or when writing failed.
bool WriteToStarter(const std::string& utf8);
