#pragma once

class City;

// Texts the battle shows on the main panel's status line (Big5).

// A city's line, made in its own buffer: it is made in the middle of a battle's step.
struct CityStatusLine {
    static constexpr int kNameBytes = 20;
    char text[kNameBytes + 13];
    const char* c_str() const { return text; }
};

// The city's name followed by "遭受敵人攻擊".
CityStatusLine UnderAttackText(const City& city);
// "被擊退", after a routed officer's name.
extern const char RoutedText[];
