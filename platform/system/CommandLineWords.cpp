#include "platform/system/CommandLineWords.h"

namespace {

bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::vector<std::u16string> ArgumentsOf(std::u16string_view line)
{
    std::size_t i = 0;
    // The program's name: no escapes in it.
    if (i < line.size() && line[i] == u'"') {
        const std::size_t close = line.find(u'"', 1);
        i = close == std::u16string_view::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !Blank(line[i])) ++i;

    std::vector<std::u16string> words;
    for (;;) {
        while (i < line.size() && Blank(line[i])) ++i;
        if (i >= line.size()) return words;
        std::u16string word;
        bool quoted = false;
        while (i < line.size() && (quoted || !Blank(line[i]))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == u'\\') ++backslashes, ++i;
            if (i < line.size() && line[i] == u'"') {
                word.append(backslashes / 2, u'\\');
                if (backslashes % 2) {
                    word += u'"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    word += u'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                word.append(backslashes, u'\\');
                if (i < line.size() && (quoted || !Blank(line[i]))) word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
}
