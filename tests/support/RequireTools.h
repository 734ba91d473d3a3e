#pragma once

#include <string>
#include <vector>

// For a test that needs programs outside the project (tmux, an emulator, tput): true where they
// are all installed. Where one is missing the test is skipped, or fails in CI (CI=true), where
// every one of them must be there. A fixture's SetUp may ignore the result: gtest runs no test
// body after a skip or a failure there; a test body returns on false.
bool RequireTools(const std::vector<std::string>& programs);
// The same for files the project builds apart from the tests (the web page): true where they all
// exist; `howToMake` tells in the message how to make them.
bool RequireFiles(const std::vector<std::string>& paths, const std::string& howToMake);
