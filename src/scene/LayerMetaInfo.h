#pragma once

#include <QtGlobal>

// One entry of a slice file's layer index.
struct LayerMetaInfo
{
    quint32 offset = 0; // byte offset of the layer's marker in the slice file
    quint32 length = 0; // left zero by the marker index
};
