#include "Program/ScriptDumpCensus.h"

#include "Program/AutoplaySlots.h"
#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "gui/RootWidget.h"
#include "gui/Window.h"
#include "platform/Files.h"
#include "platform/ScriptMarks.h"
#include "platform/Time.h"
#include "troops/Troop.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <sstream>
#include <string>
#include <typeinfo>

namespace {

// The windows whose panels hang on the root, front-most first, each by its class ("~" before a
// hidden one): what stands on the screen, and what a battle that has ended left behind.
std::string RootWindows() {
    std::string out = "windows";
    LinkList* children = TheRootWidget ? TheRootWidget->children : nullptr;
    for (int i = 0; children && i < children->GetCount(); ++i) {
        const auto* w = reinterpret_cast<const Widget*>(children->GetAt(i));
        if (!w) continue;
        out += w->visible ? " " : " ~";
        if (!w->listener) {
            out += "-";
            continue;
        }
        const char* raw = typeid(*w->listener).name();
        int status = 0;
        char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
        out += status == 0 && name ? name : raw;
        std::free(name);
    }
    return out;
}

void WriteCensusBeside(const char* file) {
    const std::string name = std::string(file) + ".txt";
    std::ostringstream out;
    const GameController* c = TheGameController;
    out << "mode " << (c ? int(c->mode) : -1) << " scene " << (c ? int(c->scene) : -1) << " running "
        << (c ? int(c->running) : -1) << " result " << platform::ScriptMark("result");
    // The game's clock, read without moving it: two runs of one script must agree on it to the
    // millisecond, or a draw that looks at the seconds parts them later.
    out << " clock " << platform::PeekTime();
    if (c) {
        // The view's corner and the hot-key groups in use, members by unit id.
        out << " view " << c->viewLeft << " " << c->viewTop << " group " << int(c->currentGroup) << " groups";
        for (int g = 0; g < 10; ++g) {
            if (!c->groups[g] || c->groups[g]->GetCount() == 0) continue;
            out << " g" << g << ":";
            const char* comma = "";
            for (Troop* t : ListValues<Troop>(*c->groups[g])) {
                out << comma << t->UnitId();
                comma = ",";
            }
        }
    }
    out << " selected";
    if (c && c->selection)
        for (Troop* t : ListValues<Troop>(*c->selection))
            out << " " << t->UnitId();
    out << "\n" << RootWindows() << "\n" << WorldCensus(true);
    const std::string text = out.str();
    if (!platform::WriteFileAtomicAt(name, text.data(), text.size()))
        std::fprintf(stderr, "KARDOL_INPUT: the census \"%s\" could not be written\n", name.c_str());
}

} // namespace

void InstallScriptDumpCensus() {
    platform::SetScriptDumpHook(WriteCensusBeside);
}
