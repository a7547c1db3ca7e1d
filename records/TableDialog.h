#pragma once

#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "platform/Dialog.h"

#include <cstdint>
#include <string>
#include <vector>

class DataSet;

// The editor's spreadsheet over one list of records: a modeless dialog with a grid of 8 rows by
// 15 columns; the first row names the columns, the other seven show seven records. Edits go
// into the records as they are typed. Whoever opens one appends it to WindowList, which is how
// the dialog procedure finds it.
class TableDialog : public ModelessDialog {
public:
    static constexpr int kResourceId = 108;
    static constexpr int kGridRows = 8;
    static constexpr int kGridColumns = 15;
    static constexpr int kDataRows = kGridRows - 1;
    static constexpr int kDataColumns = kGridColumns - 1;

    // Table kinds with their own meaning to the dialog.
    static constexpr int kStageKind = 0;
    static constexpr int kChildKind = 2;
    static constexpr int kEventKind = 106;
    static constexpr int kEventStepKind = 200;
    static constexpr int kSecondListKind = 201;

    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kNewButton = 1082;
    static constexpr int kDeleteButton = 1090;
    static constexpr int kRefreshButton = 1091;
    static constexpr int kLastButton = 1092;
    static constexpr int kFirstRadio = 1099;
    static constexpr int kLastSelected = -7;

    static const int kGridIds[kGridRows][kGridColumns];
    static const int kChildButtonIds[kDataRows];
    static const int kSecondButtonIds[kDataRows];

    // `window` is not used: the dialog belongs to the main window.
    TableDialog(platform::HWND window, int resourceId, int kind, LinkList* records, DataSet* owner,
                TableDialog* parent = nullptr);
    // Leaves WindowList and its parent, closes the dialogs opened from its rows that are still
    // open, and frees the window and the header record.
    ~TableDialog() override;
    TableDialog(const TableDialog&) = delete;
    TableDialog& operator=(const TableDialog&) = delete;

    static platform::LRESULT DialogProc(platform::HWND dialog, platform::UINT message,
                                        platform::WPARAM wParam, platform::LPARAM lParam);

    // The dialog of WindowList with that window, or null.
    static TableDialog* Find(platform::HWND dialog);

    int Kind() const { return kind; }
    LinkList* Records() const { return records; }

private:
    // Reads the selection, the scroll positions and the dialogs opened from the rows.
    friend struct TableDialogProbe;

    void SetCaption();
    void SetScrollRanges();
    void Fill();
    // Widens the name column to the longest name of the list and each field column to its heading
    // and values; the columns past the dialog's edge take no room.
    void LayOutColumns();
    // The room each column needs to show its heading and values whole: [0] the name column's and
    // the fields from `first` to `last` (the others are left at the narrowest).
    std::vector<int> ColumnNeeds(int first, int last);
    // How many fields from position + 1 on fit beside the name column.
    static int FieldsInView(const std::vector<int>& needs, int position);
    // How many fields up to `position` fit beside the name column: a page back.
    static int FieldsBefore(const std::vector<int>& needs, int position);
    // The arrows' last position: the last fourteen fields, or as few as fit, in view.
    static int LastPosition(const std::vector<int>& needs);
    void WriteBack();
    void Scroll(int bar, int code, int position);
    void SelectRecord();
    void OnButton(int id);
    void AddRecord();
    void RemoveRecord();
    void OpenRowList(int row, bool secondList);
    // This dialog, or one opened from its rows, or from theirs.
    bool IsWithin(const TableDialog* ancestor) const;
    // The record shown in data row r, or null.
    DataSet* RowRecord(int row);
    // The record whose schema names the columns.
    const DataSet* ColumnSource();
    int ColumnCount();
    void ShowCell(int row, int column, const std::string& text);

    int kind = 0;
    LinkList* records = nullptr;
    DataSet* header = nullptr; // owned
    int horizontal = 0;
    int vertical = 0; // the index of the record in the first data row
    TableDialog* parent = nullptr;
    LinkList children; // the dialogs opened from the rows (not owned)
    DataSet* owner = nullptr;
    int selectedRow = -1;
    DataSet* selectedRecord = nullptr;
    bool filling = false;
};

// Registers dialog resource 108, the table's layout.
void RegisterTableDialogTemplate();

// A float field as the grid shows it: the integer part, and "." with the thousandths when they
// are not zero.
std::string FormatTableFloat(float value);
