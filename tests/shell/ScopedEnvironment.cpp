/*
 * Each change copies the current user environment, edits the copy and installs it whole; the
 * destructor puts back the one saved at construction.
 */
#include "ScopedEnvironment.h"

#include <QDir>

ScopedEnvironment::~ScopedEnvironment()
{
    shell::setUserEnvironment(m_saved);
    if (m_savedDirectory) QDir::setCurrent(*m_savedDirectory);
}

void ScopedEnvironment::set(const char* name, const QByteArray& value)
{
    shell::Environment changed = shell::userEnvironment();
    changed.set(name, value.toStdString());
    shell::setUserEnvironment(std::move(changed));
}

void ScopedEnvironment::unset(const char* name)
{
    shell::Environment changed = shell::userEnvironment();
    changed.unset(name);
    shell::setUserEnvironment(std::move(changed));
}

bool ScopedEnvironment::changeDirectory(const QString& path)
{
    // Kept at the first change alone, so after several changes the destructor still returns to the
    // starting folder.
    if (!m_savedDirectory) m_savedDirectory = QDir::currentPath();
    return QDir::setCurrent(path);
}
