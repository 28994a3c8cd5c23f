#pragma once

#include <string>
#include <vector>

namespace morvane {

// The program's own switches, each given as "-name" or "/name" in any letter case.
struct Switches {
    bool player = false; // play the script without save questions
    bool quit = false;   // with player: close when the script has ended
    bool time = false;   // report the run time at exit
    int count = 0;       // switches recognised
};

// Scans the arguments after the program name for the three switches; everything else is
// ignored here.
Switches parseSwitches(const std::vector<std::string> &args);

// What the command line asks to be done with a file: nothing, or open the first argument
// that is not a switch.
struct ShellCommand {
    enum Kind { Nothing, Open } kind = Nothing;
    std::string fileName;
};
ShellCommand parseShellCommand(const std::vector<std::string> &args);

} // namespace morvane
