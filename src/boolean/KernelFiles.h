#pragma once

// OFF (text) and IFS (binary indexed face set) files of kernel meshes.
// Every function returns 0 on success and 1 on failure.

#include "boolean/KernelMesh.h"

#include <cstdint>
#include <string>

namespace trelbool {
namespace Files {

struct FileVertex
{
    Vec3d position;
};

struct FileTriangle
{
    std::int32_t a = 0, b = 0, c = 0;
};

using FileMesh = RawMesh<FileVertex, FileTriangle>;

// By the text from the last "." on: exactly ".ifs" or ".off".
int readTriMesh(const std::string &path, FileMesh *mesh);
int writeTriMesh(const std::string &path, const FileMesh *mesh);

int readIFS(const std::string &path, FileMesh *mesh);
int writeIFS(const std::string &path, const FileMesh *mesh);
int readOFF(const std::string &path, FileMesh *mesh);
int writeOFF(const std::string &path, const FileMesh *mesh);

} // namespace Files
} // namespace trelbool
