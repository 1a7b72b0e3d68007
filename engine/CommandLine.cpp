/*
 * Turns the words after the program's name into a Command, and builds the usage text.
 * ParseCommandLine first reads each word through SwitchName and looks the name up in two tables,
 * one for option groups and one for actions, only collecting what it finds. After the last word it
 * weighs the collected facts against each other, so the verdict on a wrong line does not depend on
 * where /? or /quiet stood. Group switches lead to OptionGroups() through the check box name,
 * which both the parser and the usage text compare.
 */
#include "engine/CommandLine.h"

#include <algorithm>
#include "engine/Catalogue.h"
#include "platform/system/Text.h"

namespace {

// The switch of each option group, by the group's check box.
struct GroupSwitch {
    const char* name;
    const char* checkBox;
};
// Each checkBox here must equal one in OptionGroups(). With a misspelt one the switch would still
// be accepted, but it would select no group and vanish from the usage. The order of this table is
// the order of the options in the usage, not that of a run.
constexpr GroupSwitch kGroupSwitches[] = {
    {"defrag", "cDefrag"},
    {"prefetch", "cPrefetch"},
    {"cache", "cCache"},
    {"boot", "cBoot"},
};

struct ActionSwitch {
    const char* name;
    CommandAction action;
};
constexpr ActionSwitch kActionSwitches[] = {
    {"optimize", CommandAction::Optimize},
    {"restore", CommandAction::RestoreDefaults},
    {"restore-originals", CommandAction::RestoreOriginals},
};

// The switch's name folded to lower case; empty when the word is no switch. Only ASCII letters
// fold: every switch is ASCII, and a word with anything else in it is none of them.
std::string SwitchName(const std::u16string& word)
{
    // A lone "/" or "-" has no name and ends up as an unknown argument. Only one leading character
    // is dropped, so "--quiet" gives "-quiet", which matches nothing.
    if (word.size() < 2 || (word[0] != u'/' && word[0] != u'-')) return "";
    std::string name;
    for (std::size_t i = 1; i < word.size(); ++i) {
        const char16_t c = word[i];
        if (c == 0 || c > 0x7E) return "";
        name += char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    return name;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::u16string>& words)
{
    Command command;
    // No words means the window. Without this return an empty line would reach the "Nothing to do"
    // verdict below.
    if (words.empty()) return command;
    bool help = false;
    std::vector<std::string> chosen;
    CommandAction action = CommandAction::Window;
    std::string unknown, conflict;
    // Every word is read, so that /quiet counts wherever it stands, a wrong command line included.
    for (const std::u16string& word : words) {
        const std::string name = SwitchName(word);
        if (name == "quiet") {
            command.quiet = true;
            continue;
        }
        if (name == "?" || name == "help") {
            help = true;
            continue;
        }
        const auto group = std::find_if(std::begin(kGroupSwitches), std::end(kGroupSwitches),
                                        [&](const GroupSwitch& g) { return name == g.name; });
        if (group != std::end(kGroupSwitches)) {
            // A repeated switch is stored twice, which is harmless because the list is only
            // searched.
            chosen.push_back(group->checkBox);
            continue;
        }
        const auto act = std::find_if(std::begin(kActionSwitches), std::end(kActionSwitches),
                                      [&](const ActionSwitch& a) { return name == a.name; });
        if (act == std::end(kActionSwitches)) {
            // Only the first unknown word is reported.
            if (unknown.empty()) unknown = "Unknown argument: " + Utf16ToUtf8(word);
            continue;
        }
        // The same action twice is no conflict. Once set, a conflict stays, whatever later words
        // say.
        if (action != CommandAction::Window && action != act->action)
            conflict = "Only one of /optimize, /restore and /restore-originals at a time.";
        action = act->action;
    }
    // The first reason that applies wins. Help yields an empty reason and so hides a conflict, but
    // not an unknown word. The test of chosen comes before the one for a missing action, so
    // /defrag alone is told that it needs /optimize. /quiet alone gets "Nothing to do".
    const std::string wrong = !unknown.empty() ? unknown
                              : help           ? ""
                              : !conflict.empty() ? conflict
                              : !chosen.empty() && action != CommandAction::Optimize
                                  ? "/defrag, /prefetch, /cache and /boot go with /optimize only."
                              : action == CommandAction::Window
                                  ? "Nothing to do: name /optimize, /restore or /restore-originals."
                                  : "";
    if (!wrong.empty()) {
        command.action = CommandAction::Wrong;
        command.wrong = wrong;
        return command;
    }
    command.action = help ? CommandAction::Usage : action;
    // Walking OptionGroups() instead of chosen puts the groups in run order: "/optimize /boot
    // /defrag" gives cDefrag, then cBoot.
    if (command.action == CommandAction::Optimize)
        for (const OptionGroup& g : OptionGroups())
            if (chosen.empty() || std::find(chosen.begin(), chosen.end(), g.checkBox) != chosen.end())
                command.groups.push_back(g.checkBox);
    return command;
}

std::string UsageText()
{
    std::string options;
    // Names are padded and cut to ten characters so that the captions line up: "defrag" gets four
    // spaces, "prefetch" two. A name of ten or more would touch its caption or be cut.
    for (const GroupSwitch& s : kGroupSwitches)
        for (const OptionGroup& g : OptionGroups())
            if (std::string(g.checkBox) == s.checkBox) options += "  /" + (std::string(s.name) + "         ").substr(0, 10) + g.caption + "\r\n";
    return "Usage:\r\n"
           "  ProjetoZelbrik.exe /optimize [/defrag] [/prefetch] [/cache] [/boot] [/quiet]\r\n"
           "  ProjetoZelbrik.exe /restore [/quiet]\r\n"
           "  ProjetoZelbrik.exe /restore-originals [/quiet]\r\n"
           "  ProjetoZelbrik.exe /?\r\n"
           "\r\n"
           "/optimize writes the settings of the options named (all four when none is), each once,\r\n"
           "after saving the copy of the original settings if there is none yet:\r\n" +
           options +
           "/restore writes the defaults of \"Restore...\", the copy saved first in the same way.\r\n"
           "/restore-originals puts the saved copy of the original settings back.\r\n"
           "/quiet shows no window and no box.\r\n"
           "\r\n"
           "Exit codes: 0 done; 1 an error; 2 a wrong command line; 3 partly done, access to some\r\n"
           "settings was refused (not an administrator); 4 partly done, some settings could not be\r\n"
           "changed; 5 stopped, the original settings could not be saved.";
}
