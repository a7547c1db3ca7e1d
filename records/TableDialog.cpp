/*
 * Builds and runs a modeless grid editor over one linked list of records.
 * RegisterTableDialogTemplate lays out resource 108 as an 8 by 15 grid of edit cells with a radio
 * and two list buttons per data row, and each TableDialog made from it fills the cells from its
 * records' schema fields. The dialog procedure finds its TableDialog in WindowList by window
 * handle. It sends typed edits back into the records through WriteBack, clicks to OnButton and
 * scroll messages to Scroll, which move the offsets and refill. The filling flag is raised while
 * the code sets cell texts itself, so the EN_UPDATE those sets cause is not written back. Row
 * buttons open child dialogs over a record's own lists, kept in children so that a closing parent
 * closes them too.
 */
#include "records/TableDialog.h"

#include "Program/MainWindow.h"
#include "platform/Window.h"
#include "records/DataSet.h"
#include "records/StageEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace platform;

// Cell ids by grid row, then column: row 0 holds the headings and rows 1 to 7 the records; column
// 0 shows field 0 and columns 1 to 14 the scrolled fields.
const int TableDialog::kGridIds[kGridRows][kGridColumns] = {
    {1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1079, 1111, 1118, 1125, 1132},
    {1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1080, 1112, 1119, 1126, 1133},
    {1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1081, 1113, 1120, 1127, 1134},
    {1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1107, 1114, 1121, 1128, 1135},
    {1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056, 1108, 1115, 1122, 1129, 1136},
    {1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1109, 1116, 1123, 1130, 1137},
    {1067, 1068, 1069, 1070, 1071, 1072, 1073, 1074, 1075, 1076, 1110, 1117, 1124, 1131, 1138},
    {1077, 1078, 1151, 1152, 1153, 1154, 1155, 1156, 1157, 1158, 1159, 1160, 1161, 1162, 1163},
};
// Per data row, the button that opens that row's record's childList.
const int TableDialog::kChildButtonIds[kDataRows] = {1083, 1084, 1085, 1086, 1087, 1088, 1089};
// Per data row, the button that opens that row's record's secondList.
const int TableDialog::kSecondButtonIds[kDataRows] = {1093, 1094, 1095, 1096, 1097, 1098, 1106};

namespace {

const char kCaption[] = "Velmora";
const char kFont[] = "\xb7\x73\xb2\xd3\xa9\xfa\xc5\xe9"; // 新細明體
const char kNew[] = "\xb7\x73\xbc\x57";                  // 新增
const char kDelete[] = "\xa7\x52\xb0\xa3";               // 刪除
const char kRefresh[] = "\xad\xab\xb7\x73\xbe\xe3\xb2\x7a";
const char kLast[] = "\xb3\xcc\xab\xe1";
const char kChild[] = "\xb3\x73";  // 連
const char kSecond[] = "\xab\xc8"; // 客

// Dialog units: each grid row sits kRowStep below the last, which leaves 2 units between cells 12
// high.
constexpr int kCellWidth = 30, kCellHeight = 12, kRowStep = 14;
constexpr int kGridLeft = 46, kGridTop = 4;
constexpr int kDialogWidth = 509;
// What the grid's fifteen columns may take across, and the least a number column keeps.
constexpr int kGridRoom = kDialogWidth - kGridLeft - 3;
constexpr int kNarrowestCell = 22;
// A long text is cut at this width; the whole text shows under the pointer.
constexpr int kWidestCell = 2 * kCellWidth;

// Dialog units a text takes in a grid cell of the dialog's face: a Big5 character is as wide as
// the face is high (8 units), a Latin letter at most five; and the field's frame.
int TextUnits(const std::string& text) {
    // Starts at 6 for the frame. A lead byte of 0x81 or above with a byte after it counts as one
    // 8-unit character and skips its trail byte, so two such characters and "ab" give 6 + 16 + 10
    // = 32.
    int units = 6;
    for (size_t i = 0; i < text.size(); ++i) {
        // A high byte that ends the text has no trail byte and counts as 5.
        if (uint8_t(text[i]) >= 0x81 && i + 1 < text.size()) {
            units += 8;
            ++i;
        } else {
            units += 5;
        }
    }
    return units;
}

// Captions of the kinds that name themselves; the rest take the owner's or keep the resource's.
const char* KindCaption(int kind) {
    // Kinds not listed return null, so SetCaption falls back to the owner's caption or leaves the
    // template's title.
    switch (kind) {
    case 100:
        return "\xb3\xa3\xa5\xab\xc1\x60\xaa\xed"; // 都市總表
    case 101:
        return "\xaa\x5a\xb1\x4e\xc1\x60\xaa\xed"; // 武將總表
    case 102:
        return "\xaa\x5a\xb1\x4e\xb0\xd1\xa6\xd2\xaa\xed"; // 武將參考表
    case 103:
        return "\xb3\xa3\xa5\xab\xb0\xd1\xa6\xd2\xaa\xed"; // 都市參考表
    case 104:
        return "\xa4\x68\xa7\x4c\xb0\xd1\xa6\xd2\xaa\xed"; // 士兵參考表
    case 106:
        return "\xa8\xc6\xa5\xf3\xa6\x43\xaa\xed"; // 事件列表
    case 110:
        return "\xb1\x61\xbb\xe2\xa4\x68\xa7\x4c\xaa\xed"; // 帶領士兵表
    case 201:
        return "\xab\xc8\xb4\xcc\xa8\x63\xa9\xd0\xaa\xed"; // 客棧牢房表
    default:
        return nullptr;
    }
}

// Which field a grid column shows: the name stays in column 0, the others scroll.
uint32_t FieldOfColumn(int column, int horizontal) {
    // For horizontal 3, column 0 shows field 0 and column 1 shows field 4: fields 1 to 3 are
    // scrolled out of view.
    return column == 0 ? 0u : uint32_t(horizontal + column);
}

// Renders one field by its schema type: ints in decimal, text read with the field's byte count,
// and floats copied bytewise from the block and formatted by FormatTableFloat. Any other type
// gives an empty cell.
std::string FieldText(const DataSet& record, const SchemaField& field) {
    switch (field.type) {
    case kFieldInt:
        return std::to_string(record.Int(field.offset));
    case kFieldText:
        return std::string(record.Text(field.offset, field.bytes));
    case kFieldFloat: {
        float value = 0;
        std::memcpy(&value, record.block + field.offset, 4);
        return FormatTableFloat(value);
    }
    default:
        return {};
    }
}

// True when the record holds something else afterwards.
bool StoreField(DataSet& record, const SchemaField& field, const char* text) {
    // Compares only the field's bytes that lie inside the block: text fields take field.bytes,
    // numbers take 4. A null block, or an offset at or past BlockBytes, gives size 0, so the
    // result is false.
    const uint32_t wanted = field.type == kFieldText ? uint32_t(field.bytes) : 4u;
    const uint32_t size = record.block && field.offset < record.BlockBytes()
                              ? std::min(wanted, record.BlockBytes() - field.offset)
                              : 0;
    // A snapshot taken before the store, so a value retyped unchanged is not reported as an edit.
    std::vector<uint8_t> before;
    if (size > 0) before.assign(record.block + field.offset, record.block + field.offset + size);
    switch (field.type) {
    case kFieldInt:
        // Text without leading digits stores 0.
        record.SetInt(field.offset, int32_t(std::strtol(text, nullptr, 10)));
        break;
    case kFieldText:
        record.SetText(field.offset, field.bytes, text);
        break;
    case kFieldFloat: {
        const float value = std::strtof(text, nullptr);
        std::memcpy(record.block + field.offset, &value, 4);
        break;
    }
    default:
        break;
    }
    return size > 0 && std::memcmp(before.data(), record.block + field.offset, size) != 0;
}

// A change of the stage's records is an edit of the document in hand.
void NoteStageEdit() {
    // With no stage editor the change goes unnoted.
    if (TheStageEditor) TheStageEditor->NoteEdit();
}

DialogControl Control(ControlKind kind, int id, const char* text, int x, int y, int width, int height) {
    DialogControl c;
    c.kind = kind;
    c.id = id;
    c.text = text;
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    return c;
}

} // namespace

// Rounds to the nearest thousandth first, so the sign, the integer part and the fraction all come
// from one integer. For example, 2.5 gives 2500 and shows "2.500", 3.0004 gives 3000 and shows
// "3", and -0.25 shows "-0.250". A value that rounds to 0 shows "0" without a sign.
std::string FormatTableFloat(float value) {
    const long long thousandths = std::llround(double(value) * 1000.0);
    const long long magnitude = thousandths < 0 ? -thousandths : thousandths;
    std::string text = thousandths < 0 ? "-" : "";
    text += std::to_string(magnitude / 1000);
    if (magnitude % 1000 != 0) {
        char fraction[8];
        // %03lld pads, so 5 thousandths show as ".005".
        std::snprintf(fraction, sizeof fraction, ".%03lld", magnitude % 1000);
        text += fraction;
    }
    return text;
}

// Must run before any dialog is created from kResourceId, since the layout is looked up by that
// id.
void RegisterTableDialogTemplate() {
    DialogTemplate t;
    t.caption = kCaption;
    t.font = kFont;
    t.pointSize = 10;
    t.width = kDialogWidth;
    t.height = 178;
    t.horizontalScroll = true;
    t.verticalScroll = true;
    t.systemMenu = true;
    // Cells are placed at the base width here; LayOutColumns later moves and resizes them to what
    // their contents need.
    for (int r = 0; r < TableDialog::kGridRows; ++r)
        for (int c = 0; c < TableDialog::kGridColumns; ++c)
            t.controls.push_back(Control(ControlKind::Edit, TableDialog::kGridIds[r][c], "",
                                         kGridLeft + c * kCellWidth, kGridTop + r * kRowStep, kCellWidth,
                                         kCellHeight));
    // Each data row gets, left of the grid, a radio with id kFirstRadio plus the row, then its two
    // list buttons. The y skips one row step because grid row 0 is the heading row.
    for (int r = 0; r < TableDialog::kDataRows; ++r) {
        const int y = kGridTop + (r + 1) * kRowStep;
        t.controls.push_back(
            Control(ControlKind::Radio, TableDialog::kFirstRadio + r, "Radio2", 2, y, 10, 12));
        t.controls.push_back(
            Control(ControlKind::Button, TableDialog::kChildButtonIds[r], kChild, 14, y, 14, 12));
        t.controls.push_back(
            Control(ControlKind::Button, TableDialog::kSecondButtonIds[r], kSecond, 30, y, 14, 12));
    }
    // Buttons sit 12 units below the eighth grid row: 4 + 8 * 14 + 12 = 128.
    const int y = kGridTop + TableDialog::kGridRows * kRowStep + 12;
    t.controls.push_back(Control(ControlKind::DefaultButton, TableDialog::kOk, "OK", 46, y, 50, 14));
    t.controls.push_back(Control(ControlKind::Button, TableDialog::kCancel, "Cancel", 104, y, 50, 14));
    t.controls.push_back(Control(ControlKind::Button, TableDialog::kNewButton, kNew, 190, y, 50, 14));
    t.controls.push_back(Control(ControlKind::Button, TableDialog::kDeleteButton, kDelete, 248, y, 50, 14));
    t.controls.push_back(Control(ControlKind::Button, TableDialog::kRefreshButton, kRefresh, 306, y, 60, 14));
    t.controls.push_back(Control(ControlKind::Button, TableDialog::kLastButton, kLast, 374, y, 50, 14));
    RegisterDialogTemplate(TableDialog::kResourceId, std::move(t));
}

// The header is a blank record that the owner makes for this kind; ColumnSource uses it to name
// the columns. If CreateChild returns something that is not a DataSet, it is deleted and the
// header stays null.
TableDialog::TableDialog(HWND /*window*/, int resourceId, int kind, LinkList* records, DataSet* owner,
                         TableDialog* parent)
    : kind(kind), records(records), parent(parent), owner(owner) {
    if (owner) {
        RootObject* made = owner->CreateChild(kind);
        header = dynamic_cast<DataSet*>(made);
        if (!header) delete made;
    }
    // Kept raised through the whole setup, so the texts Fill sets are not taken for typed edits.
    filling = true;
    // If creation fails, dialog stays null, and every method that touches the window returns
    // early.
    dialog = CreateDialogParamA(resourceId, AppWindow.window, &TableDialog::DialogProc, 0);
    SetCaption();
    SetScrollRanges();
    Fill();
    // selectedRow starts at -1, so the list's last record is selected.
    SelectRecord();
    filling = false;
    if (dialog) ShowWindow(dialog, SW_SHOW);
}

TableDialog::~TableDialog() {
    // Leaves WindowList and the parent's children first, so no lookup during the teardown below
    // reaches this dialog.
    const auto self = reinterpret_cast<uintptr_t>(this);
    if (WindowList) WindowList->RemoveValue(self);
    if (parent) parent->children.RemoveValue(self);
    // Children first: each one takes its own children with it.
    for (uintptr_t c = children.First(); c != 0; c = children.First()) {
        auto* child = reinterpret_cast<TableDialog*>(c);
        // The parent is cleared, so the child's destructor does not touch this list, which the
        // loop empties itself.
        child->parent = nullptr;
        children.RemoveCurrent();
        // A child already gone from WindowList has been deleted elsewhere; it is only dropped from
        // the list.
        if (WindowList && WindowList->ContainsPtr(c)) {
            if (child->dialog) EndDialog(child->dialog, kCancel);
            delete child;
        }
    }
    if (dialog) DestroyWindow(dialog);
    dialog = nullptr;
    delete header;
    DestroyDerived();
}

// A linear scan of WindowList by window handle. A match that is some other kind of ModelessDialog
// yields null through the dynamic_cast.
TableDialog* TableDialog::Find(HWND handle) {
    if (!WindowList || !handle) return nullptr;
    for (ModelessDialog* d : ListValues<ModelessDialog>(*WindowList))
        if (d && d->dialog == handle) return dynamic_cast<TableDialog*>(d);
    return nullptr;
}

// Order of choice: the kind's fixed caption; then, for stage and child kinds, the owner's caption
// field; then, for child and event step kinds, the owner's Caption(). Otherwise the template's
// title stays.
void TableDialog::SetCaption() {
    if (!dialog) return;
    const char* text = KindCaption(kind);
    if (!text && owner && (kind == kStageKind || kind == kChildKind))
        text = owner->caption ? owner->caption : nullptr;
    std::string name;
    if (!text && owner && (kind == kChildKind || kind == kEventStepKind)) {
        // name lives to the end of the function, so text stays valid through SetWindowTextA.
        name = std::string(owner->Caption());
        text = name.c_str();
    }
    if (text) SetWindowTextA(dialog, text);
}

const DataSet* TableDialog::ColumnSource() {
    const DataSet* first = records ? reinterpret_cast<const DataSet*>(records->GetAt(0)) : nullptr;
    // A header of another class than the rows would name the columns wrongly (and promise
    // fields the rows do not have): the rows' own schema names them then.
    if (header && (!first || header->schema.Words().data() == first->schema.Words().data())) return header;
    // With an empty list and no header this is null, and the table has no columns.
    return first ? first : header;
}

int TableDialog::ColumnCount() {
    const DataSet* source = ColumnSource();
    return source ? int(source->schema.FieldCount()) : 0;
}

// The vertical range spans every record index. The horizontal one stops at the field count minus
// 2, so that column 1 can still show the last field: 10 fields give 0 to 8.
void TableDialog::SetScrollRanges() {
    if (!dialog) return;
    const int count = records ? records->GetCount() : 0;
    const int columns = ColumnCount();
    SetScrollRange(dialog, SB_VERT, 0, columns > 1 ? std::max(0, count - 1) : 0, 1);
    SetScrollRange(dialog, SB_HORZ, 0, std::max(0, columns - 2), 1);
}

// Row r shows the record at index vertical + r; rows past the end of the list give null.
DataSet* TableDialog::RowRecord(int row) {
    if (!records || row < 0 || row >= kDataRows) return nullptr;
    const int index = vertical + row;
    if (index < 0 || index >= records->GetCount()) return nullptr;
    return reinterpret_cast<DataSet*>(records->GetAt(index));
}

void TableDialog::ShowCell(int row, int column, const std::string& text) {
    char current[257] = {};
    GetDlgItemTextA(dialog, kGridIds[row][column], current, sizeof current);
    // Setting a text sends EN_UPDATE; only changed cells are set.
    if (text != current) SetDlgItemTextA(dialog, kGridIds[row][column], text.c_str());
}

// Saves and restores filling rather than clearing it, so callers that raised it, such as the
// constructor and OnButton, keep it raised.
void TableDialog::Fill() {
    if (!dialog) return;
    const bool wasFilling = filling;
    filling = true;
    const DataSet* source = ColumnSource();
    const uint32_t columns = uint32_t(ColumnCount());
    for (int c = 0; c < kGridColumns; ++c) {
        const uint32_t f = FieldOfColumn(c, horizontal);
        // The heading of field f comes from the source's names; columns past the field count get
        // an empty heading.
        const char* name = source && source->names && f < columns ? source->names[f] : nullptr;
        ShowCell(0, c, name ? name : "");
    }
    for (int r = 0; r < kDataRows; ++r) {
        const DataSet* record = RowRecord(r);
        for (int c = 0; c < kGridColumns; ++c) {
            const uint32_t f = FieldOfColumn(c, horizontal);
            // Rows past the last record are emptied whole, not only the first after it.
            ShowCell(r + 1, c,
                     record && f < columns ? FieldText(*record, record->schema.Field(f)) : std::string());
        }
    }
    // The layout runs after the texts because it measures the headings and values.
    LayOutColumns();
    filling = wasFilling;
}

std::vector<int> TableDialog::ColumnNeeds(int first, int last) {
    const DataSet* source = ColumnSource();
    const int columns = ColumnCount();
    // At least one entry, so needs[0] exists even with no fields.
    std::vector<int> needs(size_t(std::max(columns, 1)), kNarrowestCell);
    // Every name of the list, not only those in view, so that scrolling does not move the grid.
    int name = kCellWidth;
    if (source && source->names && columns > 0 && source->names[0])
        name = std::max(name, TextUnits(source->names[0]));
    if (records && columns > 0)
        for (const DataSet* record : ListValues<DataSet>(*records))
            if (record) name = std::max(name, TextUnits(FieldText(*record, record->schema.Field(0))));
    // The name column is capped so the 14 field columns can each keep the narrowest width: 460 -
    // 14 * 22 = 152 units.
    needs[0] = std::min(name, kGridRoom - kDataColumns * kNarrowestCell);
    // Each field column as wide as its heading and its values need.
    for (int f = std::max(first, 1); f <= last && f < columns; ++f) {
        int need = kNarrowestCell;
        if (source && source->names && source->names[f]) need = std::max(need, TextUnits(source->names[f]));
        if (records)
            for (const DataSet* record : ListValues<DataSet>(*records))
                if (record && uint32_t(f) < record->schema.FieldCount())
                    need = std::max(need, TextUnits(FieldText(*record, record->schema.Field(uint32_t(f)))));
        // Capped at kWidestCell, 60 units.
        needs[size_t(f)] = std::min(need, kWidestCell);
    }
    return needs;
}

// Adds field widths after the name column from field position + 1 on. It stops at the last field,
// after 14, or at the first field that would pass the right edge, 506. With a name width of 30 and
// fields of 60, x goes 76, 136 and so on up to 496, so 7 fit.
int TableDialog::FieldsInView(const std::vector<int>& needs, int position) {
    const int columns = int(needs.size());
    int x = kGridLeft + needs[0], shown = 0;
    for (int c = 1; c < kGridColumns; ++c) {
        const int f = position + c;
        if (f >= columns || x + needs[size_t(f)] > kGridLeft + kGridRoom) break;
        x += needs[size_t(f)];
        ++shown;
    }
    return shown;
}

// Counts backward from field `position` toward field 1 in the same way, at most 14. Field
// `position` is the one just left of column 1, so a page back shows the fields before the current
// first.
int TableDialog::FieldsBefore(const std::vector<int>& needs, int position) {
    int x = kGridLeft + needs[0], fit = 0;
    for (int f = std::min(position, int(needs.size()) - 1); f >= 1 && fit < kDataColumns; --f) {
        if (x + needs[size_t(f)] > kGridLeft + kGridRoom) break;
        x += needs[size_t(f)];
        ++fit;
    }
    return fit;
}

// Starts where the last 14 fields fill the columns: 30 fields give 15, and columns 1 to 14 show
// fields 16 to 29. It then moves right while the fields that fit from there still end short of the
// last field.
int TableDialog::LastPosition(const std::vector<int>& needs) {
    const int columns = int(needs.size());
    int last = std::max(0, columns - 1 - kDataColumns);
    // Where fewer than fourteen fields fit, the arrows go on until the last field is in view.
    while (last < columns - 2 && last + FieldsInView(needs, last) < columns - 1)
        ++last;
    return last;
}

void TableDialog::LayOutColumns() {
    if (!dialog) return;
    // Measures only the fields in the 14 columns now; other entries keep the narrowest width.
    const std::vector<int> needs = ColumnNeeds(horizontal + 1, horizontal + kDataColumns);
    const int columns = ColumnCount();
    // The columns that no longer fit before the dialog's edge take no room: a cut heading would
    // misname its column.
    int widths[kGridColumns] = {needs[0]};
    int x = kGridLeft + needs[0];
    bool full = false;
    for (int c = 1; c < kGridColumns; ++c) {
        const int f = horizontal + c;
        // Columns past the last field keep the narrowest width up to the edge.
        const int need = f < columns ? needs[size_t(f)] : kNarrowestCell;
        // Once one column overflows, every column after it is zero wide, even a narrower one, so
        // the visible columns stay consecutive fields.
        full = full || x + need > kGridLeft + kGridRoom;
        widths[c] = full ? 0 : need;
        x += widths[c];
    }
    // All eight rows get the same widths, so each heading lines up over its values.
    for (int r = 0; r < kGridRows; ++r) {
        int at = kGridLeft;
        for (int c = 0; c < kGridColumns; ++c) {
            MoveDlgItem(dialog, kGridIds[r][c], at, kGridTop + r * kRowStep, widths[c], kCellHeight);
            at += widths[c];
        }
    }
}

// Reads every visible cell of each shown record back into its field, touched or not. StoreField
// reports a change only when the bytes differ, so only real changes reach NoteStageEdit.
void TableDialog::WriteBack() {
    if (!dialog) return;
    const uint32_t columns = uint32_t(ColumnCount());
    for (int r = 0; r < kDataRows; ++r) {
        DataSet* record = RowRecord(r);
        // Rows show consecutive indexes, so no row after the first empty one holds a record.
        if (!record) break;
        for (int c = 0; c < kGridColumns; ++c) {
            const uint32_t f = FieldOfColumn(c, horizontal);
            if (f >= columns) continue;
            const SchemaField field = record->schema.Field(f);
            // Fields of type 0 are never written.
            if (field.type == 0) continue;
            char text[257] = {};
            // At most 256 characters of the cell are read.
            GetDlgItemTextA(dialog, kGridIds[r + 1][c], text, 257);
            if (StoreField(*record, field, text)) NoteStageEdit();
        }
    }
}

// A negative selectedRow, either the initial -1 or kLastSelected, picks the list's last record.
// Otherwise the pick is the record in that row at the current scroll, which changes as the grid
// scrolls.
void TableDialog::SelectRecord() {
    selectedRecord = nullptr;
    if (!records || records->GetCount() == 0) return;
    if (selectedRow < 0)
        selectedRecord = reinterpret_cast<DataSet*>(records->Last());
    else
        selectedRecord = RowRecord(selectedRow);
}

void TableDialog::Scroll(int bar, int code, int position) {
    const int count = records ? records->GetCount() : 0;
    if (bar == SB_VERT) {
        // Arrows and pages stop where the last seven records fill the grid, so 20 records give 13;
        // dragging the thumb may go as far as the last record alone.
        const int last = std::max(0, count - kDataRows);
        int v = vertical;
        switch (code) {
        case SB_LINEUP:
            v = std::max(0, v - 1);
            break;
        case SB_LINEDOWN:
            if (v < count - kDataRows) ++v;
            break;
        case SB_PAGEUP:
            v = std::max(0, v - kDataRows);
            break;
        case SB_PAGEDOWN:
            v = std::min(v + kDataRows, last);
            break;
        case SB_THUMBTRACK:
            v = std::clamp(position, 0, std::max(0, count - 1));
            break;
        case SB_TOP:
            v = 0;
            break;
        case SB_BOTTOM:
            v = last;
            break;
        default:
            break;
        }
        // An unchanged position neither refills the grid nor moves the bar.
        if (v == vertical) return;
        vertical = v;
        if (dialog) SetScrollPos(dialog, SB_VERT, vertical, 1);
        Fill();
        // The selected row now shows another record, so the selection is read again.
        SelectRecord();
        return;
    }
    // A page is what the grid shows: fourteen fields where they fit, fewer where they are wide,
    // so that paging skips none.
    const std::vector<int> needs = ColumnNeeds(1, ColumnCount() - 1);
    const int last = LastPosition(needs);
    int h = horizontal;
    switch (code) {
    case SB_LINEUP:
        h = std::max(0, h - 1);
        break;
    case SB_LINEDOWN:
        if (h < last) ++h;
        break;
    case SB_PAGEUP:
        h = std::max(0, h - std::max(1, FieldsBefore(needs, h)));
        break;
    case SB_PAGEDOWN:
        h = std::min(h + std::max(1, FieldsInView(needs, h)), last);
        break;
    case SB_THUMBPOSITION:
        // Clamped to the bar's own range, 0 to the field count minus 2.
        h = std::clamp(position, 0, std::max(0, ColumnCount() - 2));
        break;
    default:
        break;
    }
    if (h == horizontal) return;
    horizontal = h;
    if (dialog) SetScrollPos(dialog, SB_HORZ, horizontal, 1);
    // The selection is by row, so horizontal scrolling leaves it as it is.
    Fill();
}

void TableDialog::AddRecord() {
    if (!owner || !records) return;
    // Lists insert after their cursor: resting it on the last record makes the owner's new
    // record the last one.
    records->Last();
    // Kinds 100 and above pass their kind to the owner; the others pass 0.
    RootObject* added = owner->NewChild(kind >= 100 ? kind : 0);
    if (added) NoteStageEdit();
    const auto value = reinterpret_cast<uintptr_t>(added);
    // The new record moves in front of the selected row's record only when a row is selected. When
    // the selection is the last record (a negative row), it stays at the end.
    const auto before = reinterpret_cast<uintptr_t>(selectedRow >= 0 ? selectedRecord : nullptr);
    // Only a record the owner just put into this list moves; an owner that made none must not
    // reorder what is there.
    if (added && before && value != before && records->ContainsPtr(value) && records->ContainsPtr(before)) {
        std::vector<uintptr_t> order;
        for (uintptr_t v = records->First(); v != 0; v = records->Next())
            if (v != value) order.push_back(v);
        // order holds every other value, so `before` is found and the new value goes in front of
        // it.
        order.insert(std::find(order.begin(), order.end(), before), value);
        records->RemoveAll();
        for (uintptr_t v : order)
            records->Add(v);
    }
    SetScrollRanges();
    // One line down, which moves the top only when more than seven records lie past it.
    Scroll(SB_VERT, SB_LINEDOWN, 0);
    Fill();
    SelectRecord();
}

void TableDialog::RemoveRecord() {
    if (!owner || !records) return;
    if (selectedRecord) {
        // Dialogs over the record's own lists would be left showing freed lists: they close
        // first. A stage record takes every other table of the stage with it.
        if (WindowList)
            for (ModelessDialog* d : ListValues<ModelessDialog>(*WindowList)) {
                // Closing one closes its children too: what left the list is gone.
                if (!WindowList->ContainsPtr(reinterpret_cast<uintptr_t>(d))) continue;
                auto* open = dynamic_cast<TableDialog*>(d);
                // Skips this dialog and the dialogs it was opened from, so the dialog running this
                // code and its parents are not deleted.
                if (!open || IsWithin(open)) continue;
                // For the stage kind every other table closes; otherwise only those whose owner is
                // the removed record close.
                if (open->owner == selectedRecord || kind == kStageKind) {
                    if (open->dialog) EndDialog(open->dialog, kCancel);
                    delete open;
                }
            }
        owner->RemoveChild(kind >= 100 ? kind : 0, selectedRecord);
        NoteStageEdit();
    }
    // The top is kept by position: when the top record goes, the next one takes its place, and
    // the top never points at a removed record.
    vertical = std::clamp(vertical, 0, std::max(0, records->GetCount() - 1));
    if (dialog) SetScrollPos(dialog, SB_VERT, vertical, 1);
    SetScrollRanges();
    Fill();
    SelectRecord();
}

// Follows the parent links up from this dialog.
bool TableDialog::IsWithin(const TableDialog* ancestor) const {
    for (const TableDialog* d = this; d; d = d->parent)
        if (d == ancestor) return true;
    return false;
}

void TableDialog::OpenRowList(int row, bool secondList) {
    DataSet* record = RowRecord(row);
    if (!record) return;
    LinkList* list = secondList ? record->secondList : record->childList;
    if (!list) return;
    // A list that any open table already shows gets the focus instead of a second dialog.
    if (WindowList)
        for (ModelessDialog* d : ListValues<ModelessDialog>(*WindowList)) {
            auto* open = dynamic_cast<TableDialog*>(d);
            if (open && open->records == list) {
                SetFocus(open->dialog);
                return;
            }
        }
    // Second lists get kSecondListKind. First lists of event tables get kEventStepKind and the
    // others kChildKind; the kind then picks the caption.
    const int childKind = secondList ? kSecondListKind : (kind == kEventKind ? kEventStepKind : kChildKind);
    auto* child = new TableDialog(AppWindow.window, kResourceId, childKind, list, record, this);
    // Kept in children, to close with this dialog, and in WindowList, for DialogProc to find it;
    // the constructor adds it to neither.
    children.Add(reinterpret_cast<uintptr_t>(child));
    if (WindowList) WindowList->Add(reinterpret_cast<uintptr_t>(child));
}

void TableDialog::OnButton(int id) {
    // Raised so that texts set by refills are not read back as edits.
    filling = true;
    // Another table may have removed the record selected here since.
    SelectRecord();
    if (id == kLastButton) {
        // kLastSelected is negative, so SelectRecord picks the list's last record.
        selectedRow = kLastSelected;
        SelectRecord();
    } else if (id == kRefreshButton) {
        // Each record of the list is handed to the owner's RefreshChild before the grid is
        // refilled.
        if (owner && records)
            for (RootObject* r : ListValues<RootObject>(*records))
                owner->RefreshChild(kind, r);
        Fill();
    } else if (id == kNewButton) {
        AddRecord();
    } else if (id == kDeleteButton) {
        RemoveRecord();
    } else {
        for (int r = 0; r < kDataRows; ++r) {
            if (id == kChildButtonIds[r]) OpenRowList(r, false);
            if (id == kSecondButtonIds[r]) OpenRowList(r, true);
        }
    }
    filling = false;
}

LRESULT TableDialog::DialogProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    // WM_INITDIALOG comes during CreateDialogParamA, before dialog is stored and before WindowList
    // holds the object, so it cannot be looked up yet.
    if (message == WM_INITDIALOG) return 1;
    TableDialog* self = Find(handle);
    // Windows without a TableDialog in WindowList get default handling.
    if (!self) return 0;
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
        return 1;
    case WM_COMMAND: {
        const int id = int(wParam & 0xFFFF);
        const UINT code = UINT((wParam >> 16) & 0xFFFF);
        if (code == EN_UPDATE) {
            // Only edits typed by the user are written back.
            if (!self->filling) {
                self->WriteBack();
                // A name typed longer than its column widens it.
                self->LayOutColumns();
            }
            return 1;
        }
        if (code != BN_CLICKED) return 0;
        // OK writes the grid back first. Cancel undoes nothing, because edits were written as they
        // were typed.
        if (id == kOk || id == kCancel) {
            if (id == kOk) self->WriteBack();
            if (WindowList) WindowList->RemoveValue(reinterpret_cast<uintptr_t>(self));
            EndDialog(handle, id);
            // self is deleted here, so nothing after this may touch it.
            delete self;
            return 1;
        }
        // Radio ids run from kFirstRadio for the seven data rows.
        if (id >= kFirstRadio && id < kFirstRadio + kDataRows) {
            self->selectedRow = id - kFirstRadio;
            self->SelectRecord();
            return 1;
        }
        self->OnButton(id);
        return 1;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Scroll refills the grid, so filling is raised around it.
        self->filling = true;
        self->Scroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, int(wParam & 0xFFFF),
                     int((wParam >> 16) & 0xFFFF));
        self->filling = false;
        return 1;
    default:
        return 0;
    }
}
