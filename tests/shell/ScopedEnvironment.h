#pragma once
// Changes environment variables and the working directory for one test and puts them back afterwards.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

    void set(const char* name, const QByteArray& value);
    void unset(const char* name);
    [[nodiscard]] bool changeDirectory(const QString& path);

private:
    void remember(const char* name);

    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
    std::optional<QString> m_savedDirectory;
};
