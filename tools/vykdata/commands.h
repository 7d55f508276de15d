// The subcommands of vykdata: each takes the arguments after its name and returns the exit code. Errors are
// one line on stderr and a non-zero exit.
#pragma once

// vykdata tables DIR: the rows of the master tables of the program folder DIR.
int TablesCommand(int argc, char** argv);
