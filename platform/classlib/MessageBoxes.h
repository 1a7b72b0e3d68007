#pragma once
#include <string>

// The plain message box: the application title as caption, no icon, one OK button that Enter
// and Escape press, owned by the window it is shown over. Returns when it is closed.
void ShowMessage(const std::string& utf8);
