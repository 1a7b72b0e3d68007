#pragma once
// What each of the ten procedures must do, as the registry seam and the registry see it: the
// table of support/Settings.h (written independently of engine/Catalogue) beside the procedures.
#include <windows.h>
#include <stdexcept>
#include <string>
#include <vector>
#include "engine/Catalogue.h"
#include "support/RegistrySeam.h"
#include "support/Settings.h"

namespace expectedsettings {

using regtest::Dword;
using regtest::Sz;
using regtest::Value;

inline const std::string kNameSpace = settings::NameSpaceKey();
inline const std::string kGuid1 = settings::DeletedSubkey(0);
inline const std::string kGuid2 = settings::DeletedSubkey(1);

// One step's lasting effect: the value afterwards (REG_NONE for a deleted value) and the byte
// count the registry must report.
struct Effect {
    std::string value;
    Value after;
    DWORD bytes;
};

// What each procedure must do (from support/Settings.h), beside the procedure it is checked against.
struct Expected {
    const char* name;
    const RegistrySetting* setting;  // the program's entry of that name
    HKEY root;
    const char* rootName;
    std::string path;  // as the procedure passes it
    std::vector<Effect> effects;  // in step order

    // Applies the program's setting: true when it was made in full.
    bool run() const { return ApplySetting(*setting) == SettingShortfall::None; }
};

inline const Value kDeleted{};

// A value of the table as the registry holds it after the step (kDeleted for a deleted value).
inline Value After(const settings::Setting& v)
{
    return v.type == REG_SZ ? Value{REG_SZ, Sz(v.text)} : v.type == REG_DWORD ? Value{REG_DWORD, Dword(v.number)}
                                                                              : kDeleted;
}
inline Value After(const std::string& procedure, std::size_t step)
{
    return After(settings::Named(procedure).values.at(step));
}

inline const std::vector<Expected>& Procedures()
{
    static const std::vector<Expected> all = [] {
        std::vector<Expected> out;
        for (const settings::Procedure& p : settings::All()) {
            const RegistrySetting* setting = nullptr;
            for (const RegistrySetting& s : RegistryCatalogue())
                if (std::string(s.procedure) == p.name) setting = &s;
            if (!setting) throw std::logic_error(std::string("no program procedure for ") + p.name);
            Expected e{p.name, setting, p.root, p.rootName, p.path, {}};
            for (const settings::Setting& v : p.values) e.effects.push_back({v.name, After(v), v.bytes});
            out.push_back(std::move(e));
        }
        return out;
    }();
    return all;
}

// The procedure of that name.
inline const Expected& Program(const std::string& name)
{
    for (const Expected& p : Procedures())
        if (name == p.name) return p;
    throw std::logic_error("no procedure " + name);
}

// The key path without the trailing backslash, as support/Settings.h gives it.
inline std::string KeyPath(const Expected& p) { return settings::KeyPath(settings::Named(p.name)); }

// A value of the same type as the procedure writes, with different data, so that an untouched
// value is told apart from a written one.
inline Value Sentinel(const Effect& e)
{
    if (e.after.type == REG_SZ) return {REG_SZ, Sz("old")};
    return {REG_DWORD, Dword(0xDEADBEEF)};
}

inline void PlantSentinels(const Expected& p)
{
    regtest::DeleteTree(p.root, KeyPath(p));
    regtest::CreateKey(p.root, KeyPath(p));
    for (const Effect& e : p.effects) regtest::WriteValue(p.root, KeyPath(p), e.value, Sentinel(e));
}

}  // namespace expectedsettings
