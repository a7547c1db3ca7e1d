/*
 * Shows one line of scripted dialogue in a panel built from a GUI layout. The panel holds the
 * speaker's name and portrait, and the text is typed out over successive frames. The constructor
 * copies the text, loads the portrait and registers the box as the game controller's current
 * speech box. TypeSpeechText is meant to run once per frame; it passes through a typing delay,
 * page waits and a final end wait, then tells the owner with code 1. The static OnClick routes
 * left-button presses to the registered box's AdvanceSpeechText, which hurries the typing or ends
 * the box. Close and the destructor remove the registration.
 */
#include "events/SpeechBox.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/ScreenSettings.h"
#include "Program/Startup.h"
#include "engine/AniFrame.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "engine/SurfaceText.h"
#include "events/EventStep.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "platform/Messages.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"

#include <algorithm>
#include <cstring>

namespace {
// Palette indexes of the colour escapes "%1" .. "%9".
constexpr int32_t kEscapeColours[9] = {208, 68, 28, 144, 28, 96, 104, 192, 208};
constexpr int kFontSize = 24;
constexpr int kTextLeft = 32;
constexpr int kTextTop = 49;
constexpr int kGlyphWidth = 24;
constexpr int kLineHeight = 26;
constexpr int kNameWidth = 138;
constexpr int kNameTop = 8;
constexpr int kPortraitX = 92;
constexpr int kPortraitY = 244;
constexpr int kFrontEndDelay = 5;
constexpr int kDefaultSpeed = 5;
constexpr int kSpeedEntries = 10;
const char kPortraitFile[] = "head_l.ani";
} // namespace

// The front end, controller mode 0, always gets 5. Otherwise an out-of-range speed falls back to
// entry 5: a setting of 12 reads Word_Speed[5], while a setting of 3 reads Word_Speed[3].
int32_t SpeechTypingDelay() {
    if (TheGameController && TheGameController->mode == 0) return kFrontEndDelay;
    const int32_t speed = TheScreenSettings ? TheScreenSettings->speechSetting : kDefaultSpeed;
    const int32_t index = speed >= 0 && speed < kSpeedEntries ? speed : kDefaultSpeed;
    return GameParams().Word_Speed[index];
}

SpeechBox::SpeechBox(Widget* root, Window* ownerWindow, EventStep* dialogueStep,
                     std::optional<std::string_view> talk, GuiLayout* layout)
    : owner(ownerWindow), rootWidget(root), step(dialogueStep) {
    if (!layout && TheGameController) layout = TheGameController->win25Layout;
    // Without a layout or background image the panel gets a zero rectangle, and no controls are
    // created.
    GuiImage* background = layout ? layout->elements[0] : nullptr;
    Rect* rect = background
                     ? new Rect(background->left, background->top, background->right, background->bottom)
                     : new Rect(0, 0, 0, 0);
    panel = new GuiPanel(background, rect, root, this, 1, 1, 0);
    if (layout) controls = layout->CreateControls(panel, this);

    const int32_t speaker = Speaker();
    // Speaker 0 loads frame 0 of the portrait file and draws no name. A speaker with no template
    // gets neither name nor portrait.
    const uint8_t* person = speaker ? GeneralTemplate(speaker) : nullptr;
    if (speaker == 0) {
        if (TheResourceStore) portrait = TheResourceStore->LoadAniFrame(kPortraitFile, 0);
    } else if (person) {
        DrawName();
        // The face a speaker talks with, not the one the lists show.
        constexpr uint32_t at = OfficerLayout::kSpeechPortrait;
        // The four template bytes are read low byte first, so 0x05 0x01 0 0 gives portrait 261.
        // Zero or negative numbers load no portrait.
        portraitNumber = static_cast<int32_t>(person[at] | (person[at + 1] << 8) | (person[at + 2] << 16) |
                                              (static_cast<uint32_t>(person[at + 3]) << 24));
        if (portraitNumber > 0 && TheResourceStore)
            portrait = TheResourceStore->LoadAniFrame(kPortraitFile, portraitNumber);
    }
    if (talk) {
        // The copy is capped at kMaxTextBytes, and a terminating zero is appended after it, so
        // text holds at most one byte more than the cap.
        const size_t n = std::min(talk->size(), kMaxTextBytes);
        text.assign(talk->data(), talk->data() + n);
        text.push_back('\0');
        // A zero inside the text ends it, as it would end the original block.
        done = 0;
    } else {
        // With no text the box starts finished: its first frames only count the end wait before
        // the owner is told.
        done = 1;
    }
    if (TheGameController) TheGameController->speechBox = this;
    typingDelay = SpeechTypingDelay();
    if (TheGameController) TheGameController->speechSpeed = static_cast<int16_t>(typingDelay);
    if (TheResourceStore && TheResourceStore->drawList)
        TheResourceStore->drawList->Add(reinterpret_cast<uintptr_t>(panel));
}

SpeechBox::~SpeechBox() {
    if (portrait) FreeAniFrame(portrait);
    // The registration is cleared only while this box is still the current one, so a newer box
    // keeps its own.
    if (TheGameController && TheGameController->speechBox == this) TheGameController->speechBox = nullptr;
}

int SpeechBox::Close(int code) {
    if (TheGameController && TheGameController->speechBox == this) TheGameController->speechBox = nullptr;
    // panel and controls are cleared before the close call, so nothing else in this box refers to
    // them afterwards.
    GuiPanel* p = panel;
    panel = nullptr;
    controls = nullptr;
    return CloseWindowAndPanel(p, code);
}

int32_t SpeechBox::Speaker() const {
    return step ? step->Int(EventStepLayout::kGeneral) : 0;
}

uint8_t SpeechBox::ByteAt(int32_t position) const {
    // Any position past the end reads as 0, so a short or empty text behaves like one that ends
    // there.
    if (position < 0 || static_cast<size_t>(position) >= text.size()) return 0;
    return static_cast<uint8_t>(text[static_cast<size_t>(position)]);
}

void SpeechBox::SetCursorShape(int shape) {
    if (TheMouseCursor) TheMouseCursor->SetShape(shape);
}

void SpeechBox::DrawName() {
    const uint8_t* person = GeneralTemplate(Speaker());
    if (!person || !panel || !panel->surface || !TheBig5Font) return;
    // The buffer is one byte longer than the name field and starts zeroed, so a name that fills
    // the field is still terminated.
    char name[OfficerLayout::kNameBytes + 1] = {};
    std::memcpy(name, person + OfficerLayout::kName, OfficerLayout::kNameBytes);
    const int length = static_cast<int>(std::strlen(name));
    // Names longer than the plate start at its left edge.
    const int x = std::max(0, kTextLeft + (kNameWidth - 12 * length) / 2);
    TheBig5Font->fontSize = kFontSize;
    TheBig5Font->DrawSurfaceText(x, kNameTop, name, panel->surface, colour);
}

void SpeechBox::EndText() {
    SetCursorShape(5);
    done = 1;
    endWait = 0;
}

void SpeechBox::NewLine() {
    column = 0;
    glyphsOnLine = 0;
    ++row;
    ++linesOnPage;
    // Nothing else happens until the page's third line is finished.
    if (linesOnPage < linesPerPage) return;
    // If the text ends right at a full page, the box finishes at once, and that page stays up for
    // the end wait.
    if (ByteAt(textPosition) == 0) {
        done = 1;
        endWait = 0;
    }
    SetCursorShape(5);
    row = 0;
    linesOnPage = 0;
    // The page wait counts from 1; TypeSpeechText turns the page when it reaches kWaitFrames.
    pageWait = 1;
}

void SpeechBox::TypeSpeechText() {
    if (done) {
        // endWait keeps growing, so once it reaches kWaitFrames the owner is told again on every
        // later frame until it closes the box.
        ++endWait;
        if (endWait >= kWaitFrames) {
            SetCursorShape(1);
            // The owner may close this box: nothing of it is touched afterwards.
            if (owner) owner->OnNotify(this, 1);
        }
        return;
    }
    if (pageWait >= 1 && pageWait < kWaitFrames) {
        if (++pageWait == kWaitFrames) {
            // Restoring the background erases the page and the name plate, so the name is drawn
            // again.
            pageWait = 0;
            if (panel) panel->RestoreBackground();
            if (Speaker()) DrawName();
        }
        return;
    }
    // A delay of 5 skips five calls and types on the sixth, giving one glyph every typingDelay + 1
    // frames.
    if (delayCounter < typingDelay) {
        ++delayCounter;
        return;
    }
    delayCounter = 0;
    const uint8_t c = ByteAt(textPosition);
    if (c == 0) {
        EndText();
        return;
    }
    ++textPosition;
    // Bytes of 0x80 and above start a two-byte glyph. Other bytes below 0x80, apart from newline
    // and '%', are passed over without being drawn or moving the column.
    if (c >= 0x80) {
        const uint8_t trail = ByteAt(textPosition);
        // A lead byte without its pair ends the text there.
        if (trail == 0) {
            EndText();
            return;
        }
        ++textPosition;
        const char glyph[3] = {static_cast<char>(c), static_cast<char>(trail), 0};
        if (panel && panel->surface && TheBig5Font) {
            TheBig5Font->fontSize = kFontSize;
            TheBig5Font->DrawSurfaceText(kTextLeft + kGlyphWidth * column, kTextTop + kLineHeight * row,
                                         glyph, panel->surface, colour);
        }
        ++column;
        ++glyphsOnLine;
        if (glyphsOnLine >= glyphsPerLine) {
            // A newline right after a full line is dropped, so it does not leave an empty line.
            if (ByteAt(textPosition) == '\n') ++textPosition;
            NewLine();
        }
    } else if (c == '\n') {
        NewLine();
    } else if (c == '%') {
        const uint8_t which = ByteAt(textPosition);
        if (which == 0) {
            EndText();
            return;
        }
        ++textPosition;
        // "%%" returns to the default colour and "%1" to "%9" pick from the table. Any other byte
        // after '%' is consumed and changes nothing.
        if (which == '%')
            colour = kDefaultColour;
        else if (which >= '1' && which <= '9')
            colour = kEscapeColours[which - '1'];
    }
}

bool SpeechBox::AdvanceSpeechText() {
    const bool wasDone = done != 0;
    if (pageWait > 0) {
        // One frame short of the limit, so the next TypeSpeechText call completes the page turn.
        pageWait = kWaitFrames - 1;
        SetCursorShape(1);
    }
    if (!done) {
        // With the delay counter full, each call types one byte at once. After a page turn the
        // loop goes on typing the whole next page, and it stops when the text ends or a new page
        // wait starts.
        do {
            delayCounter = typingDelay;
            TypeSpeechText();
        } while (!done && pageWait == 0);
    }
    // Only a click on a box that was already finished ends it; a click that merely finishes the
    // typing returns false.
    if (!wasDone) return false;
    SetCursorShape(1);
    // The owner may close the box here: nothing of it is touched after.
    if (owner) owner->OnNotify(this, 1);
    return true;
}

void SpeechBox::DrawSpeechPortrait() {
    if (portrait && TheResourceStore) TheResourceStore->DrawAniFrameBlended(portrait, kPortraitX, kPortraitY);
}

bool SpeechBox::OnClick(uint32_t message) {
    // Shared by all boxes: after the press that ended a box, the next left-button release is
    // swallowed once as well.
    static bool pressSpent = false;
    if (message == platform::WM_LBUTTONUP && pressSpent) {
        pressSpent = false;
        return true;
    }
    if (message != platform::WM_LBUTTONDOWN) return false;
    pressSpent = false;
    SpeechBox* box = TheGameController ? TheGameController->speechBox : nullptr;
    if (box) pressSpent = box->AdvanceSpeechText();
    return pressSpent;
}
