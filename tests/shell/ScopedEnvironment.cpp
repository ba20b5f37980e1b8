#include "ScopedEnvironment.h"

#include <QDir>

#include <algorithm>

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
    if (m_savedDirectory) QDir::setCurrent(*m_savedDirectory);
}

void ScopedEnvironment::remember(const char* name)
{
    const bool known =
        std::any_of(m_saved.begin(), m_saved.end(), [name](const auto& saved) { return saved.first == name; });
    if (known) return;
    std::optional<QByteArray> value;
    if (qEnvironmentVariableIsSet(name)) value = qgetenv(name);
    m_saved.emplace_back(QByteArray(name), std::move(value));
}

void ScopedEnvironment::set(const char* name, const QByteArray& value)
{
    remember(name);
    qputenv(name, value);
}

void ScopedEnvironment::unset(const char* name)
{
    remember(name);
    qunsetenv(name);
}

bool ScopedEnvironment::changeDirectory(const QString& path)
{
    if (!m_savedDirectory) m_savedDirectory = QDir::currentPath();
    return QDir::setCurrent(path);
}
