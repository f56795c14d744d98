#pragma once

#include "modelio/BaseImporter.h"

#include <QString>

#include <memory>
#include <vector>

// Every mesh file reader, in the order a path is offered to them: STL, OBJ, 3MF, AMF.
std::vector<std::unique_ptr<BaseImporter>> trelCreateMeshReaders();

// A new reader of the first kind that accepts path; null when none does.
std::unique_ptr<BaseImporter> trelCreateMeshReaderFor(const QString &path);
