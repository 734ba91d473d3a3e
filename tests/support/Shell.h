#pragma once

#include <string>
#include <vector>

// RunCommand runs a shell command, its standard input /dev/null, and returns what it printed on
// standard output; one that has not finished in 30 s is ended.
std::string RunCommand(const std::string& command);
std::string ShellQuote(const std::string& text);
// ShellCommand quotes each argument and joins them into one command line.
std::string ShellCommand(const std::vector<std::string>& arguments);
// ArgumentVector points at each string, with a null pointer after the last, as execve and
// posix_spawn take their arguments and environment; it is good as long as the strings are.
std::vector<char*> ArgumentVector(const std::vector<std::string>& strings);
