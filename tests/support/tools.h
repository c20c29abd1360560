// Programs of the system that some tests drive (Xvfb, xdotool, xwd), found on PATH when the
// test runs.
#pragma once

#include <string>
#include <vector>

// The path of the program called name on PATH, or empty when there is none.
std::string findTool(const std::string& name);

// "" when every one of names is on PATH; else why a test that needs them cannot run.
std::string toolsMissing(const std::vector<std::string>& names);
