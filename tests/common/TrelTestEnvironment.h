#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Gives a test process a private, empty HOME and XDG folders, and the
// application's organisation and name, so that no test touches real settings.
namespace TrelTest {

class Environment
{
public:
    Environment();
    ~Environment();
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    QString home() const;

    // Sets the organisation and application names; call once the application object exists.
    static void initApplication();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// How many times slower a sanitizer build runs. A bound on how soon something ends (a cancel
// honoured within a second) is the plain build's; under a sanitizer it is this much longer.
#if defined(__SANITIZE_THREAD__)
constexpr int sanitizerSlowdown = 20;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int sanitizerSlowdown = 3;
#else
constexpr int sanitizerSlowdown = 1;
#endif

// Absolute path of a file under tests/data.
QString dataPath(const QString &relative);

} // namespace TrelTest
