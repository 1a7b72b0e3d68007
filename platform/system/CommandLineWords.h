#pragma once
#include <string>
#include <string_view>
#include <vector>

// A command line split into its words as Windows programs split it (the rules of
// CommandLineToArgvW and the C run-time): the first word is the program's name, up to the next
// quote when it starts with one, else up to a space or tab; in the others a quote toggles quoting,
// 2n backslashes before a quote stand for n and the quote acts, 2n+1 stand for n and a plain
// quote, backslashes before anything else are themselves, and "" inside quotes is a plain quote.
// The program's name is not among the words returned.
std::vector<std::u16string> ArgumentsOf(std::u16string_view commandLine);
