/*
 * Turns the text of KARDOL_INPUT into a list of InputStep values. ReadInputScript splits the text
 * at each ';' and hands every piece to ReadStep, which reads the count and its "ms" mark, then
 * branches on the action word; pointer actions read their place through ReadPoint. Across steps,
 * ReadInputScript then checks that counts never go back within a unit and that each if meets its
 * endif. SkipBranch serves the running of a script, and ProgramInputScript reads the environment
 * once and keeps the result for the program's life.
 */
#include "platform/InputScript.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// "@name" takes only letters, digits and '-', and a lone "@" falls through to the number form and
// fails. "12,34" gives x 12, y 34; "12,34z" fails because args[used] is 'z', and negative numbers
// fail too.
bool ReadPoint(const std::string& args, InputStep& step) {
    // A point the game names, found when the step runs.
    if (args.size() > 1 && args[0] == '@') {
        step.text = args.substr(1);
        for (const char c : step.text)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        return true;
    }
    int used = 0;
    return std::sscanf(args.c_str(), "%d,%d%n", &step.x, &step.y, &used) == 2 && args[size_t(used)] == 0 &&
           step.x >= 0 && step.y >= 0;
}

// The recursion happens at most once, since the "0:" prefix no longer matches these tests.
bool ReadStep(const std::string& text, InputStep& step) {
    // An await, an if and an endif need no count of their own.
    if (text.rfind("await ", 0) == 0 || text.rfind("if ", 0) == 0 || text == "endif")
        return ReadStep("0:" + text, step);
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    unsigned long long count = 0;
    int used = 0;
    // %llu would also take a leading blank or sign, so "-1:close" is refused by the check on
    // text[0].
    if (std::sscanf(text.c_str(), "%llu%n", &count, &used) != 1 || text[0] < '0' || text[0] > '9')
        return false;
    // "250ms:close": used is 3 and the colon is at 5, so "ms" fills the gap exactly. "250:close"
    // has no gap and counts frames; "250x:close" fails below.
    step.inMilliseconds =
        text.compare(size_t(used), colon - size_t(used), "ms") == 0 && colon == size_t(used) + 2;
    if (size_t(used) != colon && !step.inMilliseconds) return false;
    step.after = count;
    const std::string rest = text.substr(colon + 1);
    // Only these two actions take no argument and no blank.
    if (rest == "close" || rest == "endif") {
        step.kind = rest == "close" ? InputStep::Close : InputStep::EndIf;
        return true;
    }
    const size_t blank = rest.find(' ');
    if (blank == std::string::npos) return false;
    const std::string action = rest.substr(0, blank);
    const std::string args = rest.substr(blank + 1);
    static const struct {
        const char* name;
        InputStep::Kind kind;
    } kPointerSteps[] = {{"move", InputStep::Move},
                         {"click", InputStep::Click},
                         {"rclick", InputStep::RightClick},
                         {"press", InputStep::Press},
                         {"release", InputStep::Release}};
    for (const auto& p : kPointerSteps)
        if (action == p.name) {
            step.kind = p.kind;
            return ReadPoint(args, step);
        }
    if (action == "key") {
        step.kind = InputStep::Key;
        static const struct {
            const char* prefix;
            int bit;
        } kModifiers[] = {{"ctrl+", InputStep::Ctrl}, {"shift+", InputStep::Shift}, {"alt+", InputStep::Alt}};
        size_t at = 0;
        // Prefixes are taken in any order until none matches, each at most once: "shift+ctrl+65"
        // gives modifiers 3 and code "65", while "ctrl+ctrl+65" leaves "ctrl+65", which fails the
        // digit test.
        for (bool found = true; found;) {
            found = false;
            for (const auto& m : kModifiers)
                if (args.compare(at, std::strlen(m.prefix), m.prefix) == 0 && !(step.modifiers & m.bit)) {
                    step.modifiers |= m.bit;
                    at += std::strlen(m.prefix);
                    found = true;
                }
        }
        const std::string code = args.substr(at);
        return !code.empty() && code[0] >= '0' && code[0] <= '9' &&
               std::sscanf(code.c_str(), "%d%n", &step.key, &used) == 1 && code[size_t(used)] == 0 &&
               step.key > 0 && step.key < 256;
    }
    if (action == "await" || action == "if") {
        step.kind = action == "if" ? InputStep::If : InputStep::Await;
        const size_t equals = args.find('=');
        if (equals == std::string::npos || equals == 0) return false;
        step.text = args.substr(0, equals);
        const std::string value = args.substr(equals + 1);
        // The value may be negative, as in "hp=-3"; the mark's name is everything before the first
        // '='.
        return !value.empty() && ((value[0] >= '0' && value[0] <= '9') || value[0] == '-') &&
               std::sscanf(value.c_str(), "%d%n", &step.key, &used) == 1 && value[size_t(used)] == 0;
    }
    if (action == "dump" || action == "census") {
        step.kind = action == "dump" ? InputStep::Dump : InputStep::Census;
        step.text = args;
        return !args.empty();
    }
    if (action == "focus") {
        step.kind = InputStep::Focus;
        step.key = args == "1" ? 1 : 0;
        // Only exactly "0" or "1" is accepted.
        return args == "0" || args == "1";
    }
    if (action == "text") {
        step.kind = InputStep::Text;
        step.text = args;
        return !args.empty();
    }
    return false;
}

// The steps after these count from the moment they are met.
bool StartsUnit(const InputStep& step) {
    return step.kind == InputStep::Await || step.kind == InputStep::If || step.kind == InputStep::EndIf;
}

} // namespace

std::optional<std::vector<InputStep>> ReadInputScript(const char* text) {
    if (!text || !*text) return std::nullopt;
    std::vector<InputStep> steps;
    int open = 0;
    const std::string all(text);
    size_t at = 0;
    // The "<=" gives a trailing ';' an empty last piece, which ReadStep refuses, so "1:close;" is
    // not a script.
    while (at <= all.size()) {
        size_t end = all.find(';', at);
        if (end == std::string::npos) end = all.size();
        InputStep step;
        if (!ReadStep(all.substr(at, end - at), step)) return std::nullopt;
        // An await, if or endif without a count of its own may follow any step.
        const bool bare = StartsUnit(step) && step.after == 0;
        // Looks back only to the nearest earlier step with the same kind of count in the same
        // unit: "5:close;100ms:close;3:close" fails because 3 is compared with 5 and the ms step
        // is passed over.
        for (auto it = steps.rbegin(); !bare && it != steps.rend() && !StartsUnit(*it); ++it)
            if (it->inMilliseconds == step.inMilliseconds) {
                if (step.after < it->after) return std::nullopt;
                break;
            }
        if (step.kind == InputStep::If) ++open;
        // The post-decrement refuses an endif when no if is open.
        if (step.kind == InputStep::EndIf && open-- == 0) return std::nullopt;
        steps.push_back(step);
        at = end + 1;
    }
    if (open != 0) return std::nullopt;
    return steps;
}

// Depth starts at 1 for the if just before `next`, so nested pairs are stepped over whole; without
// a matching endif the result is script.size().
size_t SkipBranch(const std::vector<InputStep>& script, size_t next) {
    for (int depth = 1; next < script.size(); ++next) {
        if (script[next].kind == InputStep::If) ++depth;
        if (script[next].kind == InputStep::EndIf && --depth == 0) return next + 1;
    }
    return next;
}

const std::vector<InputStep>& ProgramInputScript() {
    // A function-local static is built once, even with several threads calling; an unset or
    // malformed variable leaves no steps.
    static const std::vector<InputStep> script =
        ReadInputScript(std::getenv("KARDOL_INPUT")).value_or(std::vector<InputStep>{});
    return script;
}

} // namespace platform
