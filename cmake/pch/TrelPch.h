// Qt and standard headers that most of the project's translation units include,
// compiled once for the libraries (TREL_USE_PCH). Only Qt Core and Gui: every library
// that takes this header links both.
#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QObject>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>
