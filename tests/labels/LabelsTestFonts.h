#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The Debian fonts the label tests use, copied into a temporary working directory's
// "fonts/" as the program opens them, relative to the working directory.
namespace LabelsTest {

inline QString dejaVuSansFile()
{
    return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

inline QString cjkFontFile()
{
    return QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
}

// Makes a temporary directory the working directory for its lifetime.
class FontFolder
{
public:
    FontFolder()
        : m_previous(QDir::currentPath())
    {
        m_ok = m_dir.isValid() && QDir(m_dir.path()).mkdir(QStringLiteral("fonts"))
               && QDir::setCurrent(m_dir.path());
    }
    ~FontFolder() { QDir::setCurrent(m_previous); }
    FontFolder(const FontFolder &) = delete;
    FontFolder &operator=(const FontFolder &) = delete;

    bool isValid() const { return m_ok; }

    // Copies source to fonts/<name>; returns the relative path, empty on failure.
    QString add(const QString &source, const QString &name)
    {
        const QString relative = QStringLiteral("fonts/") + name;
        if (!QFile::copy(source, m_dir.filePath(relative)))
            return {};
        return relative;
    }

    // Writes bytes to fonts/<name>; returns the relative path, empty on failure.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString relative = QStringLiteral("fonts/") + name;
        QFile file(m_dir.filePath(relative));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return relative;
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_ok = false;
};

} // namespace LabelsTest
