#pragma once

#include "geo/FenceMap.h"

#include <QString>
#include <cstdint>

// A fence as the tile map draws it: a rectangle between two corners, labelled with its number
// and name. Colours are 0x00BBGGRR values, as the page gives them.
struct TMapFence {
    int Number = 0; // 1..64; 0: a drawing without a number
    QString Name;
    TFenceCorners Corners;
    int LineWidth = 3;
    uint32_t LineColor = 0x0000FF;
    uint32_t FillColor = 0x0000FF;
};
