#include "TrelCompress.h"

TrelCompress::TrelCompress()
    : QThread(nullptr)
{}

TrelCompress::~TrelCompress()
{
    // Destroying a running QThread aborts the process; the step is empty, so this is short.
    wait();
}

void TrelCompress::setFilePath(const QString &path)
{
    filePath = path;
}

void TrelCompress::run() {}

#include "moc_TrelCompress.cpp"
