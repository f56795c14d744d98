#pragma once

// Build volume of the current printer in whole millimetres, set by the 3D view whenever
// the printer changes (its _build_area_width, _build_area_height and _build_area_z) and
// read by the render pass at every drawable. The tray is centred on the origin, so x
// runs over [-width/2, width/2], y over [-depth/2, depth/2] and z over [0, height].
struct TrelBuildArea
{
    static inline int width = 0;
    static inline int depth = 0;
    static inline int height = 0;

    static void set(int buildWidth, int buildDepth, int buildHeight)
    {
        width = buildWidth;
        depth = buildDepth;
        height = buildHeight;
    }
};
