#pragma once

#include <string_view>

class City;

// Texts the battle shows on the main panel's status line (Big5).

// A line made in a buffer of its own: it is made in the middle of a world step, which asks the
// heap for nothing.
struct StatusLine {
    // A city's or an officer's name.
    static constexpr int kNameBytes = 20;
    char text[kNameBytes + 13];
    const char* c_str() const { return text; }
};

// The city's name followed by "遭受敵人攻擊".
StatusLine UnderAttackText(const City& city);
// "被擊退", after a routed officer's name.
extern const char RoutedText[];
// The officer's name followed by RoutedText.
StatusLine RoutedLine(std::string_view name);
