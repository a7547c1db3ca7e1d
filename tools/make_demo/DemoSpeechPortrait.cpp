/*
 * Draws the narrator's speech-box portrait as simple filled shapes and packs it as a single-frame
 * ANI file.
 */
#include "DemoSpeechPortrait.h"

#include "DemoPictures.h"

#include "tools/gamefiles/GameFileWriters.h"

namespace demospeech {

std::vector<uint8_t> SpeechPortraits() {
    // Shapes are painted in order, each covering the ones before it. The face disc spans rows 30
    // to 90, the cap covers its top, and the beard disc centred at row 92 covers the chin.
    DemoPicture face(kWidth, kHeight, Rgb565(40, 50, 70));
    face.Fill(15, 88, 95, kHeight, Rgb565(90, 40, 30)); // robe
    face.Disc(55, 60, 30, Rgb565(225, 180, 140));       // face
    face.Fill(25, 28, 85, 42, Rgb565(30, 30, 40));      // cap
    face.Disc(44, 56, 3, Rgb565(20, 20, 20));           // eyes
    face.Disc(66, 56, 3, Rgb565(20, 20, 20));
    face.Disc(55, 92, 14, Rgb565(200, 200, 200)); // beard
    face.Frame(0, 0, kWidth, kHeight, 4, Rgb565(230, 190, 90));
    gamefiles::AniFrameSpec f{0,       0,           kWidth,
                              kHeight, face.pixels, std::vector<uint8_t>(size_t(kWidth * kHeight), 255)};
    return gamefiles::AniFile({f});
}

} // namespace demospeech
