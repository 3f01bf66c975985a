#pragma once

#include <QHashFunctions>

// One tile of an XYZ tile set: zoom, column from the west, row from the north.
struct TTileId {
    int Z = 0;
    int X = 0;
    int Y = 0;

    bool operator==(const TTileId&) const = default;
};

inline size_t qHash(const TTileId& id, size_t seed = 0)
{
    return qHashMulti(seed, id.Z, id.X, id.Y);
}
