/*
 * Owns a C file through unique_ptr, which closes it on every return path; a null path gives an
 * empty handle.
 */
#pragma once

#include <cstdio>
#include <memory>

namespace Slic3r::Internal {

struct FileCloser
{
    void operator()(FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

inline FileHandle openFile(const char *path, const char *mode)
{
    return FileHandle(path ? std::fopen(path, mode) : nullptr);
}

} // namespace Slic3r::Internal
