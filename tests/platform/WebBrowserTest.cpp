// How the browser's "open" command text is split into the program and the folder it starts in.
#include "platform/WebBrowser.h"

#include <gtest/gtest.h>

namespace {

TEST(WebBrowser, OpenCommandSplitsAtTheLastBackslashAndEndsAtAQuote) {
    struct Case {
        const char* text;
        const char* folder;
        const char* program;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\Web\\web.exe\" -nohome", "\"C:\\Program Files\\Web\\", "web.exe"},
        {"C:\\web.exe", "C:\\", "web.exe"},
        {"/usr/bin/firefox", "", "/usr/bin/firefox"},
        {"\"C:\\Web\\\" %1", "\"C:\\Web\\", ""},
        {"", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const platform::OpenCommand c = platform::ParseOpenCommand(k.text);
        EXPECT_EQ(c.folder, k.folder);
        EXPECT_EQ(c.program, k.program);
    }
}

} // namespace
