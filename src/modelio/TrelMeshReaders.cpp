/*
 * Builds the mesh file readers and picks one for a path by asking each in turn.
 */
#include "modelio/TrelMeshReaders.h"

#include "modelio/Trel3MFImporter.h"
#include "modelio/TrelAMFImporter.h"
#include "modelio/TrelOBJImporter.h"
#include "modelio/TrelSTLImporter.h"

std::vector<std::unique_ptr<BaseImporter>> trelCreateMeshReaders()
{
    std::vector<std::unique_ptr<BaseImporter>> readers;
    readers.push_back(std::make_unique<TrelSTLImporter>());
    readers.push_back(std::make_unique<TrelOBJImporter>());
    readers.push_back(std::make_unique<Trel3MFImporter>());
    readers.push_back(std::make_unique<TrelAMFImporter>());
    return readers;
}

std::unique_ptr<BaseImporter> trelCreateMeshReaderFor(const QString &path)
{
    // The loop keeps the temporary list alive; the match is moved out, and the other readers are
    // destroyed on return.
    for (std::unique_ptr<BaseImporter> &reader : trelCreateMeshReaders()) {
        if (reader->canRead(path))
            return std::move(reader);
    }
    return nullptr;
}
