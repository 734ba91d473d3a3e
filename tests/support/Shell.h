#pragma once

#include <string>
#include <vector>

// RunCommand runs a shell command and returns what it printed on standard output.
std::string RunCommand(const std::string& command);
std::string ShellQuote(const std::string& text);
// ShellCommand quotes each argument and joins them into one command line.
std::string ShellCommand(const std::vector<std::string>& arguments);
