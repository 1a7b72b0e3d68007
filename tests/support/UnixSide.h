#pragma once
// Programs of the test machine's Unix side (xdotool, xprop, xmessage), run from a test program
// of either build: a Winelib program spawns them itself; a Windows one has Wine start them.
#include <string>
#include <vector>

namespace unixside {

// Runs a program (found on PATH) to its end, its standard error dropped; its exit code, or -1
// when it could not be run. `output`, when given, receives its standard output.
int Run(const std::vector<std::string>& args, std::string* output = nullptr);

// A program running in the background while the object lives, ended (SIGTERM) with it.
class Background {
public:
    explicit Background(const std::vector<std::string>& args);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    bool Started() const { return pid_ > 0; }

private:
    long pid_ = -1;
};

}  // namespace unixside
