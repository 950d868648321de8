#pragma once
// Cell writes and cell formats waiting to go to the spreadsheet. Writes are gathered into rectangles
// so that a whole block goes in one call; formats are grouped by their settings, so that each set of
// settings goes in one call for all the cells that take it.
#include "office/OutputRules.h"

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace office {

// Cell settings of a selection; only those that are set are applied.
struct CellFormat {
    std::optional<double> size;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<int> horizontal; // a table::CellHoriJustify value
    std::optional<bool> shrink;
    std::optional<bool> logical;   // the logical number format
    void merge(const CellFormat& later);
    bool empty() const { return !size && !bold && !italic && !horizontal && !shrink && !logical; }
    bool operator==(const CellFormat&) const = default;
};

class CellBuffer {
public:
    void write(int sheet, int row, int col, const CellValue& value);
    void format(int sheet, const CellRect& rect, const CellFormat& format);
    bool empty() const { return values_.empty() && formats_.empty(); }
    void clear();

    struct Block {
        int sheet = 0;
        CellRect rect;
        std::vector<CellValue> values; // row by row
    };
    // The waiting writes as rectangles: runs of neighbouring cells of a row, runs of equal columns
    // on consecutive rows joined.
    std::vector<Block> blocks() const;

    struct FormatGroup {
        int sheet = 0;
        CellFormat format;
        std::vector<CellRect> rects;
    };
    // The waiting formats, each cell's settings taken in the order given, grouped by equal settings.
    std::vector<FormatGroup> formatGroups() const;

private:
    using Key = std::tuple<int, int, int>; // sheet, row, column
    std::map<Key, CellValue> values_;
    std::map<Key, CellFormat> formats_;
};

} // namespace office
