// The subcommands of skarvel-tool. Each takes the arguments after its name
// and returns the process's exit status.
#pragma once

#include <optional>

namespace skarvel::tool {

int lookup(int argc, char** argv);
int replay(int argc, char** argv);
int check(int argc, char** argv);
int new_collection(int argc, char** argv);
int sheet(int argc, char** argv);
int image(int argc, char** argv);
int add(int argc, char** argv);
int export_table(int argc, char** argv);
int import_table(int argc, char** argv);
int fix(int argc, char** argv);

// A command this system's tool does not make (tools/win32/): says so on
// stderr and gives the exit status; nothing for every other command.
std::optional<int> not_made_here(const char* command);

}  // namespace skarvel::tool
