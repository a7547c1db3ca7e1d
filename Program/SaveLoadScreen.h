#pragma once

#include "Program/FrontEndScreens.h"
#include "Program/StageRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The save and load screen: 16 slots drawn from the controller's labels; save mode writes the
// running game into a slot ("Win27.gui"), load mode loads one ("Win28.gui").
class SaveLoadScreen : public ScreenWindow {
public:
    static constexpr int kSave = 0;
    static constexpr int kLoad = 1;
    static constexpr int kSlots = 16;
    static constexpr int kConfirm = 0x110;
    static constexpr int kCancel = 0x111;

    SaveLoadScreen(Widget* parent, Window* owner, int mode);
    ~SaveLoadScreen() override;

    void OnControlPress(Widget* control, Point* point) override;
    void OnControlClick(Widget* control, Point* point) override;
    void OnControlHover(Widget* control, Point* point) override;

    void ShowSlot(int n, const SaveSlotLabel& label, int colourCode);
    void ResetSlotButton(int n);
    void ComposePendingLabel(int n);
    void Confirm();

    int32_t mode = kSave;
    SaveSlotLabel pending{};
    int32_t selected = -1;
    int32_t hovered = -1;
    // Load mode: slots the player wrote whose set cannot be loaded; their rows say so.
    bool damaged[kSlots] = {};

private:
    // Takes each slot's label as it came in with its game, when it differs from the label file.
    static void TakeSavedLabels();
    // Labels a slot whose set is whole when the label file has no label for it.
    static void RecoverLostLabels();
    // Load mode: finds the written slots that cannot be loaded and gives each a row.
    void MarkDamagedSlots();
    bool SlotUsed(int n) const;
    // Tells the owner, or closes the screen when there is none.
    void Finish(int code);
};

// Copies a NUL-terminated Big5 text into a field of size bytes, ended by a NUL, never splitting a
// double-byte character.
void CopyBig5Bounded(char* out, size_t size, const char* text);

// A slot's label as it is kept beside its game: the 56 bytes of its record in "RecordLabel.sav".
std::vector<uint8_t> SlotLabelBytes(const SaveSlotLabel& label);
// None unless the bytes are one whole label.
std::optional<SaveSlotLabel> SlotLabelFromBytes(std::span<const uint8_t> bytes);

// The word a damaged slot's row adds to its stage name: "損壞".
extern const char DamagedSlotWord[];

// The message shown when a slot's save set cannot be written or read.
extern const char SaveFailedFormat[];
extern const char LoadFailedFormat[];
