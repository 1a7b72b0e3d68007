#pragma once
#include <string>

// The user's roaming application-data folder (%APPDATA%: "C:\Users\name\AppData\Roaming", or
// "...\Application Data" on Windows XP), as the shell knows it; empty when it cannot tell.
// The shell is asked, not the environment: the APPDATA variable is whatever the caller set.
std::u16string RoamingAppDataFolder();
