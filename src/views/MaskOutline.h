#pragma once
// The outline of a selection mask: the edges between selected and unselected pixels (the
// mask's own border counting as unselected), joined into the longest straight runs, for the
// marching ants a view draws along it.

#include "document/SelectionMask.h"

#include <vector>

struct TOutlineEdge {
    // Horizontal edges run from (From, At) to (To, At) in picture pixel edges, vertical ones
    // from (At, From) to (At, To).
    bool Horizontal = true;
    int At = 0;
    int From = 0;
    int To = 0;
    // The selected pixels lie below a horizontal edge or right of a vertical one (else above
    // or left).
    bool InsideAfter = true;
};

std::vector<TOutlineEdge> MaskOutline(const TSelectionMask& mask);
