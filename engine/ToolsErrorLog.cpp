#include "engine/ToolsErrorLog.h"

#include "engine/Tools.h"
#include "platform/Files.h"

#include <cstdio>

bool& ErrorLogStarted() {
    static bool started = false;
    return started;
}

void Zu_Tools::WriteErrorLog(const char* text1, const char* text2, int32_t number1, int32_t number2,
                             int32_t number3, int32_t number4, int32_t enable) {
    if (enable != 1) return;
    bool& started = ErrorLogStarted();
    const char* mode = started ? "a" : "w";
    started = true;
    FILE* file = platform::fopen("Error.lst", mode);
    if (!file) return;
    if (text1 || text2) {
        std::fprintf(file, "\n%s,%s,%d,%d,%d,%d", text1 ? text1 : "(null)", text2 ? text2 : "(null)", number1,
                     number2, number3, number4);
    }
    std::fclose(file);
}
