// The details panel as data: where the entry last clicked is shown. Its title
// spans the panel above the screenshot; beside the screenshot stand two
// columns, the captions and the values, one row per field; the requirements
// run under the rows across both columns, the description under everything.
// The window definition takes every bound of the panel from here.
#pragma once

#include "browser/shape.h"
#include "toolkit/geometry.h"

namespace skarvel::details_layout {

// The panel's left and right edges: right of the list, to the window's edge
// less its margin.
inline constexpr int left = 240;
inline constexpr int right = 793;
inline constexpr int width = right - left;

inline constexpr Rect title{left, 150, width, 33};
inline constexpr Rect screenshot{left, 190, shape::screenshot_size.width, shape::screenshot_size.height};

// The two columns beside the screenshot.
inline constexpr int caption_x = screenshot.x + screenshot.width + 12;
inline constexpr int value_x = caption_x + 72;
inline constexpr int caption_width = 80;
inline constexpr int value_width = 250;
inline constexpr int rows_top = 200;
inline constexpr int row_step = 20;
inline constexpr int row_height = 18;

// The rows, top to bottom.
enum Row : int { genre, developer, publisher, size, type, requirements };

inline constexpr Rect caption(Row row, int width = caption_width) {
    return {caption_x, rows_top + row_step * row, width, row_height};
}
inline constexpr Rect value(Row row) { return {value_x, rows_top + row_step * row, value_width, row_height}; }

// Two lines of text under the requirements' caption, across both columns.
inline constexpr Rect requirements_text{caption_x, rows_top + row_step * requirements + row_height + 6,
                                        right - caption_x, 29};
// Two lines under the screenshot, across the panel.
inline constexpr Rect description{left, 360, width, 33};

}  // namespace skarvel::details_layout
