#include "engine/ToolsErrorLog.h"

#include "engine/Tools.h"
#include "platform/Files.h"

#include <cstdio>
#include <string>

bool& ErrorLogStarted() {
    static bool started = false;
    return started;
}

void Zu_Tools::WriteErrorLog(const char* text1, const char* text2, int32_t number1, int32_t number2,
                             int32_t number3, int32_t number4, int32_t enable) {
    if (enable != 1) return;
    bool& started = ErrorLogStarted();
    const bool first = !started;
    started = true;
    std::string line;
    if (text1 || text2) {
        const int n = std::snprintf(nullptr, 0, "\n%s,%s,%d,%d,%d,%d", text1 ? text1 : "(null)",
                                    text2 ? text2 : "(null)", number1, number2, number3, number4);
        std::string formatted(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
        std::snprintf(formatted.data(), formatted.size(), "\n%s,%s,%d,%d,%d,%d", text1 ? text1 : "(null)",
                      text2 ? text2 : "(null)", number1, number2, number3, number4);
        formatted.pop_back();
        // A text file: each line end is written as CR LF.
        for (char c : formatted) {
            if (c == '\n') line += '\r';
            line += c;
        }
    }
    // The run's first line replaces the log whole; later ones are added whole. A crash or a full
    // disk leaves the log as it was before the line, never part of one.
    if (first)
        platform::WriteFileAtomic("Error.lst", line.data(), line.size());
    else if (!line.empty())
        platform::AppendFileWhole("Error.lst", line.data(), line.size());
}
