// The editor's table dialog over the records of the demo folder: what the grid shows, what typing
// and the buttons do to the records, the row buttons' child dialogs and the scroll bars.
#include "TableDialogFixture.h"

#include "platform/Big5.h"
#include "platform/ImGuiFont.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"

#include <imgui.h>

#include <cfloat>
#include <cstring>
#include <set>
#include <vector>

// The dialog's selection, scroll positions and the dialogs opened from its rows.
struct TableDialogProbe {
    static int SelectedRow(const TableDialog* d) { return d->selectedRow; }
    static DataSet* SelectedRecord(const TableDialog* d) { return d->selectedRecord; }
    static int Horizontal(const TableDialog* d) { return d->horizontal; }
    static int Vertical(const TableDialog* d) { return d->vertical; }
    static LinkList& Children(TableDialog* d) { return d->children; }
    static int Columns(TableDialog* d) { return d->ColumnCount(); }
    static const char* Heading(TableDialog* d, int field) { return d->ColumnSource()->names[field]; }
};

namespace {

using platform::SB_HORZ;
using platform::SB_VERT;

// 都市參考表, 都市總表, 客棧牢房表
const char kCityTemplatesCaption[] = "\xb3\xa3\xa5\xab\xb0\xd1\xa6\xd2\xaa\xed";
const char kStageCitiesCaption[] = "\xb3\xa3\xa5\xab\xc1\x60\xaa\xed";
const char kSecondListCaption[] = "\xab\xc8\xb4\xcc\xa8\x63\xa9\xd0\xaa\xed";
// 新增城市
const char kNewCity[] = "\xb7\x73\xbc\x57\xab\xb0\xa5\xab";

constexpr int kGoldColumn = 5; // the city's gold is its sixth field

class TableDialogTest : public TableDialogFixture {
protected:
    // At least `count` city templates, added through the dialog's own "new" button.
    TableDialog* CityTemplates(int count) {
        TableDialog* d = Open(103, Scenario().cityTemplates, &Scenario());
        while (Scenario().cityTemplates.GetCount() < count)
            platform::ClickDlgItem(d->dialog, TableDialog::kNewButton);
        return d;
    }
    static City* Template(int i) { return reinterpret_cast<City*>(Scenario().cityTemplates.GetAt(i)); }
    static std::set<int> ShownFields(TableDialog* d);
};

TEST_F(TableDialogTest, TheGridShowsTheSchemaNamesAndTheRecordsValues) {
    ASSERT_GE(Scenario().cityTemplates.GetCount(), 1);
    TableDialog* d = Open(103, Scenario().cityTemplates, &Scenario());
    std::vector<platform::DialogView> views;
    const platform::DialogView* v = View(d->dialog, views);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->caption, kCityTemplatesCaption);
    EXPECT_TRUE(v->visible);
    EXPECT_FALSE(v->modal);

    const City* first = Template(0);
    const int count = Scenario().cityTemplates.GetCount();
    for (int c = 0; c < TableDialog::kGridColumns; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Cell(d, 0, c), first->names[c]);
        const SchemaField f = first->schema.Field(uint32_t(c));
        const std::string value = f.type == kFieldText ? std::string(first->Text(f.offset, f.bytes))
                                                       : std::to_string(first->Int(f.offset));
        EXPECT_EQ(Cell(d, 1, c), value);
    }
    for (int r = 0; r < TableDialog::kDataRows; ++r) {
        const std::string name = r < count ? std::string(Template(r)->Caption()) : std::string();
        EXPECT_EQ(Cell(d, r + 1, 0), name) << r;
    }
    // Nothing selected: the last record is the selection.
    EXPECT_EQ(TableDialogProbe::SelectedRow(d), -1);
    EXPECT_EQ(TableDialogProbe::SelectedRecord(d), Template(count - 1));
    // Ranges: a row per record, a column per field but the first.
    EXPECT_EQ(v->scrollMin[SB_VERT], 0);
    EXPECT_EQ(v->scrollMax[SB_VERT], count - 1);
    EXPECT_EQ(v->scrollMax[SB_HORZ], int(first->schema.FieldCount()) - 2);
}

TEST_F(TableDialogTest, TypingAltersTheRecordAtOnceAndCancelKeepsIt) {
    TableDialog* d = Open(103, Scenario().cityTemplates, &Scenario());
    City* city = Template(0);
    Type(d, 1, kGoldColumn, "4321");
    EXPECT_EQ(city->Int(CityLayout::kGold), 4321);
    Type(d, 1, 0, "Newtown");
    EXPECT_EQ(city->Caption(), "Newtown");
    // A name longer than its field is cut to the field with its zero byte.
    Type(d, 1, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(city->Caption(), "ABCDEFGHIJKLMNOPQRS");
    Type(d, 1, kGoldColumn, "not a number");
    EXPECT_EQ(city->Int(CityLayout::kGold), 0);
    Type(d, 1, kGoldColumn, "-75");

    const platform::HWND handle = d->dialog;
    platform::ClickDlgItem(handle, TableDialog::kCancel);
    EXPECT_EQ(WindowList->GetCount(), 0);
    std::vector<platform::DialogView> views;
    EXPECT_EQ(View(handle, views), nullptr);
    EXPECT_EQ(city->Int(CityLayout::kGold), -75);
}

TEST_F(TableDialogTest, OkWritesTheShownCellsBack) {
    TableDialog* d = Open(103, Scenario().cityTemplates, &Scenario());
    City* city = Template(0);
    // A text set by the program itself (no typing) still reaches the record on OK.
    platform::SetDlgItemTextA(d->dialog, TableDialog::kGridIds[1][kGoldColumn], "777");
    platform::ClickDlgItem(d->dialog, TableDialog::kOk);
    EXPECT_EQ(city->Int(CityLayout::kGold), 777);
    EXPECT_EQ(WindowList->GetCount(), 0);
}

TEST_F(TableDialogTest, NewInsertsAboveTheSelectedRowOrAppends) {
    TableDialog* d = CityTemplates(5);
    std::vector<City*> before;
    for (int i = 0; i < Scenario().cityTemplates.GetCount(); ++i)
        before.push_back(Template(i));
    platform::ClickDlgItem(d->dialog, TableDialog::kFirstRadio + 3);
    EXPECT_EQ(TableDialogProbe::SelectedRow(d), 3);
    EXPECT_EQ(TableDialogProbe::SelectedRecord(d), before[3]);
    platform::ClickDlgItem(d->dialog, TableDialog::kNewButton);
    ASSERT_EQ(Scenario().cityTemplates.GetCount(), int(before.size()) + 1);
    EXPECT_EQ(Template(3)->Caption(), kNewCity);
    EXPECT_EQ(Template(4), before[3]);
    EXPECT_EQ(Template(2), before[2]);
    EXPECT_EQ(Scenario().cityTemplates.Last(), reinterpret_cast<uintptr_t>(before.back()));

    // "最後" selects the last record; "新增" then appends.
    platform::ClickDlgItem(d->dialog, TableDialog::kLastButton);
    EXPECT_EQ(TableDialogProbe::SelectedRow(d), TableDialog::kLastSelected);
    EXPECT_EQ(TableDialogProbe::SelectedRecord(d), before.back());
    platform::ClickDlgItem(d->dialog, TableDialog::kNewButton);
    EXPECT_EQ(Template(Scenario().cityTemplates.GetCount() - 1)->Caption(), kNewCity);
    EXPECT_EQ(TableDialogProbe::SelectedRecord(d), Template(Scenario().cityTemplates.GetCount() - 1));
}

TEST_F(TableDialogTest, DeleteRemovesTheSelectedRecordOrTheLast) {
    TableDialog* d = CityTemplates(4);
    const int count = Scenario().cityTemplates.GetCount();
    City* last = Template(count - 1);
    City* second = Template(1);
    platform::ClickDlgItem(d->dialog, TableDialog::kDeleteButton);
    EXPECT_EQ(Scenario().cityTemplates.GetCount(), count - 1);
    EXPECT_FALSE(Scenario().cityTemplates.ContainsPtr(reinterpret_cast<uintptr_t>(last)));
    if (count <= TableDialog::kDataRows) EXPECT_EQ(Cell(d, count, 0), ""); // its row is empty

    platform::ClickDlgItem(d->dialog, TableDialog::kFirstRadio + 1);
    platform::ClickDlgItem(d->dialog, TableDialog::kDeleteButton);
    EXPECT_EQ(Scenario().cityTemplates.GetCount(), count - 2);
    EXPECT_FALSE(Scenario().cityTemplates.ContainsPtr(reinterpret_cast<uintptr_t>(second)));
    EXPECT_EQ(Cell(d, 2, 0), Template(1)->Caption());
}

TEST_F(TableDialogTest, DeletingTheTopRecordLeavesTheNextOnTop) {
    TableDialog* d = CityTemplates(10);
    platform::ScrollDialog(d->dialog, SB_VERT, platform::SB_LINEDOWN, 0);
    ASSERT_EQ(TableDialogProbe::Vertical(d), 1);
    City* next = Template(2);
    platform::ClickDlgItem(d->dialog, TableDialog::kFirstRadio);
    platform::ClickDlgItem(d->dialog, TableDialog::kDeleteButton);
    EXPECT_EQ(Cell(d, 1, 0), next->Caption());
    EXPECT_EQ(TableDialogProbe::SelectedRecord(d), next);

    // Down to one record and then none: the grid empties and deleting from nothing changes nothing.
    while (Scenario().cityTemplates.GetCount() > 0)
        platform::ClickDlgItem(d->dialog, TableDialog::kDeleteButton);
    EXPECT_EQ(TableDialogProbe::SelectedRecord(d), nullptr);
    EXPECT_EQ(Cell(d, 1, 0), "");
    EXPECT_NE(Cell(d, 0, 0), "");
    platform::ClickDlgItem(d->dialog, TableDialog::kDeleteButton);
    EXPECT_EQ(Scenario().cityTemplates.GetCount(), 0);
}

TEST_F(TableDialogTest, ScrollBarsMoveByTheirCodes) {
    TableDialog* d = CityTemplates(20);
    const int count = Scenario().cityTemplates.GetCount();
    const int columns = int(Template(0)->schema.FieldCount());
    struct Case {
        int bar, code, position, from, to;
    };
    // A page across is what the grid shows, fourteen fields or as few as fit whole: right, the
    // first field out of view comes first; left, the field before the first in view comes last.
    constexpr int kPage = -1;
    const Case cases[] = {
        {SB_VERT, platform::SB_LINEDOWN, 0, 0, 1},
        {SB_VERT, platform::SB_LINEDOWN, 0, count - 7, count - 7},
        {SB_VERT, platform::SB_LINEUP, 0, 0, 0},
        {SB_VERT, platform::SB_LINEUP, 0, 5, 4},
        {SB_VERT, platform::SB_PAGEDOWN, 0, 0, 7},
        {SB_VERT, platform::SB_PAGEDOWN, 0, count - 9, count - 7},
        {SB_VERT, platform::SB_PAGEUP, 0, 3, 0},
        {SB_VERT, platform::SB_PAGEUP, 0, 10, 3},
        {SB_VERT, platform::SB_THUMBTRACK, 6, 0, 6},
        {SB_VERT, platform::SB_THUMBPOSITION, 6, 0, 0},
        {SB_VERT, platform::SB_TOP, 0, 9, 0},
        {SB_VERT, platform::SB_BOTTOM, 0, 0, count - 7},
        {SB_HORZ, platform::SB_LINEDOWN, 0, 0, 1},
        {SB_HORZ, platform::SB_LINEDOWN, 0, columns - 15, columns - 15},
        {SB_HORZ, platform::SB_LINEUP, 0, 0, 0},
        {SB_HORZ, platform::SB_PAGEDOWN, 0, 0, kPage},
        {SB_HORZ, platform::SB_PAGEDOWN, 0, columns - 20, columns - 15},
        {SB_HORZ, platform::SB_PAGEUP, 0, 20, kPage},
        {SB_HORZ, platform::SB_PAGEUP, 0, 5, 0},
        {SB_HORZ, platform::SB_THUMBPOSITION, 30, 0, 30},
        {SB_HORZ, platform::SB_THUMBTRACK, 30, 0, 0},
        {SB_HORZ, platform::SB_TOP, 0, 9, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "bar " << k.bar << " code " << k.code << " from " << k.from);
        // Start from the case's position through the thumb.
        platform::ScrollDialog(d->dialog, SB_VERT, platform::SB_THUMBTRACK, k.bar == SB_VERT ? k.from : 0);
        platform::ScrollDialog(d->dialog, SB_HORZ, platform::SB_THUMBPOSITION, k.bar == SB_HORZ ? k.from : 0);
        int to = k.to;
        if (to == kPage && k.code == platform::SB_PAGEDOWN) {
            const std::set<int> before = ShownFields(d);
            ASSERT_FALSE(before.empty());
            to = *before.rbegin();
        }
        platform::ScrollDialog(d->dialog, k.bar, k.code, k.position);
        const int at = k.bar == SB_VERT ? TableDialogProbe::Vertical(d) : TableDialogProbe::Horizontal(d);
        if (to == kPage) {
            to = at;
            const std::set<int> after = ShownFields(d);
            EXPECT_LT(at, k.from);
            for (int f = at + 1; f <= k.from; ++f)
                EXPECT_EQ(after.count(f), 1u) << "field " << f << " skipped";
        }
        EXPECT_EQ(at, to);
        std::vector<platform::DialogView> views;
        const platform::DialogView* v = View(d->dialog, views);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->scrollPos[k.bar], to);
        if (k.bar == SB_VERT) {
            EXPECT_EQ(Cell(d, 1, 0), Template(to)->Caption());
        } else {
            // The name stays in the first column; the others show the fields from the position on.
            EXPECT_EQ(Cell(d, 0, 0), Template(0)->names[0]);
            EXPECT_EQ(Cell(d, 0, 1), Template(0)->names[to + 1]);
            const SchemaField f = Template(0)->schema.Field(uint32_t(to + 1));
            if (f.type == kFieldInt) EXPECT_EQ(Cell(d, 1, 1), std::to_string(Template(0)->Int(f.offset)));
        }
    }
}

TEST_F(TableDialogTest, TypingInAScrolledGridWritesTheFieldsInView) {
    TableDialog* d = CityTemplates(20);
    platform::ScrollDialog(d->dialog, SB_VERT, platform::SB_PAGEDOWN, 0);
    platform::ScrollDialog(d->dialog, SB_HORZ, platform::SB_THUMBPOSITION, kGoldColumn - 2);
    // Column 2 now shows the gold of the record eight rows down.
    Type(d, 2, 2, "909");
    EXPECT_EQ(Template(8)->Int(CityLayout::kGold), 909);
    EXPECT_NE(Template(0)->Int(CityLayout::kGold), 909);
}

TEST_F(TableDialogTest, RowButtonsOpenChildTablesOnceAndClosingAParentClosesThem) {
    ASSERT_GE(Scenario().stageCities.GetCount(), 1);
    TableDialog* cities = Open(100, Scenario().stageCities, &Scenario());
    std::vector<platform::DialogView> views;
    EXPECT_EQ(View(cities->dialog, views)->caption, kStageCitiesCaption);
    // The table names the city columns even though the scenario's own header is a stage record.
    EXPECT_EQ(Cell(cities, 0, 0), StageCity(0)->names[0]);
    EXPECT_EQ(Cell(cities, 0, kGoldColumn), StageCity(0)->names[kGoldColumn]);

    City* city = StageCity(0);
    platform::ClickDlgItem(cities->dialog, TableDialog::kChildButtonIds[0]);
    ASSERT_EQ(TableDialogProbe::Children(cities).GetCount(), 1);
    auto* generals = reinterpret_cast<TableDialog*>(TableDialogProbe::Children(cities).GetAt(0));
    EXPECT_EQ(generals->Records(), city->childList);
    EXPECT_EQ(generals->Kind(), TableDialog::kChildKind);
    EXPECT_EQ(View(generals->dialog, views)->caption, std::string(city->Caption()));
    // The second press finds the open one.
    platform::ClickDlgItem(cities->dialog, TableDialog::kChildButtonIds[0]);
    EXPECT_EQ(TableDialogProbe::Children(cities).GetCount(), 1);
    EXPECT_EQ(WindowList->GetCount(), 2);

    platform::ClickDlgItem(cities->dialog, TableDialog::kSecondButtonIds[0]);
    ASSERT_EQ(TableDialogProbe::Children(cities).GetCount(), 2);
    auto* subCastles = reinterpret_cast<TableDialog*>(TableDialogProbe::Children(cities).GetAt(1));
    EXPECT_EQ(subCastles->Records(), city->secondList);
    EXPECT_EQ(subCastles->Kind(), TableDialog::kSecondListKind);
    EXPECT_EQ(View(subCastles->dialog, views)->caption, kSecondListCaption);
    // A sub-castle added from its table, and its generals' table from its row.
    platform::ClickDlgItem(subCastles->dialog, TableDialog::kNewButton);
    ASSERT_GE(city->secondList->GetCount(), 1);
    platform::ClickDlgItem(subCastles->dialog, TableDialog::kChildButtonIds[0]);
    ASSERT_EQ(TableDialogProbe::Children(subCastles).GetCount(), 1);
    EXPECT_EQ(WindowList->GetCount(), 4);

    // Closing the top closes the whole tree; a child closed by itself leaves its parent alone.
    platform::ClickDlgItem(generals->dialog, TableDialog::kCancel);
    EXPECT_EQ(WindowList->GetCount(), 3);
    EXPECT_EQ(TableDialogProbe::Children(cities).GetCount(), 1);
    platform::ClickDlgItem(cities->dialog, TableDialog::kCancel);
    EXPECT_EQ(WindowList->GetCount(), 0);
    EXPECT_TRUE(platform::DescribeDialogs().empty());
}

TEST_F(TableDialogTest, TheEventListOpensAnEventsStepsUnderTheEventsName) {
    Zu_StageSet* stage = TheBattleMap->stageSet;
    ASSERT_NE(stage->events, nullptr);
    ASSERT_GE(stage->events->GetCount(), 1) << "the demo stage has events";
    TableDialog* events = Open(TableDialog::kEventKind, *stage->events, stage);
    std::vector<platform::DialogView> views;
    EXPECT_EQ(View(events->dialog, views)->caption, "\xa8\xc6\xa5\xf3\xa6\x43\xaa\xed"); // 事件列表
    auto* event = reinterpret_cast<DataSet*>(stage->events->GetAt(0));
    EXPECT_EQ(Cell(events, 1, 0), event->Caption());
    platform::ClickDlgItem(events->dialog, TableDialog::kChildButtonIds[0]);
    ASSERT_EQ(TableDialogProbe::Children(events).GetCount(), 1);
    auto* steps = reinterpret_cast<TableDialog*>(TableDialogProbe::Children(events).GetAt(0));
    EXPECT_EQ(steps->Kind(), TableDialog::kEventStepKind);
    EXPECT_EQ(steps->Records(), event->childList);
    EXPECT_EQ(View(steps->dialog, views)->caption, std::string(event->Caption()));
    // OK on the list writes it back and takes the steps' table with it.
    platform::ClickDlgItem(events->dialog, TableDialog::kOk);
    EXPECT_EQ(WindowList->GetCount(), 0);
}

TEST_F(TableDialogTest, DeletingARecordClosesTheTablesOverItsLists) {
    Kingdom* kingdom = reinterpret_cast<Kingdom*>(TheBattleMap->stageSet->kingdoms->GetAt(0));
    ASSERT_GE(kingdom->cities.GetCount(), 1);
    City* city = reinterpret_cast<City*>(kingdom->cities.GetAt(0));
    TableDialog* cities = Open(TableDialog::kChildKind, kingdom->cities, kingdom);
    // The stage's city table, with the same city selected there.
    TableDialog* all = Open(100, Scenario().stageCities, &Scenario());
    const int row = [&] {
        for (int r = 0; r < TableDialog::kDataRows; ++r)
            if (Scenario().stageCities.GetAt(r) == reinterpret_cast<uintptr_t>(city)) return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    platform::ClickDlgItem(all->dialog, TableDialog::kFirstRadio + row);
    ASSERT_EQ(TableDialogProbe::SelectedRecord(all), city);
    platform::ClickDlgItem(cities->dialog, TableDialog::kChildButtonIds[0]);
    platform::ClickDlgItem(cities->dialog, TableDialog::kSecondButtonIds[0]);
    ASSERT_EQ(WindowList->GetCount(), 4);

    const int count = kingdom->cities.GetCount();
    platform::ClickDlgItem(cities->dialog, TableDialog::kFirstRadio);
    platform::ClickDlgItem(cities->dialog, TableDialog::kDeleteButton);
    EXPECT_EQ(kingdom->cities.GetCount(), count - 1);
    EXPECT_EQ(WindowList->GetCount(), 2); // the city's generals and sub-castles closed
    EXPECT_EQ(TableDialogProbe::Children(cities).GetCount(), 0);
    // The other table lets go of the removed city: its buttons act on what is there now.
    platform::ClickDlgItem(all->dialog, TableDialog::kDeleteButton);
    EXPECT_NE(TableDialogProbe::SelectedRecord(all), city);
    platform::ClickDlgItem(all->dialog, TableDialog::kChildButtonIds[0]);
    EXPECT_EQ(Cell(all, 1, 0), reinterpret_cast<City*>(Scenario().stageCities.GetAt(0))->Caption());
}

TEST_F(TableDialogTest, RefreshReadsEveryCityBackFromItsTemplate) {
    Kingdom* kingdom = reinterpret_cast<Kingdom*>(TheBattleMap->stageSet->kingdoms->GetAt(0));
    ASSERT_NE(kingdom, nullptr);
    ASSERT_GE(kingdom->cities.GetCount(), 1);
    City* city = reinterpret_cast<City*>(kingdom->cities.GetAt(0));
    // A template for the city, found by its index.
    City* model = nullptr;
    for (City* t : ListValues<City>(Scenario().cityTemplates))
        if (t->Int(CityLayout::kIndex) == city->Int(CityLayout::kIndex)) model = t;
    ASSERT_NE(model, nullptr) << "the demo's city has its template";
    TableDialog* d = Open(TableDialog::kChildKind, kingdom->cities, kingdom);
    Type(d, 1, kGoldColumn, "1");
    ASSERT_EQ(city->Int(CityLayout::kGold), 1);
    platform::ClickDlgItem(d->dialog, TableDialog::kRefreshButton);
    EXPECT_EQ(city->Int(CityLayout::kGold), model->Int(CityLayout::kGold));
    EXPECT_EQ(Cell(d, 1, kGoldColumn), std::to_string(model->Int(CityLayout::kGold)));
}

TEST_F(TableDialogTest, MessagesOfWindowsNotInTheListAreLeftAlone) {
    TableDialog* d = Open(103, Scenario().cityTemplates, &Scenario());
    const platform::HWND handle = d->dialog;
    WindowList->RemoveValue(reinterpret_cast<uintptr_t>(d));
    EXPECT_EQ(TableDialog::DialogProc(handle, platform::WM_COMMAND, TableDialog::kCancel, 0), 0);
    EXPECT_EQ(TableDialog::DialogProc(handle, platform::WM_INITDIALOG, 0, 0), 1);
    delete d;
}

// A record with a float column, which none of the game's tables has.
class FloatRecord : public DataSet {
public:
    static constexpr uint32_t kWords[] = {4, 3, kFieldText, 2, kFieldFloat, kFieldInt};
    static constexpr const char* kNames[] = {"name", "rate", "count"};
    explicit FloatRecord(float rate) {
        InitRecord(FieldSchema(kWords), kNames);
        SetText(0, 8, "row");
        std::memcpy(block + 8, &rate, 4);
    }
    float Rate() const {
        float v = 0;
        std::memcpy(&v, block + 8, 4);
        return v;
    }
};

TEST(TableDialogFloat, FloatsShowTheirThousandthsOnlyWhenThereAreAny) {
    struct Case {
        float value;
        const char* shown;
    };
    const Case cases[] = {
        {1.05f, "1.050"},     {2.0f, "2"},        {0.0f, "0"},    {0.5f, "0.500"},
        {12.3456f, "12.346"}, {-1.25f, "-1.250"}, {0.0004f, "0"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FormatTableFloat(k.value), k.shown) << k.value;
}

TEST_F(TableDialogTest, AFloatColumnShowsAndTakesDecimals) {
    FloatRecord a(1.05f), b(2.0f);
    LinkList rows;
    rows.Add(reinterpret_cast<uintptr_t>(&a));
    rows.Add(reinterpret_cast<uintptr_t>(&b));
    TableDialog* d = Open(TableDialog::kChildKind, rows, nullptr);
    EXPECT_EQ(Cell(d, 0, 1), "rate");
    EXPECT_EQ(Cell(d, 1, 1), "1.050");
    EXPECT_EQ(Cell(d, 2, 1), "2");
    Type(d, 2, 1, "3.25");
    EXPECT_FLOAT_EQ(b.Rate(), 3.25f);
    platform::ClickDlgItem(d->dialog, TableDialog::kCancel);
}

// A name shows whole in its cell, in the face the dialogs are drawn with, however long it is:
// typed into the grid it widens the name column at once, and no control of the dialog then
// leaves it or lies over another (each must still take its own clicks).
TEST_F(TableDialogTest, ANameShowsWholeAndEveryControlKeepsItsOwnPlace) {
    const std::string names[] = {
        "Red Keep",
        "WWWWWWWWWWWWWWWWWWW", // the widest Latin letters, as many as the field holds
        "\xaa\x46\xa6\x5e\xa4\xd1\xa4\x55\xb2\xc4\xa4\x40\xb3\xa3\xab\xb0", // 東回天下第一都城
    };
    TableDialog* d = Open(100, Scenario().stageCities, &Scenario());
    ASSERT_GE(Scenario().stageCities.GetCount(), 1);
    // The dialog's face: 10 points at 96 dots an inch; a dialog unit across is an eighth of it.
    const float face = 13, unit = face / 8, framePadding = 3;
    ImFont* font = platform::SharedImGuiAtlas()->Fonts[0];
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Type(d, 1, 0, name);
        EXPECT_EQ(StageCity(0)->Caption(), name);
        std::vector<platform::DialogView> views;
        const platform::DialogView* v = View(d->dialog, views);
        ASSERT_NE(v, nullptr);
        const std::string utf8 = platform::Big5ToUtf8(name);
        const float needed = font->CalcTextSizeA(face, FLT_MAX, 0, utf8.c_str()).x + 2 * framePadding;
        for (const platform::DialogControlView& c : v->controls) {
            const platform::DialogControl& a = c.control;
            if (a.id == TableDialog::kGridIds[1][0]) EXPECT_GE(float(a.width) * unit, needed);
            EXPECT_GE(a.x, 0) << a.id;
            EXPECT_LE(a.x + a.width, v->layout->width) << a.id;
            EXPECT_LE(a.y + a.height, v->layout->height) << a.id;
            for (const platform::DialogControlView& o : v->controls) {
                const platform::DialogControl& b = o.control;
                if (&o == &c) continue;
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                                   b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << a.id << " lies over " << b.id;
            }
        }
    }
    platform::ClickDlgItem(d->dialog, TableDialog::kCancel);
}

// Every heading the city table shows is whole in the dialog's face ("都市索引", "待命士兵" and
// the other four-character names too), and so is every value under it; the columns that no longer
// fit take no room and come into view by scrolling.
TEST_F(TableDialogTest, EveryShownHeadingAndValueIsWhole) {
    TableDialog* d = Open(100, Scenario().stageCities, &Scenario());
    ASSERT_GE(Scenario().stageCities.GetCount(), 1);
    const float face = 13, unit = face / 8, framePadding = 3;
    ImFont* font = platform::SharedImGuiAtlas()->Fonts[0];
    for (int position : {0, 6}) {
        SCOPED_TRACE(position);
        platform::ScrollDialog(d->dialog, SB_HORZ, platform::SB_THUMBPOSITION, position);
        std::vector<platform::DialogView> views;
        const platform::DialogView* v = View(d->dialog, views);
        ASSERT_NE(v, nullptr);
        int shown = 0;
        bool hidden = false;
        for (int c = 1; c < TableDialog::kGridColumns; ++c) {
            int width = -1;
            for (const platform::DialogControlView& cv : v->controls)
                if (cv.control.id == TableDialog::kGridIds[0][c]) width = cv.control.width;
            ASSERT_GE(width, 0) << c;
            if (width == 0) {
                hidden = true;
                continue;
            }
            EXPECT_FALSE(hidden) << "column " << c << " shown after a hidden one";
            ++shown;
            for (int r = 0; r < TableDialog::kGridRows; ++r) {
                const std::string utf8 = platform::Big5ToUtf8(Cell(d, r, c));
                const float needed = font->CalcTextSizeA(face, FLT_MAX, 0, utf8.c_str()).x + 2 * framePadding;
                EXPECT_GE(float(width) * unit, needed) << "row " << r << " column " << c << ": " << utf8;
            }
        }
        EXPECT_GE(shown, 8);
    }
    platform::ClickDlgItem(d->dialog, TableDialog::kCancel);
}

// The fields whose columns the grid shows now, each heading naming its field and every heading
// and value whole in the dialog's face; no column is shown after one that takes no room.
std::set<int> TableDialogTest::ShownFields(TableDialog* d) {
    std::set<int> shown;
    std::vector<platform::DialogView> views;
    const platform::DialogView* v = View(d->dialog, views);
    if (!v) {
        ADD_FAILURE() << "the dialog is not listed";
        return shown;
    }
    const float face = 13, unit = face / 8, framePadding = 3;
    ImFont* font = platform::SharedImGuiAtlas()->Fonts[0];
    const int position = TableDialogProbe::Horizontal(d), columns = TableDialogProbe::Columns(d);
    bool hidden = false;
    for (int c = 1; c < TableDialog::kGridColumns; ++c) {
        int width = -1;
        for (const platform::DialogControlView& cv : v->controls)
            if (cv.control.id == TableDialog::kGridIds[0][c]) width = cv.control.width;
        const int field = position + c;
        if (width <= 0 || field >= columns) {
            hidden = hidden || width == 0;
            continue;
        }
        EXPECT_FALSE(hidden) << "column " << c << " shown after a hidden one";
        EXPECT_EQ(Cell(d, 0, c), TableDialogProbe::Heading(d, field));
        for (int r = 0; r < TableDialog::kGridRows; ++r) {
            const std::string utf8 = platform::Big5ToUtf8(Cell(d, r, c));
            const float needed = font->CalcTextSizeA(face, FLT_MAX, 0, utf8.c_str()).x + 2 * framePadding;
            EXPECT_GE(float(width) * unit, needed) << "row " << r << " field " << field << ": " << utf8;
        }
        shown.insert(field);
    }
    return shown;
}

// Scrolled right by its arrow, or paged right and back, the grid brings every field of a table
// into view with its heading whole, also where fewer than fourteen fit at once (the stage
// generals' "行動方針", "武力餘." and "體魄餘.", the soldier types' "積分", "攻擊力" and "防禦力",
// the skills' "圖檔名", "說明", "中心X" and "中心Y"); the tables whose fields all came into view
// before keep doing so. At the arrows' last position the last field is in view.
TEST_F(TableDialogTest, ArrowsAndPagesBringEveryFieldIntoViewWhole) {
    ScenarioData& s = Scenario();
    const struct {
        const char* name;
        int kind;
        LinkList* records;
    } tables[] = {
        {"stage generals", 102, &s.stageGenerals},
        {"soldier types", 104, &s.soldierTypes},
        {"skills", 105, &s.skills},
        {"stage cities", 100, &s.stageCities},
        {"items", 107, &s.items},
        {"city templates", 103, &s.cityTemplates},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        ASSERT_GE(t.records->GetCount(), 1);
        TableDialog* d = Open(t.kind, *t.records, &s);
        const int columns = TableDialogProbe::Columns(d);
        std::set<int> every;
        for (int f = 1; f < columns; ++f)
            every.insert(f);
        const auto scroll = [&](int code) {
            const int before = TableDialogProbe::Horizontal(d);
            platform::ScrollDialog(d->dialog, SB_HORZ, code, 0);
            return TableDialogProbe::Horizontal(d) != before;
        };
        const auto gather = [&](int code, std::set<int>& seen) {
            seen.merge(ShownFields(d));
            for (int guard = 0; guard < 200 && scroll(code);)
                seen.merge(ShownFields(d));
        };
        std::set<int> byArrow, byPageRight, byPageLeft;
        gather(platform::SB_LINEDOWN, byArrow);
        EXPECT_EQ(byArrow, every);
        EXPECT_EQ(ShownFields(d).count(columns - 1), 1u) << "the last field at the arrows' stop";
        EXPECT_FALSE(scroll(platform::SB_PAGEDOWN)) << "a page right goes no further than the arrows";
        gather(platform::SB_PAGEUP, byPageLeft);
        EXPECT_EQ(TableDialogProbe::Horizontal(d), 0);
        EXPECT_EQ(byPageLeft, every);
        gather(platform::SB_PAGEDOWN, byPageRight);
        EXPECT_EQ(byPageRight, every);
        platform::ClickDlgItem(d->dialog, TableDialog::kCancel);
    }
}

} // namespace
