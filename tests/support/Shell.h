#pragma once

#include <string>
#include <vector>

// Runs a shell command and returns what it printed on standard output.
std::string RunCommand(const std::string& command);
// A string quoted for the shell.
std::string ShellQuote(const std::string& text);
// The arguments quoted for the shell, one command line.
std::string ShellCommand(const std::vector<std::string>& arguments);
