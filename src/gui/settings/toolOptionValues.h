#pragma once

#include <cstdint>

namespace morvane {

// The values of the drawing tools' options that the tools read: the shell keeps them in its
// profile (ToolOptions) and hands them to the tools (AreaToolConfig), both built on this one
// record. Defaults are those of a new profile.
struct ToolOptionValues {
    // Boxes and ellipses drawn from their centre.
    bool boxFromCenter = false;
    bool circleFromCenter = false;
    // Antialiased edges of the selection, fill, erase and transform tools.
    bool selBoxAntialias = false;
    bool selPolygonAntialias = true;
    bool fillBoxAntialias = false;
    bool fillPolygonAntialias = true;
    bool eraseBoxAntialias = false;
    bool erasePolygonAntialias = true;
    bool tformAntialias = true;
    // The gradient's opacity and its colour opacities, percent.
    std::int32_t gradOpaque = 100;
    std::int32_t gradColOpaque0 = 100;
    std::int32_t gradColOpaque1 = 100;
    bool gradEnbOpaque = true;
    bool gradColSingle = false;
    // Percent.
    std::int32_t fillOpaque = 100;
    std::int32_t eraseOpaque = 100;
    std::int32_t seedfillOpaque = 100;
    // The bucket's and the automatic selection's colour range, compared image (and the layer
    // it refers to, not stored), antialiasing and contiguity.
    std::int32_t seedfillLimit = 10;
    std::int32_t seedfillTarget = 0;
    std::int32_t seedfillTargetRef = -1;
    bool seedfillAntialias = false;
    bool seedfillConnect = true;
    std::int32_t textOpaque = 100;
    std::int32_t wandLimit = 10;
    std::int32_t wandTarget = 0;
    std::int32_t wandTargetRef = -1;
    bool wandAntialias = false;
    bool wandConnect = true;
    // The move and transform tools make the layer under a press the active one.
    bool moveAutoSel = false;
    bool tformAutoSel = false;
};

} // namespace morvane
