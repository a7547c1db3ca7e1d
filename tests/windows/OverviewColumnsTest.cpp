// The overview's tables on the crossing stage, whose names are the demo's longest ("Willow Keep",
// "Cobalt Guard"): each name cell is drawn with its text whole, clear of the cell's right edge,
// where a cut name runs up to it.
#include "DemoBattleFixture.h"
#include "DemoCapture.h"
#include "DemoStage.h"

#include "platform/Present.h"
#include "tests/support/seams/PresentSeams.h"
#include "windows/main/Win37Window.h"

namespace {

class OverviewColumns : public DemoBattleFixture {
protected:
    const char* StageFile() const override { return "stage03.stg"; }
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoStageAs(where, "stage03", democapture::kStageNumber, nullptr, error,
                                     democapture::ReworkForCapture))
            << error;
    }

    // The presented frame after a few frames.
    static platform::PresentedFrame Shown() {
        platform::PresentedFrame shown;
        platform::SetPresentObserver([&](const platform::PresentedFrame& f) { shown = f; });
        for (int n = 0; n < 8; ++n)
            Frame();
        platform::SetPresentObserver(nullptr);
        return shown;
    }

    // Light text pixels (white or the marked rows' yellow) in columns [x0, x1) of the cell's rows.
    static int Ink(const platform::PresentedFrame& f, const Widget* cell, int x0, int x1) {
        int left = 0, top = 0;
        for (const Widget* p = cell->parent; p; p = p->parent) {
            left += p->rect.left;
            top += p->rect.top;
        }
        int n = 0;
        for (int y = top + cell->rect.top; y < top + cell->rect.bottom; ++y)
            for (int x = left + x0; x < left + x1; ++x) {
                const uint16_t p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
                n += (p >> 11) > 24 && ((p >> 5) & 0x3F) > 48;
            }
        return n;
    }
};

} // namespace

TEST_F(OverviewColumns, TheLongestPlaceAndKingdomNamesShowWhole) {
    ClickControl(MenuButton(0x102));
    Win37Window* w = MainPanel()->overview;
    ASSERT_NE(w, nullptr);
    const struct {
        int page, column;
        const char* longest;
    } cases[] = {{0, Win37Window::kOfficerColumns - 1, "Willow Keep"}, // MY OFFICERS: WHERE
                 {3, 0, "Willow Keep"},                                // ALL CITIES: CITY
                 {3, 2, "Cobalt Guard"}};                              // ALL CITIES: KINGDOM
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longest);
        ClickControl(w->Control(0x101 + c.page));
        const platform::PresentedFrame f = Shown();
        ASSERT_EQ(f.width, 800);
        LinkList* table = w->officerView ? w->officerControls : w->cityControls;
        const int columns = w->officerView ? Win37Window::kOfficerColumns : Win37Window::kCityColumns;
        int found = 0;
        for (int r = 0; r < Win37Window::kRows; ++r) {
            const int id = 0x200 + r * columns + c.column;
            if (LabelText(table, id) != c.longest) continue;
            ++found;
            const Widget* cell = Control(table, id);
            ASSERT_NE(cell, nullptr);
            EXPECT_GT(Ink(f, cell, cell->rect.left, cell->rect.right), 50) << "the name is drawn";
            EXPECT_EQ(Ink(f, cell, cell->rect.right - 3, cell->rect.right), 0) << "the name is cut";
        }
        EXPECT_GT(found, 0);
    }
}
