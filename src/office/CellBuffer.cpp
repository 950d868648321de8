/*
 * Holds cell values and cell settings in two maps keyed by sheet, row and column, and turns them
 * into a few large pieces of work. write() and format() fill the maps; blocks() and formatGroups()
 * read them without emptying them, so the caller clears the buffer itself. Both go through
 * runsOf(), which relies on the maps' key order to find neighbouring cells of a row, and then
 * through joinRuns(), which stacks equal runs of consecutive rows.
 */
#include "office/CellBuffer.h"

#include <algorithm>

namespace office {

// A setting present in the later format replaces the earlier one, and an absent one leaves it as
// it was: size 10 and bold, merged with size 12, gives size 12 and bold. Bold set to false counts
// as present, since the test is on the optional and not on its value.
void CellFormat::merge(const CellFormat& later)
{
    if (later.size)
        size = later.size;
    if (later.bold)
        bold = later.bold;
    if (later.italic)
        italic = later.italic;
    if (later.horizontal)
        horizontal = later.horizontal;
    if (later.shrink)
        shrink = later.shrink;
    if (later.logical)
        logical = later.logical;
}

void CellBuffer::write(int sheet, int row, int col, const CellValue& value)
{
    values_[{sheet, row, col}] = value;
}

void CellBuffer::format(int sheet, const CellRect& rect, const CellFormat& format)
{
    // An empty format would otherwise create an entry per cell and come out as a group with
    // nothing to apply.
    if (format.empty())
        return;
    for (int r = rect.row0; r <= rect.row1; ++r)
        for (int c = rect.col0; c <= rect.col1; ++c)
            formats_[{sheet, r, c}].merge(format);
}

void CellBuffer::clear()
{
    values_.clear();
    formats_.clear();
}

namespace {

struct Run {
    int sheet, row, col0, col1;
};

// Joins runs (ordered by sheet, row, column) into rectangles: a run continues the rectangle of the
// row above when it covers the same columns of the same sheet.
std::vector<std::pair<Run, int>> joinRuns(const std::vector<Run>& runs)
{
    std::vector<std::pair<Run, int>> rects; // first run, row count
    std::map<std::tuple<int, int, int>, size_t> open; // sheet, col0, col1 -> rect index
    for (const Run& run : runs) {
        const auto key = std::make_tuple(run.sheet, run.col0, run.col1);
        auto it = open.find(key);
        if (it != open.end()) {
            auto& [first, count] = rects[it->second];
            // Runs B2:D2, B3:D3 and B5:D5 give B2:D3 and B5:D5: the gap at row 4 ends the first
            // rectangle, and the key then points at the new one.
            if (first.row + count == run.row) {
                ++count;
                continue;
            }
        }
        open[key] = rects.size();
        rects.push_back({run, 1});
    }
    return rects;
}

template <typename Map>
std::vector<Run> runsOf(const Map& cells)
{
    std::vector<Run> runs;
    for (const auto& [key, value] : cells) {
        const auto [sheet, row, col] = key;
        if (!runs.empty()) {
            Run& last = runs.back();
            if (last.sheet == sheet && last.row == row && last.col1 + 1 == col) {
                last.col1 = col;
                continue;
            }
        }
        runs.push_back({sheet, row, col, col});
    }
    return runs;
}

} // namespace

std::vector<CellBuffer::Block> CellBuffer::blocks() const
{
    std::vector<Block> out;
    for (const auto& [first, count] : joinRuns(runsOf(values_))) {
        Block b;
        b.sheet = first.sheet;
        b.rect = {first.row, first.col0, first.row + count - 1, first.col1};
        b.values.reserve(static_cast<size_t>(b.rect.rows() * b.rect.cols()));
        for (int r = b.rect.row0; r <= b.rect.row1; ++r)
            for (int c = b.rect.col0; c <= b.rect.col1; ++c)
                b.values.push_back(values_.at({b.sheet, r, c}));
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<CellBuffer::FormatGroup> CellBuffer::formatGroups() const
{
    // Cells of equal settings first gathered per setting, each set then joined into rectangles.
    std::vector<std::pair<CellFormat, std::map<Key, bool>>> bySettings;
    for (const auto& [key, format] : formats_) {
        auto it = std::find_if(bySettings.begin(), bySettings.end(),
                               [&](const auto& g) { return g.first == format; });
        if (it == bySettings.end()) {
            bySettings.push_back({format, {}});
            it = bySettings.end() - 1;
        }
        it->second[key] = true;
    }
    std::vector<FormatGroup> out;
    for (const auto& [format, cells] : bySettings) {
        // One set of settings can be used on several sheets, so each sheet gets a group of its
        // own.
        std::map<int, size_t> groupOfSheet;
        for (const auto& [first, count] : joinRuns(runsOf(cells))) {
            auto g = groupOfSheet.find(first.sheet);
            if (g == groupOfSheet.end()) {
                g = groupOfSheet.emplace(first.sheet, out.size()).first;
                out.push_back({first.sheet, format, {}});
            }
            out[g->second].rects.push_back({first.row, first.col0, first.row + count - 1, first.col1});
        }
    }
    return out;
}

} // namespace office
