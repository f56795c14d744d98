#pragma once

#include <QString>
#include <QThread>

// Worker thread meant to compress one file. Its work step is still empty: the
// thread ends at once and never emits compressFinished.
class TrelCompress : public QThread
{
    Q_OBJECT
public:
    TrelCompress();
    ~TrelCompress() override;

    void setFilePath(const QString &path);

signals:
    void compressFinished(QString zipFile);

protected:
    void run() override;

private:
    QString filePath;
};
