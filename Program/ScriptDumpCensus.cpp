#include "Program/ScriptDumpCensus.h"

#include "Program/AutoplaySlots.h"
#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "platform/ScriptMarks.h"
#include "troops/Troop.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

void WriteCensusBeside(const char* file) {
    const std::string name = std::string(file) + ".txt";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    const GameController* c = TheGameController;
    out << "mode " << (c ? int(c->mode) : -1) << " scene " << (c ? int(c->scene) : -1) << " running "
        << (c ? int(c->running) : -1) << " result " << platform::ScriptMark("result") << " selected";
    if (c && c->selection)
        for (Troop* t : ListValues<Troop>(*c->selection))
            out << " " << t->UnitId();
    out << "\n" << WorldCensus(true);
    if (!out) std::fprintf(stderr, "KARDOL_INPUT: the census \"%s\" could not be written\n", name.c_str());
}

} // namespace

void InstallScriptDumpCensus() {
    platform::SetScriptDumpHook(WriteCensusBeside);
}
